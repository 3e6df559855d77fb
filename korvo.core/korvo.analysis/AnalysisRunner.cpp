/*
 * Drives a list of documents through the analysis visitors, finishing one visitor on the whole
 * list before the next starts, so each step can use what earlier steps left on every document.
 * After each stage the requested one is compared and a match ends the run with true. Findings go
 * to the reporter and the context, not into the return value, so true says that the steps ran, not
 * that the documents have no errors.
 */
#include "korvo.analysis/AnalysisRunner.h"

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/BindExpressionTypesVisitor.h"
#include "korvo.analysis/BindExtendedSymbolsVisitor.h"
#include "korvo.analysis/BindImplicitRhsVisitor.h"
#include "korvo.analysis/BindLhsTypesVisitor.h"
#include "korvo.analysis/BindOwningModelAndDocumentVisitor.h"
#include "korvo.analysis/InvalidateGlobalDuplicateSymbolsVisitor.h"
#include "korvo.analysis/InvalidateLocalDuplicateSymbolsVisitor.h"
#include "korvo.analysis/InvalidateNestedDeclarationsVisitor.h"
#include "korvo.analysis/Pass1Visitor.h"
#include "korvo.analysis/Pass2Visitor.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"

namespace Korvo::Analysis {

AnalysisRunner::AnalysisRunner(std::shared_ptr<AnalysisContext> context, std::vector<DocPtr> documents,
                               std::shared_ptr<ErrorReporter> reporter)
    : context(std::move(context)), documents(std::move(documents)), reporter(std::move(reporter)) {}

bool AnalysisRunner::run(AnalysisStage upTo, const ModelDeclPtr& model) {
    context->cacheNsLookups();

    BindOwningModelAndDocumentVisitor owners;
    // This loop is written out instead of using forEachDocument because it has to leave run() on a
    // missing document. It also lets the later steps dereference documents without a test.
    // Documents ahead of the missing one have already been bound when false is returned.
    for (const auto& document : documents) {
        if (!document)
            return false;
        owners.bind(document);
    }
    if (upTo == AnalysisStage::OwnerBinding)
        return true;

    // This check has no stage of its own: a run up to LocalDuplicates includes it, and a run up to
    // OwnerBinding ends before it.
    if (!nestedDeclarationsAllowed) {
        InvalidateNestedDeclarationsVisitor nested(reporter);
        forEachDocument([&](const DocPtr& document) { nested.validate(document); });
    }
    InvalidateLocalDuplicateSymbolsVisitor local(reporter);
    forEachDocument([&](const DocPtr& document) { local.validate(document); });
    if (upTo == AnalysisStage::LocalDuplicates)
        return true;

    Pass1Visitor pass1(context.get());
    forEachDocument([&](const DocPtr& document) { document->accept(pass1); });
    if (upTo == AnalysisStage::Pass1)
        return true;

    BindExtendedSymbolsVisitor extended;
    forEachDocument([&](const DocPtr& document) { extended.bind(document); });
    BindImplicitRhsVisitor implicit;
    forEachDocument([&](const DocPtr& document) { implicit.bind(document); });
    if (upTo == AnalysisStage::ImplicitRhs)
        return true;

    Pass2Visitor pass2(context.get());
    forEachDocument([&](const DocPtr& document) { document->accept(pass2); });
    if (upTo == AnalysisStage::Pass2)
        return true;

    BindLhsTypesVisitor lhs(reporter);
    forEachDocument([&](const DocPtr& document) { lhs.bind(document); });
    if (upTo == AnalysisStage::LhsTypes)
        return true;

    // The counts of the visited documents: shared documents are only shared
    // when none of their names is among these.
    InvalidateGlobalDuplicateSymbolsVisitor global(context->countSymbols(documents), reporter);
    forEachDocument([&](const DocPtr& document) { global.validate(document); });
    if (upTo == AnalysisStage::GlobalDuplicates)
        return true;

    BindExpressionTypesVisitor types(context, reporter);
    forEachDocument([&](const DocPtr& document) { types.bind(document); });
    if (upTo == AnalysisStage::ExpressionTypes)
        return true;

    // SymbolTree is not compared anywhere; a run that matched none of the stages above arrives
    // here. The tree has to be set up before it is fetched, and a context that has none afterwards
    // still gives true.
    context->initSymbolTree(context->findTopoNodesFor(model));
    if (auto tree = context->getSymbolTree())
        tree->invalidatePathsAndReportErrors();
    return true;
}

}  // namespace Korvo::Analysis
