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

template <typename Declaration>
void InvalidateLocalDuplicateSymbolsVisitor::rejectIfSeen(Declaration& declaration, const Token& at,
                                                          const std::string& name) {
    if (seen.insert(name).second)
        return;
    reporter->reportError(SymbolAlreadyDefined::create(at.line, at.column, declaration.getSourceIdOrDefault(), name));
    declaration.setValid(false);
}

// A set that held many names is made anew: clearing it would cost its
// buckets again for every scope after it.
void InvalidateLocalDuplicateSymbolsVisitor::newScope() {
    constexpr std::size_t kKeptBuckets = 64;
    if (seen.bucket_count() > kKeptBuckets)
        std::unordered_set<std::string>().swap(seen);
    else
        seen.clear();
}

void InvalidateLocalDuplicateSymbolsVisitor::visitDocument(const DocPtr& document) {
    newScope();
    for (const auto& member : document->getMembers()) {
        if (member->isVarAssignment()) {
            member->accept(*this);
        } else if (auto model = member->asModelDeclaration()) {
            rejectIfSeen(*model, model->getNameToken(), model->getName());
        }
    }
    // Each model is a scope of its own, rejected models included.
    newScope();
    for (const auto& member : document->getMembers())
        if (member->isModelDeclaration())
            member->accept(*this);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    newScope();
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
    if (assignment->hasType() && !assignment->getTargetSegments().empty())
        rejectIfSeen(*assignment, assignment->getTargetSegments().back(),
                     assignment->completeTargetSegmentsAsString());
    for (const auto& annotation : assignment->getAnnotations())
        annotation->accept(*this);
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitMethodDeclaration(const MethodDeclPtr& method) {
    rejectIfSeen(*method, method->getNameToken(), method->getName());
}

}  // namespace Korvo
