#include "AnalysisFixture.h"

#include <algorithm>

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
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Parser.h"

namespace Korvo::Testing {

namespace {

std::vector<Analysis::BundleLookup> groupByBundle(const std::vector<std::shared_ptr<DocumentContext>>& contexts) {
    std::vector<Analysis::BundleLookup> bundles;
    for (const auto& context : contexts) {
        auto it = std::find_if(bundles.begin(), bundles.end(),
                               [&](const auto& b) { return b.bundleName == context->bundle.name; });
        if (it == bundles.end())
            it = bundles.insert(bundles.end(), Analysis::BundleLookup{context->bundle.name, {}});
        it->documentContexts.push_back(context);
    }
    return bundles;
}

ModelDeclPtr chooseModel(const std::vector<DocPtr>& documents, const std::string& name) {
    if (!name.empty()) {
        for (const auto& document : documents)
            if (auto node = document->findFirstMemberOfType(name, NodeType::ModelDeclaration))
                return node->asModelDeclaration();
        return nullptr;
    }
    if (documents.empty())
        return nullptr;
    auto last = documents.back()->findLastMemberOfType(NodeType::ModelDeclaration);
    return last ? last->asModelDeclaration() : nullptr;
}

}  // namespace

std::vector<unsigned long> AnalysisRun::codes() const {
    std::vector<unsigned long> result;
    for (const auto& error : reporter->getErrors())
        result.push_back(error->getErrorCode());
    return result;
}

Errors AnalysisRun::analysisErrors() const {
    const auto& all = reporter->getErrors();
    return Errors(all.begin() + static_cast<std::ptrdiff_t>(std::min(syntaxErrors, all.size())), all.end());
}

AnalysisRun analyze(const std::vector<SourceText>& texts, const AnalysisOptions& options) {
    AnalysisRun run;
    run.reporter = std::make_shared<ErrorReporter>();

    std::vector<std::shared_ptr<DocumentContext>> contexts;
    for (const auto& text : texts) {
        auto document = Parser::parseDocument(text.text, text.sourceId, *run.reporter);
        for (const auto& segment : text.ns)
            document->appendToNamespace(segment);
        auto context = std::make_shared<DocumentContext>();
        context->bundle.name = text.bundle;
        context->path = text.sourceId;
        context->source = text.text;
        context->document = document;
        contexts.push_back(context);
        run.documents.push_back(document);
    }
    run.syntaxErrors = run.reporter->getErrorCount();
    run.model = chooseModel(run.documents, options.model);

    run.context = std::make_shared<Analysis::AnalysisContext>(groupByBundle(contexts), run.reporter);
    auto& ctx = *run.context;
    const auto documents = ctx.findAllDocuments();
    const auto upTo = options.upTo;
    ctx.cacheNsLookups();

    BindOwningModelAndDocumentVisitor owners;
    for (const auto& document : documents)
        owners.bind(document);
    if (upTo == Stage::OwnerBinding)
        return run;

    if (!options.allowNestedDeclarations) {
        InvalidateNestedDeclarationsVisitor nested(run.reporter);
        for (const auto& document : documents)
            nested.validate(document);
    }
    InvalidateLocalDuplicateSymbolsVisitor local(run.reporter);
    for (const auto& document : documents)
        local.validate(document);
    if (upTo == Stage::LocalDuplicates)
        return run;

    Pass1Visitor pass1(&ctx);
    for (const auto& document : documents)
        document->accept(pass1);
    if (upTo == Stage::Pass1)
        return run;

    BindExtendedSymbolsVisitor extended;
    for (const auto& document : documents)
        extended.bind(document);
    BindImplicitRhsVisitor implicit;
    for (const auto& document : documents)
        implicit.bind(document);
    if (upTo == Stage::ImplicitRhs)
        return run;

    Pass2Visitor pass2(&ctx);
    for (const auto& document : documents)
        document->accept(pass2);
    if (upTo == Stage::Pass2)
        return run;

    BindLhsTypesVisitor lhs(run.reporter);
    for (const auto& document : documents)
        lhs.bind(document);
    if (upTo == Stage::LhsTypes)
        return run;

    InvalidateGlobalDuplicateSymbolsVisitor global(ctx.countSymbols(), run.reporter);
    for (const auto& document : documents)
        global.validate(document);
    if (upTo == Stage::GlobalDuplicates)
        return run;

    BindExpressionTypesVisitor types(run.context, run.reporter);
    for (const auto& document : documents)
        types.bind(document);
    if (upTo == Stage::ExpressionTypes)
        return run;

    ctx.initSymbolTree(ctx.findTopoNodesFor(run.model));
    if (auto tree = ctx.getSymbolTree())
        tree->invalidatePathsAndReportErrors();
    return run;
}

AnalysisRun analyze(const std::vector<SourceText>& texts, const std::string& model) {
    AnalysisOptions options;
    options.model = model;
    return analyze(texts, options);
}

AnalysisRun analyze(const std::string& text, const std::string& model) {
    return analyze(std::vector<SourceText>{{"test.korvo", text}}, model);
}

}  // namespace Korvo::Testing
