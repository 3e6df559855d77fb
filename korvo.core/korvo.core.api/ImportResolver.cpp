#include "korvo.core.api/ImportResolver.h"

#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "korvo.bundle/DocumentNamespace.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/ImportedFileNotFound.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.utils/Files.h"

namespace fs = std::filesystem;

namespace Korvo::Core::Api {

namespace {

// The import's file is there, or may be, but cannot be read; `why` says why.
void reportUnreadable(ErrorReporter& reporter, const Import& import, const std::string& why) {
    const Token token = import.getPathToken();
    reporter.reportError(StringParameterError::create(SyntaxError::ImportedFileUnreadable, token.line, token.column,
                                                      import.getSourceIdOrDefault(), import.getPath(), why));
}

}  // namespace

void ImportResolver::resolve(const std::vector<ImportPtr>& imports, const Bundle::BundleConfig& loaded,
                             std::vector<std::shared_ptr<DocumentContext>>& records) const {
    for (const auto& import : imports) {
        if (auto record = resolveOne(import, loaded)) {
            records.push_back(record);
            Bundle::DocumentNamespace::assignImported(*record->document, *import);
        }
    }
}

std::shared_ptr<DocumentContext> ImportResolver::resolveOne(const ImportPtr& import,
                                                            const Bundle::BundleConfig& loaded) const {
    const std::string path = import->getPath();
    const Token token = import->getPathToken();
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (status.type() == fs::file_type::not_found) {
        reporter.reportError(
            ImportedFileNotFound::create(token.line, token.column, import->getSourceIdOrDefault(), path));
        return nullptr;
    }
    if (failed) {
        // A link loop or a folder the user may not enter: the file may be
        // there, but it cannot be reached.
        reportUnreadable(reporter, *import, failed.message());
        return nullptr;
    }
    SPDLOG_DEBUG("Parsing imported document {}", path);
    auto plugin = plugins.find(fs::path(path).extension().string());
    if (plugin == plugins.end()) {
        reporter.reportError(Error::create(SyntaxError::NoPluginForImport, token.line, token.column,
                                           import->getSourceIdOrDefault()));
        return nullptr;
    }
    std::string key = path;
    if (plugin->second->keyShouldBeSource()) {
        try {
            key = Korvo::Internal::fileGetContents(fs::path(path));
        } catch (const std::runtime_error& error) {
            // A file that exists but cannot be read (a device, a pipe, one
            // too large) is the import's fault, like one that is missing.
            reportUnreadable(reporter, *import, error.what());
            return nullptr;
        }
    }
    auto document = plugin->second->parse(key, import, reporter);
    return document ? DocumentContext::create(loaded, path, key, document) : nullptr;
}

}  // namespace Korvo::Core::Api
