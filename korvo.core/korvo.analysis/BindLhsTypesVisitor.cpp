#include "korvo.analysis/BindLhsTypesVisitor.h"

#include "korvo.error/ErrorReporter.h"
#include "korvo.error/VariableNotFound.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

ModelDeclPtr modelOf(const TypePtr& type) {
    return type ? type->asModelDeclaration() : nullptr;
}

}  // namespace

BindLhsTypesVisitor::BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> reporter) : reporter(std::move(reporter)) {}

void BindLhsTypesVisitor::bind(DocPtr document) {
    if (document)
        document->accept(*this);
}

void BindLhsTypesVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void BindLhsTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    currentModel = model;
    for (const auto& member : model->getMembers())
        member->accept(*this);
    currentModel = nullptr;
}

void BindLhsTypesVisitor::visitNested(const VarAssignPtr& assignment) {
    enclosingDeclarations.push_back(assignment);
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
    enclosingDeclarations.pop_back();
}

void BindLhsTypesVisitor::reportNotFound(const VarAssignment& assignment, std::size_t i) {
    const auto& segment = assignment.getTargetSegments()[i];
    reporter->reportError(VariableNotFound::create(segment.line, segment.column, assignment.getSourceIdOrDefault(),
                                                   assignment.targetSegmentsUpToAsString(i + 1)));
}

VarAssignPtr BindLhsTypesVisitor::resolveThroughEnclosing(const std::vector<Token>& complete, std::size_t c) const {
    // Every lookup replaces the previous answer; the next enclosing declaration
    // is only asked while nothing has been found.
    VarAssignPtr found;
    std::size_t p = 0;
    for (const auto& enclosing : enclosingDeclarations) {
        if (found)
            break;
        const auto& entries = enclosing->getTargetTypes();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            ++p;
            const bool last = e + 1 == entries.size();
            auto type = last && enclosing->hasType() ? enclosing->getType()
                                                     : (entries[e] ? entries[e]->getType() : nullptr);
            if (auto model = modelOf(type); model && p <= c)
                found = model->lookupDeclarationFromSegments(complete, p, c);
        }
    }
    return found;
}

VarAssignPtr BindLhsTypesVisitor::resolveSegment(const VarAssignment& assignment, const ModelDeclPtr& model,
                                                 const std::vector<Token>& complete, std::size_t i,
                                                 const std::vector<VarAssignPtr>& resolved) const {
    const auto& own = assignment.getTargetSegments();
    const std::size_t c = complete.size() - own.size() + i;
    const bool last = i + 1 == own.size();

    VarAssignPtr found;
    if (last && assignment.getTypeModifier().type == TokenType::Becomes) {
        // A re-typing resolves in the base, so that it finds what it re-types and not itself.
        if (auto base = model->getExtends())
            found = base->lookupDeclarationFromSegments(complete, 0, c);
    } else {
        found = model->lookupDeclarationFromSegments(complete, 0, c);
    }
    if (!found)
        found = resolveThroughEnclosing(complete, c);
    for (std::size_t k = 0; !found && k < i; ++k)
        if (auto owner = modelOf(resolved[k] ? resolved[k]->getType() : nullptr))
            found = owner->lookupDeclarationFromSegments(own, k + 1, i);
    return found;
}

void BindLhsTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (!assignment->isValid())
        return;
    auto model = currentModel ? currentModel : assignment->getOwningModel();
    if (assignment->isRootVarDeclaration() || !model) {
        visitNested(assignment);
        return;
    }

    const auto& own = assignment->getTargetSegments();
    const auto complete = assignment->getCompleteTargetSegments();
    const auto modifier = assignment->getTypeModifier().type;
    std::vector<VarAssignPtr> resolved;
    bool resolvable = true;
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (i + 1 == own.size() && modifier == TokenType::Is) {
            resolved.push_back(assignment);
            break;
        }
        auto found = resolvable ? resolveSegment(*assignment, model, complete, i, resolved) : nullptr;
        if (!found) {
            reportNotFound(*assignment, i);
            assignment->setValid(false);
            return;
        }
        resolved.push_back(found);
        resolvable = modelOf(found->getType()) != nullptr;
    }
    assignment->setTargetTypes(resolved);

    if (modifier == TokenType::Becomes && !resolved.empty()) {
        const auto& typeSegments = assignment->getTypeSegments();
        const Token at = typeSegments.empty() ? own.front() : typeSegments.front();
        if (assignment->isExtended()) {
            // Members were added to the old type through nested declarations; it cannot be swapped.
            reporter->reportError(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, assignment->getSourceIdOrDefault()));
            assignment->setValid(false);
            return;
        }
        auto type = assignment->getType();
        if (type && !type->isAssignableTo(resolved.back()->getType())) {
            reporter->reportError(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, model->getSourceIdOrDefault()));
            assignment->setValid(false);
        }
    }
    visitNested(assignment);
}

}  // namespace Korvo
