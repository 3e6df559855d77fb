#include "korvo.core.api/KorvoContextInternal.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/BundleLookup.h"
#include "korvo.bundle/BundleCache.h"
#include "korvo.bundle/DocumentParser.h"
#include "korvo.bundle/FindBundle.h"
#include "korvo.core.api/ImportResolver.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.utils/Files.h"

namespace fs = std::filesystem;

namespace Korvo::Core::Api {

namespace {

using Bundle::defaultBundleName;

const char* const noFile = "<no file>";

// Whether a path names the target file, however either path is spelled. A
// path spelled like the target needs no file system; another is resolved
// through its directory, each directory once, and by itself only when it is
// a link.
class SameFile {
public:
    explicit SameFile(fs::path target) : target(std::move(target)) {}

    bool operator()(const fs::path& path) {
        if (path == target) {
            return true;
        }
        if (canonicalTarget.empty()) {
            canonicalTarget = fs::weakly_canonical(target);
        }
        return canonical(path) == canonicalTarget;
    }

private:
    fs::path canonical(const fs::path& path) {
        std::error_code ignored;
        if (!path.has_parent_path() || fs::is_symlink(fs::symlink_status(path, ignored))) {
            return fs::weakly_canonical(path);
        }
        auto [directory, added] = canonicalDirectories.try_emplace(path.parent_path());
        if (added) {
            directory->second = fs::weakly_canonical(directory->first);
        }
        return directory->second / path.filename();
    }

    fs::path target;
    fs::path canonicalTarget;
    std::map<fs::path, fs::path> canonicalDirectories;
};

} // namespace

KorvoContextInternal::KorvoContextInternal(std::vector<std::string> bundlePaths)
    : bundlePaths(std::move(bundlePaths)),
      reporter(std::make_shared<ErrorReporter>()),
      evaluatorCtx(std::make_shared<EvaluatorContext>()) {}

KorvoContextInternal::~KorvoContextInternal() {
    if (released) {
        return;
    }
    // One sorted list, not a hash set: it is made once per load and asked
    // once per document, and the set's node for each entry cost more.
    std::vector<const Document*> analysed;
    if (analysisCtx) {
        analysed = analysisCtx->findAllDocumentAddresses();
        std::sort(analysed.begin(), analysed.end(), std::less<>());
    }
    const auto wasAnalysed = [&analysed](const Document* document) {
        return std::binary_search(analysed.begin(), analysed.end(), document, std::less<>());
    };
    for (const auto& record : documentContexts) {
        if (record->document && !wasAnalysed(record->document.get()) && !bundleSource.isLent(*record)) {
            record->document->unbind();
        }
    }
}

std::vector<std::shared_ptr<DocumentContext>>& KorvoContextInternal::documents() {
    return documentContexts;
}

std::shared_ptr<Analysis::AnalysisContext> KorvoContextInternal::analysisContext() {
    return analysisCtx;
}

std::shared_ptr<EvaluatorContext> KorvoContextInternal::evaluatorContext() {
    return evaluatorCtx;
}

std::shared_ptr<ErrorReporter> KorvoContextInternal::getErrorReporter() const {
    return reporter;
}

void KorvoContextInternal::registerPlugin(std::shared_ptr<Plugin> plugin) {
    for (const auto& extension : plugin->extensions()) {
        if (pluginsByExtension.count(extension) != 0) {
            SPDLOG_WARN("Conflicting plugins for file extension: {}", extension);
            continue;
        }
        pluginsByExtension.emplace(extension, plugin);
    }
}

std::vector<std::shared_ptr<Plugin>> KorvoContextInternal::getRegisteredPlugins() {
    std::vector<std::shared_ptr<Plugin>> plugins;
    plugins.reserve(pluginsByExtension.size());
    for (const auto& entry : pluginsByExtension) {
        plugins.push_back(entry.second);
    }
    return plugins;
}

std::unordered_set<std::string> KorvoContextInternal::resolvePluginExtensions() {
    std::unordered_set<std::string> extensions;
    for (const auto& entry : pluginsByExtension) {
        extensions.insert(entry.first);
    }
    return extensions;
}

std::optional<Bundle::BundleConfig> KorvoContextInternal::getBundleConfig(const std::string& name) {
    for (const auto& config : *bundleConfigs) {
        if (config.name == name) {
            return config;
        }
    }
    return std::nullopt;
}

void KorvoContextInternal::prepareAnalysis() {
    bundleSource.settle(documentContexts, nestedDeclarationsAllowed, *reporter);
    analysisCtx = std::make_shared<Analysis::AnalysisContext>(Analysis::BundleLookup::group(documentContexts),
                                                              reporter);
    bundleSource.shareWith(*analysisCtx, reporter);
}

std::vector<std::shared_ptr<Document>> KorvoContextInternal::documentsToAnalyse() const {
    return bundleSource.documentsToAnalyse(documentContexts);
}

void KorvoContextInternal::release() {
    released = true;
    if (analysisCtx) {
        analysisCtx->release();
    }
}

void KorvoContextInternal::claimForLoad() {
    if (loaded) {
        throw std::runtime_error("This loading context has loaded a model already; load each model in a new context");
    }
    loaded = true;
}

void KorvoContextInternal::setNestedDeclarationsAllowed(bool allowed) {
    nestedDeclarationsAllowed = allowed;
}

bool KorvoContextInternal::isNestedDeclarationsAllowed() const {
    return nestedDeclarationsAllowed;
}

void KorvoContextInternal::resolveBundles() {
    bundleConfigs = Bundle::BundleCache::instance().resolve(bundlePaths);
}

// Model text and files outside every bundle see every bundle found.
Bundle::BundleConfig KorvoContextInternal::defaultBundleConfig() const {
    Bundle::BundleConfig config;
    config.name = defaultBundleName;
    for (const auto& bundle : *bundleConfigs) {
        config.dependencies.push_back(bundle.name);
    }
    return config;
}

std::shared_ptr<Document> KorvoContextInternal::parseString(const std::string& text) {
    documentContexts.push_back(
        DocumentContext::create(Bundle::BundleConfig{defaultBundleName, {}, {}, {}}, noFile, text, nullptr));
    resolveBundles();
    auto config = defaultBundleConfig();
    parseBundles(config);
    for (const auto& candidate : documentContexts) {
        if (candidate->bundle->name == defaultBundleName && candidate->path == noFile) {
            return candidate->document;
        }
    }
    throw std::runtime_error("Unexpected error - could not find parsed document");
}

std::shared_ptr<Document> KorvoContextInternal::parseBundlesWithDocument(const std::shared_ptr<Document>& document) {
    resolveBundles();
    auto config = defaultBundleConfig();
    parseBundles(config);
    documentContexts.push_back(DocumentContext::create(config, "<document>", noFile, document));
    return document;
}

std::shared_ptr<Document> KorvoContextInternal::parseFile(const fs::path& path) {
    const fs::path absolute = fs::absolute(path);
    std::error_code failed;
    const fs::file_status status = fs::status(absolute, failed);
    if (fs::is_directory(status)) {
        throw std::runtime_error(fmt::format("{} is a directory, not a model file", absolute.string()));
    }
    if (status.type() == fs::file_type::not_found) {
        reporter->reportError(Error::create(SemanticError::FileNotFound, 0, 0, absolute.string()));
        return nullptr;
    }
    if (failed) {
        // In a link loop or a folder the user may not enter.
        throw std::runtime_error("Failed to open file \"" + absolute.string() + "\": " + failed.message());
    }
    Bundle::BundleConfig config;
    SameFile sameFile(absolute);
    if (auto owner = Bundle::FindBundle::findBundleFrom(absolute)) {
        if (sameFile(owner->configPath)) {
            throw std::runtime_error(fmt::format("{} is the configuration file of bundle {}, not a model file",
                                                 absolute.string(), owner->name));
        }
        bundlePaths.push_back(owner->configPath.parent_path().string());
        resolveBundles();
        config = *owner;
        // A model file that the bundle does not collect (one of another
        // extension) is read as a file of the bundle all the same.
        if (std::none_of(owner->files.begin(), owner->files.end(), std::ref(sameFile))) {
            documentContexts.push_back(
                DocumentContext::create(config, absolute, Korvo::Internal::fileGetContents(absolute), nullptr));
        }
    } else {
        std::string source = Korvo::Internal::fileGetContents(absolute);
        resolveBundles();
        config = defaultBundleConfig();
        documentContexts.push_back(DocumentContext::create(config, absolute, std::move(source), nullptr));
    }
    parseBundles(config);
    for (const auto& candidate : documentContexts) {
        if (candidate->bundle->name == config.name && sameFile(candidate->path)) {
            return candidate->document;
        }
    }
    throw std::runtime_error(
        fmt::format("Unexpected error - could not find file {} in parsed bundle", absolute.string()));
}

std::optional<Bundle::BundleConfig> KorvoContextInternal::parseBundle(const fs::path& path) {
    auto owner = Bundle::FindBundle::findBundleFrom(path);
    if (!owner) {
        return std::nullopt;
    }
    bundlePaths.push_back(owner->configPath.parent_path().string());
    resolveBundles();
    parseBundles(*owner);
    return owner;
}

void KorvoContextInternal::parseBundles(Bundle::BundleConfig& config) {
    bundleSource.read(bundleConfigs, config, documentContexts);
    auto imports = Bundle::DocumentParser::parseAll(documentContexts, *reporter);
    ImportResolver(pluginsByExtension, *reporter).resolve(imports, config, documentContexts);
}

} // namespace Korvo::Core::Api
