/*
 * Implements the prefix-operator node: create makes it in the node pool and then settles its first
 * and last tokens, setOperand swaps the operand, and unbind drops the overload and passes the call
 * down to the operand.
 */
#include "korvo.nodes/Unary.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Unary::Unary(CreateKey, const Token& op, ExprPtr operand)
    : Expression(NodeType::Unary), op(op), operand(std::move(operand)) {}

Unary::~Unary() {
    releaseChain(operand);
}

UnaryPtr Unary::create(const Token& op, ExprPtr operand) {
    auto node = NodePool::make<Unary>(CreateKey(), op, std::move(operand));
    node->useOwnToken(First);
    // A missing operand leaves the end at the operator rather than crashing.
    if (node->operand) {
        node->setLastTokenOf(*node->operand);
    } else {
        node->setLastToken(op);
    }
    return node;
}

UnaryPtr Unary::asUnary() { return shared_from_this(); }

void Unary::accept(NodeVisitor& visitor) {
    visitor.visitUnary(shared_from_this());
}

void Unary::setOperand(ExprPtr expression) {
    // Comes before the swap, while the old operand is still held, because create took the
    // expression's last token from that operand.
    keepTokensWhole();
    operand = std::move(expression);
}

void Unary::unbind() {
    overloadedOperator.reset();
    if (operand) {
        operand->unbind();
    }
    Expression::unbind();
}

}  // namespace Korvo
