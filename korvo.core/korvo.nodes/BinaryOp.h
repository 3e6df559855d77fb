#pragma once
// Left operand, operator ("+", "-", "*", "/"), right operand.

#include "korvo.nodes/Expression.h"

namespace Korvo {

class BinaryOp : public Expression, public std::enable_shared_from_this<BinaryOp> {
public:
    static BinaryOpPtr create(ExprPtr lhs, ExprPtr rhs, const Token& op);

    BinaryOpPtr asBinaryOp() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~BinaryOp() override;

    Token getOperatorToken() const { return op; }
    std::string getOpStr() const { return op.lexeme; }
    ExprPtr getLhs() const { return lhs; }
    ExprPtr getRhs() const { return rhs; }
    OpOverloadPtr getOverloadedOperator() const { return overloadedOperator; }
    void setOverloadedOperator(OpOverloadPtr overload) { overloadedOperator = std::move(overload); }

private:
    BinaryOp(ExprPtr lhs, ExprPtr rhs, const Token& op);

    Token op;
    ExprPtr lhs;
    ExprPtr rhs;
    OpOverloadPtr overloadedOperator;
};

}  // namespace Korvo
