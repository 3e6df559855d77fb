/*
 * Turns source texts into an analysis run whose reporter, documents, context and chosen model a
 * test can inspect afterwards. The shorter analyze overloads wrap their arguments and end in the
 * one taking options, which parses each text, groups the documents by bundle, picks the model and
 * starts the runner. One reporter serves parsing and analysis alike, so the error count taken
 * between the two is what later separates their errors.
 */
#include "AnalysisFixture.h"

#include <algorithm>

#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Parser.h"

namespace Korvo::Testing {

namespace {

std::vector<Analysis::BundleLookup> groupByBundle(const std::vector<std::shared_ptr<DocumentContext>>& contexts) {
    std::vector<Analysis::BundleLookup> bundles;
    for (const auto& context : contexts) {
        // The search keeps bundles in order of first appearance: texts of bundles X, Y, X give X
        // with two contexts, then Y.
        auto it = std::find_if(bundles.begin(), bundles.end(),
                               [&](const auto& b) { return b.bundleName == context->bundle->name; });
        if (it == bundles.end())
            it = bundles.insert(bundles.end(), Analysis::BundleLookup{context->bundle->name, {}});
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
    // Without a name, the last document alone is searched; if it declares no model the result is
    // null, even when an earlier document has one.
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
    // The clamp keeps the start inside the list should it hold fewer errors than were counted.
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
        context->bundle =
            std::make_shared<const Bundle::BundleConfig>(Bundle::BundleConfig{text.bundle, {}, {}, {}});
        context->path = text.sourceId;
        context->source = text.text;
        context->document = document;
        contexts.push_back(context);
        run.documents.push_back(document);
    }
    // Has to come after all parsing and before the runner. With 2 errors counted here and 5 at the
    // end, analysisErrors returns the last 3.
    run.syntaxErrors = run.reporter->getErrorCount();
    run.model = chooseModel(run.documents, options.model);

    run.context = std::make_shared<Analysis::AnalysisContext>(groupByBundle(contexts), run.reporter);
    Analysis::AnalysisRunner runner(run.context, run.context->findAllDocuments(), run.reporter);
    runner.setNestedDeclarationsAllowed(options.allowNestedDeclarations);
    runner.run(options.upTo, run.model);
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
