/*
 * Takes model texts through parsing, analysis, sorting and evaluation, and keeps the intermediate
 * results so that tests can inspect them. One reporter collects the errors of every stage, and a
 * count taken just before evaluation divides its list in two. The documents are parsed into a
 * single bundle first, because choosing the model and analysing both need the complete set.
 */
#include "EvalFixture.h"

#include <algorithm>

#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.eval/Evaluator.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Parser.h"

namespace Korvo::Testing {

namespace {

std::string describe(const Error& error) {
    return std::to_string(error.getErrorCode()) + "@" + std::to_string(error.getLine()) + ":" +
           std::to_string(error.getColumn());
}

// Searches from the last document back, skipping those without a match. If two texts both declare
// M, the name "M" gives the one in the later text; an empty name gives the last model of the last
// text that has one. Null when nothing matches.
ModelDeclPtr chooseModel(const std::vector<DocPtr>& documents, const std::string& name) {
    for (auto document = documents.rbegin(); document != documents.rend(); ++document) {
        auto node = name.empty() ? (*document)->findLastMemberOfType(NodeType::ModelDeclaration)
                                 : (*document)->findFirstMemberOfType(name, NodeType::ModelDeclaration);
        if (node) return node->asModelDeclaration();
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> EvalRun::errors() const {
    std::vector<std::string> out;
    for (const auto& error : reporter->getErrors()) out.push_back(describe(*error));
    return out;
}

std::vector<std::string> EvalRun::evaluationErrors() const {
    auto all = errors();
    // Relies on the reporter keeping its records in report order: with two analysis errors, the
    // result starts at the third record.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(analysisErrorCount), all.end());
}

EvalRun evaluate(const std::vector<EvalSource>& sources, const std::shared_ptr<Core::EvaluatorContext>& registry,
                 const std::string& model) {
    EvalRun run;
    run.reporter = std::make_shared<ErrorReporter>();
    Analysis::BundleLookup bundle{"Test", {}};
    for (const auto& source : sources) {
        auto document = Parser::parseDocument(source.text, source.sourceId, *run.reporter);
        for (const auto& segment : source.ns) document->appendToNamespace(segment);
        auto context = std::make_shared<DocumentContext>();
        context->bundle =
            std::make_shared<const Bundle::BundleConfig>(Bundle::BundleConfig{"Test", {}, {}, {}});
        context->path = source.sourceId;
        context->source = source.text;
        context->document = document;
        bundle.documentContexts.push_back(context);
        run.documents.push_back(document);
    }
    run.model = chooseModel(run.documents, model);
    // The bundle is copied into this list, so its document contexts must be complete by now.
    run.analysis = std::make_shared<Analysis::AnalysisContext>(std::vector<Analysis::BundleLookup>{bundle},
                                                               run.reporter);
    // Without a model there is nothing to grow a symbol tree for or to evaluate.
    Analysis::AnalysisRunner runner(run.analysis, run.analysis->findAllDocuments(), run.reporter);
    runner.run(run.model ? Analysis::AnalysisStage::SymbolTree : Analysis::AnalysisStage::ExpressionTypes, run.model);
    // Leaves root null and analysisErrorCount at 0, so evaluationErrors() then returns the
    // analysis errors as well.
    if (!run.model) return run;
    auto tree = run.analysis->getSymbolTree();
    TopologicalSort::sortForModelDeclaration(run.model, tree, run.reporter);

    // Taken after the sort, so that errors from sorting count as analysis errors. Evaluation goes
    // ahead even when the count is not zero.
    run.analysisErrorCount = run.reporter->getErrorCount();
    Core::Evaluator evaluator(registry, run.reporter);
    run.root = evaluator.evalModel(run.model);
    return run;
}

EvalRun evaluate(const std::string& text, const std::shared_ptr<Core::EvaluatorContext>& registry,
                 const std::string& model) {
    return evaluate(std::vector<EvalSource>{{"test.korvo", text}}, registry, model);
}

}  // namespace Korvo::Testing
