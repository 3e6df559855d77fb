#include "korvo.core.api/KorvoContextInternal.h"

#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/BundleLookup.h"
#include "korvo.analysis/SharedDocuments.h"
#include "korvo.bundle/FindBundle.h"
#include "korvo.core.api/BundleCache.h"
#include "korvo.core.api/BundleFileReader.h"
#include "korvo.core.api/DocumentParser.h"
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
    std::unordered_set<const Document*> analysed;
    if (analysisCtx) {
        for (const auto& document : analysisCtx->findAllDocuments()) {
            analysed.insert(document.get());
        }
    }
    for (const auto& record : documentContexts) {
        if (record->document && analysed.count(record->document.get()) == 0 && !isShared(*record)) {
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
    if (lease && !sharing) {
        sharing = lease->admits(documentsOwnedOrAll(true), nestedDeclarationsAllowed);
        if (!sharing) {
            stopSharing();
        }
    }
    analysisCtx = std::make_shared<Analysis::AnalysisContext>(Analysis::BundleLookup::group(documentContexts),
                                                              reporter);
    if (sharing) {
        analysisCtx->shareDocuments(lease->shared());
        lease->watch(reporter);
    }
}

std::vector<std::shared_ptr<Document>> KorvoContextInternal::documentsToAnalyse() const {
    return documentsOwnedOrAll(sharing);
}

// The documents of this context, without the shared ones when `ownOnly`.
std::vector<std::shared_ptr<Document>> KorvoContextInternal::documentsOwnedOrAll(bool ownOnly) const {
    std::vector<std::shared_ptr<Document>> documents;
    for (const auto& record : documentContexts) {
        if (!(ownOnly && isShared(*record))) {
            documents.push_back(record->document);
        }
    }
    return documents;
}

bool KorvoContextInternal::isShared(const DocumentContext& record) const {
    return lease && record.document && lease->shared()->contains(*record.document);
}

// The shared records were never parsed in this context, so parsing their
// texts now reports what parsing them in the load's order would have: no
// error and no import, as they analysed cleanly.
void KorvoContextInternal::stopSharing() {
    for (auto& record : documentContexts) {
        if (isShared(*record)) {
            record = DocumentContext::create(record->bundle, record->path, record->source, nullptr);
        }
    }
    lease.reset();
    DocumentParser::parseAll(documentContexts, *reporter);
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
    bundleConfigs = BundleCache::instance().resolve(bundlePaths);
}

bool KorvoContextInternal::readsEveryBundleFirst(const Bundle::BundleConfig& config) const {
    if (config.name != defaultBundleName || !config.configPath.empty()) {
        return false;
    }
    for (const auto& record : documentContexts) {
        if (record->document || record->bundle->name != defaultBundleName) {
            return false;
        }
    }
    return true;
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
    if (auto owner = Bundle::FindBundle::findBundleFrom(absolute)) {
        bundlePaths.push_back(owner->configPath.parent_path().string());
        resolveBundles();
        config = *owner;
    } else {
        std::string source = Korvo::Internal::fileGetContents(absolute);
        resolveBundles();
        config = defaultBundleConfig();
        documentContexts.push_back(DocumentContext::create(config, absolute, std::move(source), nullptr));
    }
    parseBundles(config);
    SameFile sameFile(absolute);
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

// Bundle documents come from the cache, analysed when this context may
// share them, else as texts to parse; read from their files otherwise.
void KorvoContextInternal::parseBundles(Bundle::BundleConfig& config) {
    auto snapshot = readsEveryBundleFirst(config) ? BundleCache::instance().snapshot(bundleConfigs) : nullptr;
    if (snapshot && !lease) {
        lease = BundleSnapshot::tryLease(snapshot);
    }
    if (lease) {
        const auto& shared = lease->records();
        documentContexts.insert(documentContexts.end(), shared.begin(), shared.end());
    } else if (snapshot) {
        auto fresh = snapshot->freshRecords();
        documentContexts.insert(documentContexts.end(), fresh.begin(), fresh.end());
    } else {
        BundleFileReader::read(*bundleConfigs, config, documentContexts);
    }
    auto imports = DocumentParser::parseAll(documentContexts, *reporter);
    ImportResolver(pluginsByExtension, *reporter).resolve(imports, config, documentContexts);
}

} // namespace Korvo::Core::Api
