#pragma once
// A prefix operator (a minus sign) and its operand.

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/PackedToken.h"

namespace Korvo {

class Unary : public Expression, public std::enable_shared_from_this<Unary> {
public:
    // The operand must not be null: its last token ends the expression.
    static UnaryPtr create(const Token& op, ExprPtr operand);
    Unary(CreateKey, const Token& op, ExprPtr operand);

    UnaryPtr asUnary() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Unary() override;

    Token getOperatorToken() const { return op.get(); }
    TokenType getOperatorType() const { return op.type(); }
    std::string getOpStr() const { return op.get().lexeme; }
    ExprPtr getOperand() const { return operand; }
    const ExprPtr& operandRef() const { return operand; }
    void setOperand(ExprPtr expression);
    OpOverloadPtr getOverloadedOperator() const { return overloadedOperator; }
    void setOverloadedOperator(OpOverloadPtr overload) { overloadedOperator = std::move(overload); }

private:
    friend class Expression;

    PackedToken op;
    ExprPtr operand;
    OpOverloadPtr overloadedOperator;
};

}  // namespace Korvo
