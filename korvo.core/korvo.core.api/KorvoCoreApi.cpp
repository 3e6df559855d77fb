// A load, top to bottom: a parse entry point of KorvoContextInternal finds
// the bundles and parses the documents the model needs (BundleSource,
// DocumentParser, ImportResolver); analyze runs the passes; analyzeAndEvaluate
// sorts the chosen model, evaluates it and initialises the tree.

#include "korvo.core.api/KorvoCoreApi.h"

#include <spdlog/spdlog.h>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/ModelDeclarationNotFound.h"
#include "korvo.eval/Evaluator.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Core::Api {

namespace {

std::vector<std::shared_ptr<Document>> allDocuments(KorvoContext& ctx) {
    std::vector<std::shared_ptr<Document>> documents;
    for (const auto& context : ctx.internal->documents()) {
        documents.push_back(context->document);
    }
    return documents;
}

} // namespace

std::shared_ptr<Analysis::AnalysisContext> analyze(KorvoContext& ctx, std::shared_ptr<ModelDeclaration> model) {
    auto& internal = *ctx.internal;
    internal.prepareAnalysis();
    auto analysis = internal.analysisContext();
    Analysis::AnalysisRunner runner(analysis, internal.documentsToAnalyse(), internal.getErrorReporter());
    runner.setNestedDeclarationsAllowed(internal.isNestedDeclarationsAllowed());
    // Without a model the passes stop before expression types and the symbol tree.
    const auto upTo = model ? Analysis::AnalysisStage::SymbolTree : Analysis::AnalysisStage::GlobalDuplicates;
    if (!runner.run(upTo, model)) {
        SPDLOG_ERROR("Corrupt korvo context");
        return nullptr;
    }
    return analysis;
}

std::shared_ptr<Core::Object> analyzeAndEvaluate(KorvoContext& ctx, const std::shared_ptr<Document>& document,
                                                 std::optional<std::string> modelName) {
    auto reporter = ctx.internal->getErrorReporter();
    auto found = modelName ? document->findFirstMemberOfType(*modelName, NodeType::ModelDeclaration)
                           : document->findLastMemberOfType(NodeType::ModelDeclaration);
    auto model = found ? found->asModelDeclaration() : nullptr;
    if (!model) {
        const std::string name = modelName.value_or("");
        reporter->reportError(ModelDeclarationNotFound::create(1, 1, document->getSourceId(), name));
        const std::string label = modelName ? fmt::format("for model named \"{}\" ", name) : std::string();
        SPDLOG_ERROR("No model declaration could be found {} in {}", label, document->getSourceId());
        return nullptr;
    }

    auto analysis = analyze(ctx, model);
    if (!analysis) {
        return nullptr;
    }
    TopologicalSort::sortForModelDeclaration(model, analysis->getSymbolTree(), reporter);

    auto evaluator = std::make_shared<Evaluator>(ctx.internal->evaluatorContext(), reporter);
    auto root = evaluator->evalModel(model);
    if (root && reporter->getErrorCount() == 0) {
        // Here systems snap their bodies into place: a root system's onInit (bundles/Physics3D/System.cpp) runs Snap.
        root->triggerOnInit();
    }
    return root;
}

std::shared_ptr<Core::Object> loadModelFromFile(const std::filesystem::path& path,
                                                std::optional<std::string> modelName, KorvoContext& ctx) {
    ctx.internal->claimForLoad();
    auto document = ctx.internal->parseFile(path);
    if (!document) {
        return nullptr;
    }
    return analyzeAndEvaluate(ctx, document, std::move(modelName));
}

std::shared_ptr<Core::Object> loadModelFromString(const std::string& text, std::optional<std::string> modelName,
                                                  KorvoContext& ctx) {
    ctx.internal->claimForLoad();
    auto document = ctx.internal->parseString(text);
    if (!document) {
        return nullptr;
    }
    return analyzeAndEvaluate(ctx, document, std::move(modelName));
}

std::shared_ptr<Core::Object> loadModelFromDocument(const std::shared_ptr<Document>& document,
                                                    std::optional<std::string> modelName, KorvoContext& ctx) {
    ctx.internal->claimForLoad();
    ctx.internal->parseBundlesWithDocument(document);
    return analyzeAndEvaluate(ctx, document, std::move(modelName));
}

ParseResult parseFromFile(const std::filesystem::path& path, KorvoContext& ctx) {
    auto document = ctx.internal->parseFile(path);
    return {document, allDocuments(ctx)};
}

ParseResult parseFromString(const std::string& text, KorvoContext& ctx) {
    auto document = ctx.internal->parseString(text);
    return {document, allDocuments(ctx)};
}

std::shared_ptr<EvaluatorContext> getEvaluatorContext(KorvoContext& ctx) {
    return ctx.internal->evaluatorContext();
}

void registerPlugin(std::shared_ptr<Plugin> plugin, KorvoContext& ctx) {
    ctx.internal->registerPlugin(std::move(plugin));
}

std::vector<std::shared_ptr<Plugin>> getRegisteredPlugins(KorvoContext& ctx) {
    return ctx.internal->getRegisteredPlugins();
}

} // namespace Korvo::Core::Api
