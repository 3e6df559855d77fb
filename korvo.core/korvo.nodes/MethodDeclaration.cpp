/*
 * Creates method nodes and derives the names and keys they are known by. The keys are put together
 * from the owning model on each call, so they need setOwningModel first and change once unbind has
 * dropped the owner. The source id comes from the owner too, and is empty without one.
 */
#include "korvo.nodes/MethodDeclaration.h"

#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Parameter.h"

namespace Korvo {

MethodDeclaration::MethodDeclaration(CreateKey, const Token& qualifier, const Token& name,
                                     std::vector<ParamPtr> parameters,
                                     TokenPath returnTypeSegments)
    : Type(NodeType::MethodDeclaration),
      qualifier(qualifier),
      name(name),
      parameters(std::move(parameters)),
      returnTypeSegments(std::move(returnTypeSegments)) {}

MethodDeclaration::~MethodDeclaration() = default;

MethodDeclPtr MethodDeclaration::create(const Token& qualifier, const Token& name,
                                        std::vector<ParamPtr> parameters,
                                        TokenPath returnTypeSegments) {
    return NodePool::make<MethodDeclaration>(CreateKey(), qualifier, name, std::move(parameters),
                                               std::move(returnTypeSegments));
}

MethodDeclPtr MethodDeclaration::asMethodDeclaration() { return shared_from_this(); }

void MethodDeclaration::accept(NodeVisitor& visitor) {
    visitor.visitMethodDeclaration(shared_from_this());
}

// Lets go of the owner and the return type and passes the call on to the parameters. Name,
// qualifier and written return type stay, so getName and toString still answer afterwards.
void MethodDeclaration::unbind() {
    owningModel.reset();
    returnType.reset();
    for (const auto& parameter : parameters) {
        if (parameter) {
            parameter->unbind();
        }
    }
}

std::string MethodDeclaration::toString() const {
    return getName();
}

std::string MethodDeclaration::toKey() const {
    // A method fromXYZ of model Vec3 in namespace Math gives Math_Vec3_fromXYZ; without an owner
    // the bare name is the key, whereas toStaticKey gives an empty string.
    return owningModel ? owningModel->toKey() + "_" + getName() : getName();
}

std::string MethodDeclaration::toStaticKey() const {
    return owningModel ? owningModel->toFactoryKey() + "::" + getName() : std::string();
}

bool MethodDeclaration::isAssignableTo(const TypePtr&) const {
    return false;
}

void MethodDeclaration::appendToParameters(ParamPtr parameter) {
    parameters.push_back(std::move(parameter));
}

std::string MethodDeclaration::getSourceIdOrDefault() const {
    return owningModel ? owningModel->getSourceIdOrDefault() : std::string();
}

}  // namespace Korvo
