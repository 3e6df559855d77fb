#include "korvo.analysis/BindImplicitRhsVisitor.h"

#include <string>
#include <vector>

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

Token identifier(const std::string& lexeme) {
    return Token(TokenType::Identifier, lexeme, 0, 0);
}

// The namespace segments as position-less identifiers, then the model's own
// name token, nested to the left like a written dotted reference.
ExprPtr referenceTo(const ModelDeclaration& model) {
    auto document = model.getOwningDocument();
    const std::vector<std::string> ns = document ? document->getNamespace() : std::vector<std::string>();
    if (ns.empty())
        return Constant::create(identifier(model.getName()));
    ExprPtr expression = Constant::create(identifier(ns.front()));
    for (std::size_t i = 1; i < ns.size(); ++i)
        expression = MemberAccess::create(expression, identifier(ns[i]));
    return MemberAccess::create(expression, model.getNameToken());
}

}  // namespace

void BindImplicitRhsVisitor::bind(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

void BindImplicitRhsVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void BindImplicitRhsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    for (const auto& member : model->getMembers())
        member->accept(*this);
}

void BindImplicitRhsVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    // Nested blocks are not visited: only top-level variables and direct members qualify.
    auto type = assignment->getType();
    // The kind tells the class: a cast, not a lookup of the model's own pointer.
    const auto* model = type && type->isModelDeclaration() ? static_cast<const ModelDeclaration*>(type.get()) : nullptr;
    if (!model || assignment->getValue() || !model->isConst())
        return;
    assignment->setValue(referenceTo(*model));
}

}  // namespace Korvo
