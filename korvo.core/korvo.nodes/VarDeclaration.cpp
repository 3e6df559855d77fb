/*
 * Builds the variable declaration node and gives it the hooks that the rest of the tree calls: a
 * visitor callback, a cast to its own kind and an unbind step. Nodes leave create as shared
 * pointers, which the cast and accept rely on through shared_from_this.
 */
#include "korvo.nodes/VarDeclaration.h"

#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

VarDeclaration::VarDeclaration(CreateKey, const Token& name, const Token& typeModifier, const Token& typeQualifier,
                               TokenPath typeSegments, ExprPtr value)
    : Node(NodeType::VarDeclaration),
      name(name),
      typeModifier(typeModifier),
      typeQualifier(typeQualifier),
      typeSegments(std::move(typeSegments)),
      value(std::move(value)) {}

VarDeclaration::~VarDeclaration() = default;

VarDeclPtr VarDeclaration::create(const Token& name, const Token& typeModifier, const Token& typeQualifier,
                                  TokenPath typeSegments, ExprPtr value) {
    return NodePool::make<VarDeclaration>(CreateKey(), name, typeModifier, typeQualifier, std::move(typeSegments),
                                            std::move(value));
}

VarDeclPtr VarDeclaration::asVarDeclaration() { return shared_from_this(); }

void VarDeclaration::accept(NodeVisitor& visitor) {
    visitor.visitVarDeclaration(shared_from_this());
}

// Drops the links to owners and type and lets the value's subtree do likewise. Name, type tokens
// and value stay, and so does previousType, so a type remembered there outlives the unbinding.
void VarDeclaration::unbind() {
    owningDocument.reset();
    owningModel.reset();
    boundType.reset();
    if (value) {
        value->unbind();
    }
}

std::string VarDeclaration::typeSegmentsAsString() const {
    return typeSegments.asString();
}

}  // namespace Korvo
