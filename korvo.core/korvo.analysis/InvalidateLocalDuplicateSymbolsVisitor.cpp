#include "korvo.analysis/InvalidateLocalDuplicateSymbolsVisitor.h"

#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/SymbolAlreadyDefined.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// The position of the first declaration of `name` among the members of a
// scope and the blocks below them, as the visitor enters names; an empty
// token when there is none.
Token firstDeclaration(const std::vector<VarAssignPtr>& members, const std::string& name);

Token firstDeclaration(const VarAssignment& assignment, const std::string& name) {
    if (assignment.hasType() && !assignment.getTargetSegments().empty() &&
        assignment.completeTargetSegmentsAsString() == name)
        return assignment.getTargetSegments().back();
    return firstDeclaration(assignment.getMembers(), name);
}

Token firstDeclaration(const std::vector<VarAssignPtr>& members, const std::string& name) {
    for (const auto& member : members)
        if (const Token found = firstDeclaration(*member, name); found.line != 0)
            return found;
    return Token();
}

Token firstDeclaration(const std::vector<NodePtr>& members, const std::string& name, bool models) {
    for (const auto& member : members) {
        if (auto model = member->asModelDeclaration()) {
            if (models && model->getName() == name)
                return model->getNameToken();
        } else if (auto method = member->asMethodDeclaration()) {
            if (method->getName() == name)
                return method->getNameToken();
        } else if (auto assignment = member->asVarAssignment()) {
            if (const Token found = firstDeclaration(*assignment, name); found.line != 0)
                return found;
        }
    }
    return Token();
}

}  // namespace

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
    auto record = SymbolAlreadyDefined::create(at.line, at.column, declaration.getSourceIdOrDefault(), name);
    Token first;
    const bool search = searches.take();
    if (auto document = search ? dynamic_cast<const Document*>(scope) : nullptr)
        first = firstDeclaration(document->getMembers(), name, true);
    else if (auto model = search ? dynamic_cast<const ModelDeclaration*>(scope) : nullptr)
        first = firstDeclaration(model->getMembers(), name, false);
    if (first.line != 0) {
        // Read before the record moves into the call: arguments have no order.
        const std::string sourceId = record->getSourceId();
        record = ErrorNote::attach(
            std::move(record), ErrorNote("first definition of \"" + name + "\"", first.line, first.column, sourceId));
    }
    reporter->reportError(std::move(record));
    declaration.setValid(false);
}

// A set that held many names is made anew: clearing it would cost its
// buckets again for every scope after it.
void InvalidateLocalDuplicateSymbolsVisitor::newScope(const Node* owner) {
    scope = owner;
    constexpr std::size_t kKeptBuckets = 64;
    if (seen.bucket_count() > kKeptBuckets)
        std::unordered_set<std::string>().swap(seen);
    else
        seen.clear();
}

void InvalidateLocalDuplicateSymbolsVisitor::visitDocument(const DocPtr& document) {
    newScope(document.get());
    for (const auto& member : document->getMembers()) {
        if (member->isVarAssignment()) {
            member->accept(*this);
        } else if (auto model = member->asModelDeclaration()) {
            rejectIfSeen(*model, model->getNameToken(), model->getName());
        }
    }
    // Each model is a scope of its own, rejected models included.
    newScope(nullptr);
    for (const auto& member : document->getMembers())
        if (member->isModelDeclaration())
            member->accept(*this);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    newScope(model.get());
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
