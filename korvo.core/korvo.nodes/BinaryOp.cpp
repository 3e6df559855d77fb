/*
 * Builds a two-operand expression node and takes it apart again. Long sums nest through the left
 * operand, so unbind walks that side in a loop, and the destructor passes both operands to
 * releaseChain.
 */
#include "korvo.nodes/BinaryOp.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

BinaryOp::BinaryOp(CreateKey, ExprPtr lhs, ExprPtr rhs, const Token& op)
    : Expression(NodeType::BinaryOp), op(op), lhs(std::move(lhs)), rhs(std::move(rhs)) {}

BinaryOp::~BinaryOp() {
    releaseChain(lhs);
    releaseChain(rhs);
}

BinaryOpPtr BinaryOp::create(ExprPtr lhs, ExprPtr rhs, const Token& op) {
    return NodePool::make<BinaryOp>(CreateKey(), std::move(lhs), std::move(rhs), op);
}

BinaryOpPtr BinaryOp::asBinaryOp() { return shared_from_this(); }

void BinaryOp::accept(NodeVisitor& visitor) {
    visitor.visitBinaryOp(shared_from_this());
}

void BinaryOp::unbind() {
    // Along the chain of left operands in a loop: a long sum nests no calls.
    Expression* node = this;
    // For (a + b) + c this unbinds c, steps to a + b, unbinds b, then leaves the loop at a.
    while (node && node->isBinaryOp()) {
        auto* op = static_cast<BinaryOp*>(node);
        op->overloadedOperator.reset();
        if (op->rhs) {
            op->rhs->unbind();
        }
        // The qualified call picks the base version; a virtual call would start this loop again.
        op->Expression::unbind();
        node = op->lhs.get();
    }
    if (node) {
        node->unbind();
    }
}

}  // namespace Korvo
