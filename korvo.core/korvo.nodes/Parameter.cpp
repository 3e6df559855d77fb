/*
 * Creates parameter nodes in the pool and passes them to visitors; the name and written type are
 * set at creation, while the bound type comes and goes.
 */
#include "korvo.nodes/Parameter.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Parameter::Parameter(CreateKey, const Token& name, TokenPath typeSegments)
    : Node(NodeType::Parameter), name(name), typeSegments(std::move(typeSegments)) {}

Parameter::~Parameter() = default;

ParamPtr Parameter::create(const Token& name, TokenPath typeSegments) {
    return NodePool::make<Parameter>(CreateKey(), name, std::move(typeSegments));
}

ParamPtr Parameter::asParameter() { return shared_from_this(); }

void Parameter::accept(NodeVisitor& visitor) {
    visitor.visitParameter(shared_from_this());
}

// Keeps the type segments, so that setType can bind the parameter again.
void Parameter::unbind() {
    type.reset();
}

}  // namespace Korvo
