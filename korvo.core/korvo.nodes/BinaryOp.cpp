#include "korvo.nodes/BinaryOp.h"

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

BinaryOp::BinaryOp(ExprPtr lhs, ExprPtr rhs, const Token& op)
    : Expression(NodeType::BinaryOp), op(op), lhs(std::move(lhs)), rhs(std::move(rhs)) {}

BinaryOp::~BinaryOp() = default;

BinaryOpPtr BinaryOp::create(ExprPtr lhs, ExprPtr rhs, const Token& op) {
    return BinaryOpPtr(new BinaryOp(std::move(lhs), std::move(rhs), op));
}

BinaryOpPtr BinaryOp::asBinaryOp() { return shared_from_this(); }

void BinaryOp::accept(NodeVisitor& visitor) {
    visitor.visitBinaryOp(shared_from_this());
}

void BinaryOp::unbind() {
    overloadedOperator.reset();
    if (lhs) {
        lhs->unbind();
    }
    if (rhs) {
        rhs->unbind();
    }
    Expression::unbind();
}

}  // namespace Korvo
