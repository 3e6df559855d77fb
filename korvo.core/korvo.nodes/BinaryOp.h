/*
 * Holds one step of an arithmetic expression; longer expressions nest such nodes as operands. The
 * operator and operands are given at creation, while an operator overload can be attached later
 * and is dropped again by unbind.
 */
#pragma once
// Left operand, operator ("+", "-", "*", "/"), right operand.

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/PackedToken.h"

namespace Korvo {

class BinaryOp : public Expression, public std::enable_shared_from_this<BinaryOp> {
public:
    static BinaryOpPtr create(ExprPtr lhs, ExprPtr rhs, const Token& op);
    BinaryOp(CreateKey, ExprPtr lhs, ExprPtr rhs, const Token& op);

    BinaryOpPtr asBinaryOp() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~BinaryOp() override;

    Token getOperatorToken() const { return op.get(); }
    TokenType getOperatorType() const { return op.type(); }
    std::string getOpStr() const { return op.get().lexeme; }
    ExprPtr getLhs() const { return lhs; }
    ExprPtr getRhs() const { return rhs; }
    // Returns a reference to the node's own pointer, which saves a reference count change but must
    // not outlive the node.
    const ExprPtr& lhsRef() const { return lhs; }
    const ExprPtr& rhsRef() const { return rhs; }
    OpOverloadPtr getOverloadedOperator() const { return overloadedOperator; }
    void setOverloadedOperator(OpOverloadPtr overload) { overloadedOperator = std::move(overload); }

private:
    friend class Expression;

    PackedToken op;
    ExprPtr lhs;
    ExprPtr rhs;
    // Null until setOverloadedOperator is called, and null again after unbind.
    OpOverloadPtr overloadedOperator;
};

}  // namespace Korvo
