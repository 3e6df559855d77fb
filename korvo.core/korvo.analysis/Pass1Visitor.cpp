/*
 * Walks a document in one pass: visitDocument hands out its members, visitModelDeclaration links a
 * model to its base before visiting its members, and the visitors for assignments, parameters,
 * methods and operators resolve the types written there through findType. currentDocument and
 * currentModel hold the place of the walk, so lookups and error positions depend on the visit
 * order. Rejected nodes are marked invalid first and leave a member list only after that whole
 * list was visited. visitOrder and chainEnds last across models, because a base cycle appears only
 * when its closing link is bound.
 */
#include "korvo.analysis/Pass1Visitor.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/DiagnosticNotes.h"
#include "korvo.error/CircularDependency.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/SymbolAlreadyDefined.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

Pass1Visitor::Pass1Visitor(Analysis::AnalysisContext* context, DocPtr currentDocument, ModelDeclPtr currentModel)
    : context(context), currentDocument(std::move(currentDocument)), currentModel(std::move(currentModel)) {}

Pass1Visitor::~Pass1Visitor() {
    currentModel.reset();
    currentDocument.reset();
}

void Pass1Visitor::reportError(unsigned long code, const Token& first, const Token& /*last*/) {
    const auto sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    auto reporter = context->getErrorReporter();
    // This code has an error type of its own that also takes the repeated name, read from the
    // token's lexeme.
    if (code == SemanticError::SymbolAlreadyDefined)
        reporter->reportError(SymbolAlreadyDefined::create(first.line, first.column, sourceId, first.lexeme));
    else
        reporter->reportError(Error::create(code, first.line, first.column, sourceId));
}

void Pass1Visitor::reportTypeNotFound(const TokenPath& typeSegments, bool ownModel) {
    // Without segments there is no token to take a position from, so nothing is reported.
    if (typeSegments.empty())
        return;
    const Token first = typeSegments.front();
    const auto sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    std::string note;
    if (ownModel && currentModel)
        note = currentModel->getName() + " cannot hold a member of its own type";
    else if (currentDocument)
        note = DiagnosticNotes::unknownType(*context, *currentDocument, typeSegments, searches.take());
    context->getErrorReporter()->reportError(
        ErrorNote::attach(Error::create(SemanticError::TypeNotFound, first.line, first.column, sourceId), note));
}

void Pass1Visitor::reportError(unsigned long code, const TokenPath& tokens) {
    if (!tokens.empty())
        reportError(code, tokens.front(), tokens.back());
}

void Pass1Visitor::reportError(unsigned long code, const Token& token) {
    reportError(code, token, token);
}

void Pass1Visitor::visitDocument(const DocPtr& document) {
    currentDocument = document;
    for (const auto& member : document->getMembers())
        member->accept(*this);
    // The context must get the list before the next call shortens it, while the rejected members
    // are still in it.
    context->retainInvalidMembers(document->getMembers());
    document->removeInvalidMembers();
}

void Pass1Visitor::visitModelDeclaration(const ModelDeclPtr& model) {
    // Numbers models from 0 in visit order; emplace keeps the first number if a model is visited
    // again.
    visitOrder.emplace(model.get(), visitOrder.size());
    const auto& extendsSegments = model->getExtendsSegments();
    if (!extendsSegments.empty()) {
        auto base = currentDocument ? context->findModelDeclaration(*currentDocument, extendsSegments) : nullptr;
        if (base) {
            // The link is set before the cycle check, which starts its walk from the model's own
            // getExtends.
            model->setExtends(base);
            breakBaseCycle(model);
        } else {
            reportTypeNotFound(extendsSegments);
        }
    }
    // The base is read again from the model, since breakBaseCycle may just have cut the link; a
    // model whose link was cut gets no const error.
    if (auto base = model->getExtends(); base && base->isConst() && !model->isConst())
        reportError(SemanticError::MissingConst, model->getNameToken());

    currentModel = model;
    for (const auto& member : model->getMembers())
        member->accept(*this);
    // Not restored: members after a nested model are visited without a model.
    currentModel = nullptr;
    context->retainInvalidMembers(model->getMembers());
    model->removeInvalidMembers();
}

// Whether the chain of bases from the model's base leads back to it. A walk
// jumps from a model to where its chain was seen to end before (the chain
// can only have grown at that end since), and records that end for every
// model it passed: the walks of a long chain that grows model by model
// cost what the chain costs once.
bool Pass1Visitor::leadsBack(const ModelDeclaration& model) {
    std::vector<const ModelDeclaration*> passed;
    std::unordered_set<const ModelDeclaration*> seen;
    const ModelDeclaration* at = model.getExtends().get();
    const ModelDeclaration* end = at;
    // The seen set ends the walk on a loop that does not pass through the model, which would
    // otherwise never finish.
    while (at && at != &model && seen.insert(at).second) {
        passed.push_back(at);
        end = at;
        const auto jump = chainEnds.find(at);
        // The last model of a chain is recorded as its own end. Jumping to it again would stop the
        // walk there, so its current base is followed instead, which finds links added since.
        at = jump != chainEnds.end() && jump->second != at ? jump->second : at->getExtends().get();
    }
    if (at == &model)
        return true;
    // Ends are recorded only when the walk ran off the chain; a walk stopped inside a loop has no
    // end to record.
    if (!at)
        for (const ModelDeclaration* on : passed)
            chainEnds[on] = end;
    return false;
}

void Pass1Visitor::breakBaseCycle(const ModelDeclPtr& model) {
    // leadsBack answers cheaply but may jump over models, so the members of a cycle are collected
    // below by following each link.
    if (!leadsBack(*model))
        return;
    // Every earlier binding was checked, so a cycle can only run through this model.
    std::vector<ModelDeclPtr> cycle{model};
    std::unordered_set<const ModelDeclaration*> seen{model.get()};
    for (auto base = model->getExtends(); base; base = base->getExtends()) {
        if (base == model)
            break;
        if (!seen.insert(base.get()).second)
            return;  // a cycle that does not pass this model; it was broken when it closed
        cycle.push_back(base);
    }
    // The loop above also stops at a null base; only a last member that links to the model closes
    // the cycle.
    if (cycle.back()->getExtends() != model)
        return;

    auto order = [this](const ModelDeclPtr& m) {
        auto it = visitOrder.find(m.get());
        // A model without a visit number sorts behind all numbered ones.
        return it == visitOrder.end() ? visitOrder.size() : it->second;
    };
    // Positions in the cycle are sorted rather than the cycle itself, because the texts below need
    // the chain order. Say A extends B, B extends C and C extends A, visited in that order:
    // binding C closes the cycle as {C, A, B}, with visit numbers 2, 0, 1. reportOrder becomes {1,
    // 2, 0}, and the errors read "A, B, C", then "B, C, A", then "C, A, B".
    std::vector<std::size_t> reportOrder(cycle.size());
    for (std::size_t i = 0; i < cycle.size(); ++i)
        reportOrder[i] = i;
    std::stable_sort(reportOrder.begin(), reportOrder.end(),
                     [&](std::size_t a, std::size_t b) { return order(cycle[a]) < order(cycle[b]); });

    auto reporter = context->getErrorReporter();
    for (std::size_t start : reportOrder) {
        // The cycle as seen from this member: itself, then its bases in chain order.
        std::string text;
        for (std::size_t k = 0; k < cycle.size(); ++k) {
            if (k > 0)
                text += ", ";
            text += cycle[(start + k) % cycle.size()]->getNameWithNamespace(".");
        }
        const auto& member = cycle[start];
        const auto name = member->getNameToken();
        reporter->reportError(CircularDependency::create(name.line, name.column, member->getSourceIdOrDefault(), text));
    }
    // Cut every link of the cycle so that no later walk up a base chain can loop;
    // chains seen to end beyond a cut end before it now.
    for (const auto& member : cycle) {
        member->setExtends(nullptr);
        member->setValid(false);
    }
    chainEnds.clear();
}

void Pass1Visitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (assignment->hasType()) {
        const auto& typeSegments = assignment->getTypeSegments();
        auto type = findType(typeSegments);
        // Both sides are compared as Type pointers, so the test is for the same object and not for
        // an equal name.
        const bool ownModel = currentModel && type && type.get() == static_cast<Type*>(currentModel.get());
        if (!type || ownModel) {
            reportTypeNotFound(typeSegments, ownModel);
            assignment->setValid(false);
            // A rejected assignment ends here: it gets no type, enters no symbol in its model, and
            // its members are not visited.
            return;
        }
        assignment->setType(type);
        if (auto owner = assignment->getOwningModel())
            owner->setIsNewSymbol(assignment->completeTargetSegmentsAsString(), assignment);
    }
    // Reached by assignments with a resolved type and by those that declare none.
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

std::shared_ptr<Type> Pass1Visitor::findType(const TokenPath& segments) {
    return currentDocument ? context->findType(*currentDocument, segments) : nullptr;
}

void Pass1Visitor::visitParameter(const ParamPtr& parameter) {
    const auto& typeSegments = parameter->getTypeSegments();
    auto type = findType(typeSegments);
    if (type)
        parameter->setType(type);
    else
        reportTypeNotFound(typeSegments);
}

// Each parameter is visited before its name is compared with the earlier ones, so a repeated
// parameter still has its type looked up. In a list (a, b, a) the third is reported and marked
// invalid, while the first stays as it is.
void Pass1Visitor::checkParameters(const std::vector<ParamPtr>& parameters) {
    std::vector<std::string> earlier;
    for (const auto& parameter : parameters) {
        parameter->accept(*this);
        const auto name = parameter->getName();
        for (const auto& previous : earlier) {
            if (previous == name) {
                reportError(SemanticError::SymbolAlreadyDefined, parameter->getNameToken());
                parameter->setValid(false);
            }
        }
        earlier.push_back(name);
    }
}

void Pass1Visitor::visitOperatorOverload(const OpOverloadPtr& overload) {
    const auto count = overload->getParameters().size();
    const bool minus = overload->getOpToken().type == TokenType::Minus;
    // Minus passes with up to two parameters, any other operator only with exactly two: a single
    // parameter is accepted for minus and rejected for the rest.
    if (minus ? count > 2 : count != 2) {
        reportError(SemanticError::InvalidOperatorParameters, overload->getOpToken());
        overload->setValid(false);
    }
    // A wrong parameter count does not end the visit, so errors in the parameters and the return
    // type are reported as well.
    checkParameters(overload->getParameters());
    const auto& returnSegments = overload->getReturnTypeSegments();
    // An overload without a written return type is left without one here, and that is no error.
    if (!returnSegments.empty()) {
        auto type = findType(returnSegments);
        if (type) {
            overload->setReturnType(type);
        } else {
            reportTypeNotFound(returnSegments);
            overload->setValid(false);
        }
    }
}

void Pass1Visitor::visitMethodDeclaration(const MethodDeclPtr& method) {
    checkParameters(method->getParameters());
    const auto& returnSegments = method->getReturnTypeSegments();
    if (!returnSegments.empty()) {
        auto type = findType(returnSegments);
        if (!type) {
            reportTypeNotFound(returnSegments);
            method->setValid(false);
            // Leaving here keeps a method with an unknown return type out of its model's new
            // symbols. Its parameters were already checked above.
            return;
        }
        method->setReturnType(type);
    }
    // A method without an owning model has nowhere to record its name, so this step is skipped for
    // it.
    if (auto owner = method->getOwningModel())
        owner->setIsNewSymbol(method->getName(), method);
}

}  // namespace Korvo
