#pragma once
// receiver.member; chains of these spell dotted paths such as a.b.c.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/Expression.h"

namespace Korvo {

class MemberAccess : public Expression, public std::enable_shared_from_this<MemberAccess> {
public:
    static MemberAccessPtr create(ExprPtr receiver, const Token& member);
    MemberAccess(CreateKey, ExprPtr receiver, const Token& member);

    MemberAccessPtr asMemberAccess() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~MemberAccess() override;

    Token getMemberToken() const { return memberToken.get(); }
    std::string_view getMemberLexeme() const { return memberToken.lexeme(); }
    NodePtr getMember() const { return member; }
    void setMember(NodePtr node) { member = std::move(node); }
    ExprPtr getReceiver() const { return receiver; }
    const ExprPtr& receiverRef() const { return receiver; }
    void setReceiver(ExprPtr expression);

    // A plain dotted name: identifier constant, then member accesses only.
    bool isFlat() const;
    // Number of names of a flat chain; 0 otherwise.
    size_t flatLength() const;
    // The dotted text; optionally without this access's member and without a leading "this".
    std::string toFlatString(bool skipOwnMember, bool dropLeadingThis) const;
    void flattenInto(std::vector<std::string>& out) const;
    void flattenTokensInto(std::vector<Token>& out, bool dropLeadingThis) const;
    // Whether the access denotes a constant model.
    bool isConst() const;
    // The declaration the segments name; offset is the index of this access's member.
    NodePtr lookupDeclarationFromSegments(const std::vector<Token>& segments, size_t offset);

private:
    friend class Expression;

    // Member accesses from this one inward, and the first receiver that is not one.
    std::vector<const MemberAccess*> accessChain(ExprPtr& root) const;
    // The receiver when it is a member access, else null.
    const MemberAccess* innerAccess() const;
    // The first receiver inward that is not a member access, and the number
    // of accesses down to it, walked without listing them.
    const Expression* innermostReceiver(size_t& accesses) const;

    CompactToken memberToken;
    NodePtr member;
    ExprPtr receiver;
};

}  // namespace Korvo
