#include "korvo.bundle/DocumentNamespace.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/Import.h"

namespace fs = std::filesystem;

namespace Korvo::Bundle {

namespace {

// The names of the directories from `root` down to `directory` when the
// directory is spelled as the root followed by plain names, as the bundle
// walk spells it; false (and nothing appended) for any other spelling.
bool appendPlainSegments(Document& document, const std::string& directory, const std::string& root) {
    if (root.empty() || root.back() == '/' || directory.size() <= root.size() + 1 ||
        directory.compare(0, root.size(), root) != 0 || directory[root.size()] != '/') {
        return false;
    }
    std::vector<std::string_view> segments;
    const std::string_view rest = std::string_view(directory).substr(root.size() + 1);
    for (std::size_t start = 0;;) {
        const std::size_t slash = rest.find('/', start);
        const std::string_view segment = rest.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        segments.push_back(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    for (const auto& segment : segments) {
        document.appendToNamespace(std::string(segment));
    }
    return true;
}

// The directory of a path spelled plainly ("/a/b/c.korvo" gives "/a/b"), as
// parent_path gives it; empty for any other spelling (no slash, a trailing
// or doubled one), which is left to parent_path.
std::string plainParent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size() || path[slash - 1] == '/') {
        return std::string();
    }
    return path.substr(0, slash);
}

}  // namespace

void DocumentNamespace::assign(Document& document, const DocumentContext& record) {
    const Bundle::BundleConfig& bundle = *record.bundle;
    if (bundle.name != Bundle::defaultBundleName) {
        document.appendToNamespace(bundle.name);
    }
    if (bundle.configPath.empty()) {
        return;
    }
    const std::string plainDirectory = plainParent(record.path.native());
    const std::string plainRoot = plainParent(bundle.configPath.native());
    if (!plainDirectory.empty() && !plainRoot.empty() &&
        (plainDirectory == plainRoot || appendPlainSegments(document, plainDirectory, plainRoot))) {
        return;
    }
    const fs::path directory = record.path.parent_path();
    const fs::path root = bundle.configPath.parent_path();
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
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        imported.appendToNamespace(segments[i].lexeme);
    }
}

}  // namespace Korvo::Bundle
