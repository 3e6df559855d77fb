#pragma once
// A literal or a plain name: one token.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/Expression.h"

namespace Korvo {

class Constant : public Expression, public std::enable_shared_from_this<Constant> {
public:
    static ConstantPtr create(const Token& token);
    // The same from a token's position and text, for a reader that keeps
    // its tokens' texts in the source.
    static ConstantPtr create(const TokenPosition& at, std::string_view lexeme);
    Constant(CreateKey, const Token& token);
    Constant(CreateKey, const TokenPosition& at, std::string_view lexeme);

    ConstantPtr asConstant() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Constant() override;

    Token getToken() const { return token.get(); }
    TokenType getTokenType() const { return token.type(); }
    TokenPosition getPosition() const { return token.position(); }
    std::string_view getLexeme() const { return token.lexeme(); }
    NodePtr getBoundNode() const { return boundNode ? *boundNode : nullptr; }
    void setBoundNode(NodePtr node);
    // The text of a string constant without its quotes; empty for other kinds.
    std::string asString() const;

private:
    friend class Expression;

    static ConstantPtr ownsItsTokens(ConstantPtr node);

    CompactToken token;
    // Seldom set, so kept apart: a constant takes one word for it, not two.
    std::unique_ptr<NodePtr> boundNode;
};

}  // namespace Korvo
