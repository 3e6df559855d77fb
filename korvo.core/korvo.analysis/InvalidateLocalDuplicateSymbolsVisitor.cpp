#include "korvo.analysis/InvalidateLocalDuplicateSymbolsVisitor.h"

#include "korvo.error/ErrorReporter.h"
#include "korvo.error/SymbolAlreadyDefined.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

InvalidateLocalDuplicateSymbolsVisitor::InvalidateLocalDuplicateSymbolsVisitor(
    std::shared_ptr<ErrorReporter> reporter)
    : reporter(std::move(reporter)) {}

void InvalidateLocalDuplicateSymbolsVisitor::validate(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

bool InvalidateLocalDuplicateSymbolsVisitor::seenBefore(const std::string& name) {
    return !seen.insert(name).second;
}

void InvalidateLocalDuplicateSymbolsVisitor::visitDocument(const DocPtr& document) {
    seen.clear();
    for (const auto& member : document->getMembers()) {
        if (member->isVarAssignment()) {
            member->accept(*this);
        } else if (auto model = member->asModelDeclaration()) {
            if (seenBefore(model->getName())) {
                const auto name = model->getNameToken();
                reporter->reportError(SymbolAlreadyDefined::create(name.line, name.column,
                                                                   model->getSourceIdOrDefault(), model->getName()));
                model->setValid(false);
            }
        }
    }
    // Each model is a scope of its own, rejected models included.
    seen.clear();
    for (const auto& member : document->getMembers())
        if (member->isModelDeclaration())
            member->accept(*this);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    seen.clear();
    for (const auto& member : model->getMembers())
        member->accept(*this);
    // Nothing but owner links points at a member yet, so a removed one is
    // unbound at once; otherwise its block would keep it alive.
    std::vector<NodePtr> removed;
    for (const auto& member : model->getMembers())
        if (member && !member->isValid())
            removed.push_back(member);
    model->removeInvalidMembers();
    for (const auto& member : removed)
        member->unbind();
}

void InvalidateLocalDuplicateSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (assignment->hasType()) {
        const auto path = assignment->completeTargetSegmentsAsString();
        if (seenBefore(path)) {
            const auto& last = assignment->getTargetSegments().back();
            reporter->reportError(
                SymbolAlreadyDefined::create(last.line, last.column, assignment->getSourceIdOrDefault(), path));
            assignment->setValid(false);
        }
    }
    for (const auto& annotation : assignment->getAnnotations())
        annotation->accept(*this);
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitMethodDeclaration(const MethodDeclPtr& method) {
    if (seenBefore(method->getName())) {
        const auto name = method->getNameToken();
        reporter->reportError(
            SymbolAlreadyDefined::create(name.line, name.column, method->getSourceIdOrDefault(), method->getName()));
        method->setValid(false);
    }
}

}  // namespace Korvo
