#pragma once
// The loading API: load a model from a file, from text or from a parsed
// document along the context's bundle path, analyse it and evaluate it into an
// object tree. Diagnostics collect in the context's error reporter.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvo.core.api/KorvoContext.h"

namespace Korvo {
class Document;
class ModelDeclaration;
class Plugin;
namespace Analysis {
class AnalysisContext;
}
namespace Core {
class EvaluatorContext;
class Object;
}
} // namespace Korvo

namespace Korvo::Core::Api {

using ParseResult = std::pair<std::shared_ptr<Document>, std::vector<std::shared_ptr<Document>>>;

// An empty modelName chooses the last model declaration of the document. A
// context serves one load: a second load in it throws std::runtime_error.
std::shared_ptr<Core::Object> loadModelFromFile(const std::filesystem::path& path,
                                                std::optional<std::string> modelName, KorvoContext& ctx);
std::shared_ptr<Core::Object> loadModelFromString(const std::string& text, std::optional<std::string> modelName,
                                                  KorvoContext& ctx);
std::shared_ptr<Core::Object> loadModelFromDocument(const std::shared_ptr<Document>& document,
                                                    std::optional<std::string> modelName, KorvoContext& ctx);

std::shared_ptr<Core::Object> analyzeAndEvaluate(KorvoContext& ctx, const std::shared_ptr<Document>& document,
                                                 std::optional<std::string> modelName);
// Runs the analysis passes over every document of the context; with a null
// model the expression typing and the symbol tree are left out.
std::shared_ptr<Analysis::AnalysisContext> analyze(KorvoContext& ctx, std::shared_ptr<ModelDeclaration> model);

// First: the loaded document (null for a missing file); second: every syntax
// tree of the context, in context order.
ParseResult parseFromFile(const std::filesystem::path& path, KorvoContext& ctx);
ParseResult parseFromString(const std::string& text, KorvoContext& ctx);

// The registries into which bundles register their factories, methods and
// operators, for callers that register without the context's internal state.
std::shared_ptr<EvaluatorContext> getEvaluatorContext(KorvoContext& ctx);

void registerPlugin(std::shared_ptr<Plugin> plugin, KorvoContext& ctx);
std::vector<std::shared_ptr<Plugin>> getRegisteredPlugins(KorvoContext& ctx);

} // namespace Korvo::Core::Api
