#pragma once
// Base of the nodes that compute a value: source range and bound type.

#include "korvo.nodes/Node.h"

#include <cstdint>
#include <memory>

namespace Korvo {

class Expression : public Node {
public:
    void accept(NodeVisitor& visitor) override = 0;
    // Drops the bound type.
    void unbind() override;
    ~Expression() override = default;

    Token getFirstToken() const { return token(First); }
    void setFirstToken(const Token& token) { setToken(First, token); }
    Token getLastToken() const { return token(Last); }
    void setLastToken(const Token& token) { setToken(Last, token); }
    // The same as setting the first (last) token of `operand`; without a copy
    // when `operand` is the operand the expression starts (ends) with.
    void setFirstTokenOf(const Expression& operand) { setTokenOf(First, operand); }
    void setLastTokenOf(const Expression& operand) { setTokenOf(Last, operand); }

    TypePtr getType() const { return boundType; }
    const TypePtr& boundTypeRef() const { return boundType; }
    void setType(TypePtr type) { boundType = std::move(type); }

protected:
    enum Side { First = 0, Last = 1 };

    explicit Expression(NodeType type) : Node(type) {}

    // Keeps both tokens whole; called before an operand they may come from is replaced.
    void keepTokensWhole();
    // The node's own token at `side`, known to be the one it was made with,
    // is taken without comparing the two.
    void useOwnToken(Side side) { sources[side] = Source::Own; }
    // Destroys a chain of operands that only `operand` holds one node at a
    // time, so that the destructors of a long sum do not nest.
    static void releaseChain(ExprPtr& operand);

private:
    // Where a token is kept. Most tokens of an expression are a token its
    // node keeps anyway (a constant's, a member name, a bracket) or the
    // token of its first or last operand; only other tokens are kept whole.
    enum class Source : std::uint8_t { Unset, Own, Operand, Whole };

    Token token(Side side) const;
    void setToken(Side side, const Token& token);
    void setTokenOf(Side side, const Expression& operand);
    // The operand whose token on that side can be the expression's.
    const Expression* operandAt(Side side) const;
    // The token on that side that the expression's own node keeps, if any.
    bool ownToken(Side side, Token& out) const;
    // Keeps `token` as the node's own token on that side when the node has a
    // place for it (a bracket's position) and it fits there.
    bool keepOwnToken(Side side, const Token& token);

    Source sources[2] = {Source::Unset, Source::Unset};
    TypePtr boundType;
    std::unique_ptr<Token[]> whole;
};

}  // namespace Korvo
