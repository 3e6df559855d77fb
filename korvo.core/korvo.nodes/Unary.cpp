#include "korvo.nodes/Unary.h"

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Unary::Unary(const Token& op, ExprPtr operand) : Expression(NodeType::Unary), op(op), operand(std::move(operand)) {}

Unary::~Unary() = default;

UnaryPtr Unary::create(const Token& op, ExprPtr operand) {
    UnaryPtr node(new Unary(op, operand));
    node->setFirstToken(op);
    // A missing operand leaves the end at the operator rather than crashing.
    node->setLastToken(operand ? operand->getLastToken() : op);
    return node;
}

UnaryPtr Unary::asUnary() { return shared_from_this(); }

void Unary::accept(NodeVisitor& visitor) {
    visitor.visitUnary(shared_from_this());
}

void Unary::unbind() {
    overloadedOperator.reset();
    if (operand) {
        operand->unbind();
    }
    Expression::unbind();
}

}  // namespace Korvo
