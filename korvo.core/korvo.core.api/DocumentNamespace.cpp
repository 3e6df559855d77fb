/*
 * Builds a document's namespace by appending segments, outermost first: bundle name and
 * directories for a bundle's file, the importing document's namespace and leading type segments
 * for an import.
 */
#include "korvo.core.api/DocumentNamespace.h"

#include <filesystem>

#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/Import.h"

namespace fs = std::filesystem;

namespace Korvo::Core::Api {

void DocumentNamespace::assign(Document& document, const DocumentContext& record) {
    const Bundle::BundleConfig& bundle = *record.bundle;
    if (bundle.name != Bundle::defaultBundleName) {
        document.appendToNamespace(bundle.name);
    }
    if (bundle.configPath.empty()) {
        return;
    }
    const fs::path directory = record.path.parent_path();
    const fs::path root = bundle.configPath.parent_path();
    // Comparing a directory with itself would give ".", which must not become a segment.
    if (directory == root) {
        return;
    }
    for (const auto& segment : directory.lexically_relative(root)) {
        document.appendToNamespace(segment.string());
    }
}

void DocumentNamespace::assignImported(Document& imported, const Import& import) {
    if (auto owner = import.getOwningDocument()) {
        imported.copyNamespace(*owner);
    }
    const auto& segments = import.getTypeSegments();
    // Leaves out the last segment: a.b.C appends a and b. Adding to i, not subtracting from
    // size(), keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        imported.appendToNamespace(segments[i].lexeme);
    }
}

}  // namespace Korvo::Core::Api
