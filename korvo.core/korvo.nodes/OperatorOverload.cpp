/*
 * Creates operator overload nodes and derives their lookup key. A new node knows its types only as
 * written segments; the owning document, the return type and the operand types are set later
 * through setters. The key is built from the document and the operand types, so it is complete
 * only after that step, and unbind takes the step back.
 */
#include "korvo.nodes/OperatorOverload.h"

#include "korvo.nodes/Document.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

OperatorOverload::OperatorOverload(CreateKey, const Token& op, std::vector<ParamPtr> parameters,
                                   TokenPath returnTypeSegments)
    : Node(NodeType::OperatorOverload), op(op),
      parameters(std::move(parameters)),
      returnTypeSegments(std::move(returnTypeSegments)) {}

OperatorOverload::~OperatorOverload() = default;

OpOverloadPtr OperatorOverload::create(const Token& op, std::vector<ParamPtr> parameters,
                                       TokenPath returnTypeSegments) {
    return NodePool::make<OperatorOverload>(CreateKey(), op, std::move(parameters), std::move(returnTypeSegments));
}

OpOverloadPtr OperatorOverload::asOperatorOverload() { return shared_from_this(); }

void OperatorOverload::accept(NodeVisitor& visitor) {
    // shared_from_this needs a shared_ptr that already owns the node, which create provides.
    visitor.visitOperatorOverload(shared_from_this());
}

// Drops what binding added, here and in the parameters, and keeps the operator, the parameter list
// and the written return type.
void OperatorOverload::unbind() {
    owningDocument.reset();
    returnType.reset();
    for (const auto& parameter : parameters) {
        if (parameter) {
            parameter->unbind();
        }
    }
}

void OperatorOverload::appendToParameters(ParamPtr parameter) {
    parameters.push_back(std::move(parameter));
}

std::string OperatorOverload::toKey() const {
    // Without a document there is no namespace to start from, so the key is empty.
    if (!owningDocument) {
        return std::string();
    }
    // If the namespace joins to A::B, a minus on two Int operands gives
    // A::B::operator_-::Int::Int, and on one operand A::B::operator_-::Int.
    std::string key = owningDocument->joinNamespace("::") + "::operator_" + op.lexeme;
    // Only the first two operands enter the key; an operand without a bound
    // type contributes an empty name.
    for (size_t i = 0; i < parameters.size() && i < 2; ++i) {
        const TypePtr type = parameters[i] ? parameters[i]->getType() : nullptr;
        key += "::" + (type ? type->toString() : std::string());
    }
    return key;
}

}  // namespace Korvo
