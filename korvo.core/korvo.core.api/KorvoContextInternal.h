#pragma once
// The state of one loading session: bundle path, plugins, bundles found,
// documents, the shared error reporter, and the analysis and evaluator
// contexts. Where its bundle documents come from is its BundleSource's choice.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.bundle/BundleSnapshot.h"
#include "korvo.bundle/BundleSource.h"
#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/DocumentContext.h"

namespace Korvo {
class Document;
class ErrorReporter;
class Plugin;
namespace Analysis {
class AnalysisContext;
}
namespace Core {
class EvaluatorContext;
}
} // namespace Korvo

namespace Korvo::Core::Api {

class KorvoContextInternal {
public:
    explicit KorvoContextInternal(std::vector<std::string> bundlePaths);
    // Cuts the back-links of every document that the last analysis context
    // does not unbind itself (those never analysed), unless released.
    ~KorvoContextInternal();

    KorvoContextInternal(const KorvoContextInternal&) = delete;
    KorvoContextInternal& operator=(const KorvoContextInternal&) = delete;

    std::vector<std::shared_ptr<DocumentContext>>& documents();
    std::shared_ptr<Analysis::AnalysisContext> analysisContext();
    std::shared_ptr<EvaluatorContext> evaluatorContext();
    std::shared_ptr<ErrorReporter> getErrorReporter() const;

    void registerPlugin(std::shared_ptr<Plugin> plugin);
    std::vector<std::shared_ptr<Plugin>> getRegisteredPlugins();
    std::unordered_set<std::string> resolvePluginExtensions();

    std::optional<Bundle::BundleConfig> getBundleConfig(const std::string& name);

    // Groups the documents by bundle and installs a fresh analysis context,
    // which shares the bundle documents the cache lent when the bundle
    // source settles on sharing them.
    void prepareAnalysis();
    // The documents an analysis visits: all of them, but those it shares.
    std::vector<std::shared_ptr<Document>> documentsToAnalyse() const;
    // Leaves every syntax tree bound when the context goes.
    void release();
    // A context serves one load: throws std::runtime_error when it has served
    // one already, so that a second load neither mixes the documents of two
    // models nor drops the first load's trees half bound.
    void claimForLoad();

    void setNestedDeclarationsAllowed(bool allowed);
    bool isNestedDeclarationsAllowed() const;

    // Parse entry points: each resolves the bundles afresh and parses the
    // documents the loaded model needs.
    std::shared_ptr<Document> parseString(const std::string& text);
    std::shared_ptr<Document> parseBundlesWithDocument(const std::shared_ptr<Document>& document);
    std::shared_ptr<Document> parseFile(const std::filesystem::path& path);
    std::optional<Bundle::BundleConfig> parseBundle(const std::filesystem::path& path);

    // Takes the documents of the given bundle and its dependencies from the
    // bundle source, parses every document of the context and resolves their
    // imports, in three steps.
    void parseBundles(Bundle::BundleConfig& config);

private:
    void resolveBundles();
    Bundle::BundleConfig defaultBundleConfig() const;

    // Sorted by extension, so listings come in the same order on every run.
    std::map<std::string, std::shared_ptr<Plugin>> pluginsByExtension;
    Bundle::FoundBundles bundleConfigs = std::make_shared<const std::vector<Bundle::BundleConfig>>();
    std::vector<std::string> bundlePaths;
    std::vector<std::shared_ptr<DocumentContext>> documentContexts;
    std::shared_ptr<ErrorReporter> reporter;
    std::shared_ptr<Analysis::AnalysisContext> analysisCtx;
    std::shared_ptr<EvaluatorContext> evaluatorCtx;
    bool nestedDeclarationsAllowed = true;
    bool released = false;
    bool loaded = false;
    // Last, so that it gives the documents the cache lent back before the
    // analysis context and the records go.
    Bundle::BundleSource bundleSource;
};

} // namespace Korvo::Core::Api
