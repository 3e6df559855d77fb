/*
 * Walks a document's members and those of its models, marks an operator overload invalid when a
 * top-level overload elsewhere duplicates it, and strips each model of its invalid members once
 * they have been visited. visitDocument sets the current document, from which errors take their
 * source id, so it has to run before members report. The reportError forms that take tokens reduce
 * them to the line and column of the first one.
 */
#include "korvo.analysis/Pass2Visitor.h"

#include <string>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"

namespace Korvo {

Pass2Visitor::Pass2Visitor(Analysis::AnalysisContext* context, DocPtr currentDocument, ModelDeclPtr currentModel)
    : context(context), currentDocument(std::move(currentDocument)), currentModel(std::move(currentModel)) {}

Pass2Visitor::~Pass2Visitor() {
    currentModel.reset();
    currentDocument.reset();
}

void Pass2Visitor::reportError(unsigned long code, unsigned long line, unsigned long column) {
    const auto sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    context->getErrorReporter()->reportError(Error::create(code, line, column, sourceId));
}

void Pass2Visitor::reportError(unsigned long code, const Token& first, const Token& /*last*/) {
    reportError(code, first.line, first.column);
}

void Pass2Visitor::reportError(unsigned long code, const std::vector<Token>& tokens) {
    // An empty list has no position to report at, so nothing is reported; front and back need at
    // least one token.
    if (!tokens.empty())
        reportError(code, tokens.front(), tokens.back());
}

void Pass2Visitor::reportError(unsigned long code, const Token& token) {
    reportError(code, token, token);
}

void Pass2Visitor::visitDocument(const DocPtr& document) {
    currentDocument = document;
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void Pass2Visitor::visitModelDeclaration(const ModelDeclPtr& model) {
    currentModel = model;
    for (const auto& member : model->getMembers())
        member->accept(*this);
    currentModel = nullptr;
    // The context gets the list while the invalid members are still in it; after the removal it
    // could no longer find them there.
    context->retainInvalidMembers(model->getMembers());
    model->removeInvalidMembers();
}

bool Pass2Visitor::duplicates(const OperatorOverload& other, const OperatorOverload& overload) {
    const auto& theirs = other.getParameters();
    const auto& ours = overload.getParameters();
    if (theirs.size() != ours.size())
        return false;
    // The operators are compared per parameter: two overloads without
    // parameters are duplicates whatever their operators.
    const bool sameOperator = other.getOpTokenType() == overload.getOpTokenType();
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const auto& a = theirs[i]->typeRef();
        const auto& b = ours[i]->typeRef();
        // A parameter without a type reference on either side is never a match, so such overloads
        // stay distinct.
        if (!a || !b || !sameOperator)
            return false;
        // Assignability in one direction is enough, which makes the result independent of argument
        // order. With two parameters, a match at 0 and a failure both ways at 1 means no
        // duplicate.
        if (!a->isAssignableTo(b) && !b->isAssignableTo(a))
            return false;
    }
    return true;
}

void Pass2Visitor::visitOperatorOverload(const OpOverloadPtr& overload) {
    for (const auto& document : context->findAllDocuments()) {
        for (const auto& member : document->getMembers()) {
            // The search covers the overload's own document too, so it must skip itself by
            // identity.
            if (member.get() == static_cast<Node*>(overload.get()) || !member->isOperatorOverload())
                continue;
            // The other overload's validity is not asked, so both of a duplicate pair are marked
            // once each is visited.
            if (duplicates(*member->asOperatorOverload(), *overload)) {
                reportError(SemanticError::OperatorAlreadyDefined, overload->getOpToken());
                overload->setValid(false);
                return;
            }
        }
    }
}

}  // namespace Korvo
