/*
 * Parses a config.korvo, takes the name and dependencies from its first member, then walks the
 * surrounding directory tree for model files. readKorvoConfig runs these steps in order and fills
 * in configPath and name before the walk, since Traversal compares paths with the one and logs the
 * other. Syntax errors are only logged, while a missing declaration or name, or a value of the
 * wrong kind, throws with its position in front of the message.
 */
#include "korvo.bundle/KorvoConfigReader.h"

#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "korvo.bundle/ResolvedStatus.h"
#include "korvo.bundle/SortedListing.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/Parser.h"
#include "korvo.utils/Files.h"

namespace fs = std::filesystem;

namespace Korvo::Bundle {

namespace {

// Being noreturn, it lets callers use a pointer right after the check that failed on null.
[[noreturn]] void fail(const fs::path& configPath, const Token& at, const std::string& message) {
    throw std::runtime_error(fmt::format("{}:{}:{} {}", configPath.string(), at.line, at.column, message));
}

// A configuration with syntax errors may still be usable; its author should
// still hear where the text is broken.
void warnSyntaxErrors(const ErrorReporter& reporter) {
    ErrorFormatter formatter;
    for (const auto& error : reporter.getErrors()) {
        SPDLOG_WARN("{}", formatter.format(*error));
    }
}

// Null when there is no such assignment: readKorvoConfig rejects that for the name and takes it as
// no dependencies for the other key.
VarAssignPtr findKey(const ModelDeclPtr& config, const std::string& key) {
    auto member = config->findFirstMemberOfType(key, NodeType::VarAssignment);
    return member ? member->asVarAssignment() : nullptr;
}

// The last segment of the target, used as an error position when the assignment has no value to
// point at.
Token keyToken(const VarAssignPtr& assignment) {
    const auto& segments = assignment->getTargetSegments();
    return segments.empty() ? Token() : segments.back();
}

// The text of a constant value; anything else is a malformed configuration.
std::string constantText(const ExprPtr& value, const fs::path& configPath, const Token& fallback,
                         const std::string& what) {
    // A null value is reported at the fallback token, a value of another kind at its own first
    // token.
    auto constant = value ? value->asConstant() : nullptr;
    if (!constant) {
        fail(configPath, value ? value->getFirstToken() : fallback, what + " must be a constant");
    }
    return constant->asString();
}

// Walks a bundle's directory tree once, whatever links lead back into it.
// Directories and files are told apart by their canonical paths; only a link
// makes the file system resolve a path again, every other entry's canonical
// path is its directory's with the entry's name.
struct Traversal {
    BundleConfig& config;
    fs::path canonicalConfigPath;
    // Canonical paths are normal: their texts are equal when the paths are.
    std::unordered_set<std::string> visitedDirectories;
    // Keeps a file reached both directly and through a link from being listed twice.
    std::unordered_set<std::string> collectedFiles;
    std::vector<fs::path>* walked;

    void walk(const fs::path& directory, const fs::path& canonicalDirectory) {
        // Marking the directory before descending is what ends a loop: a link below /r/b that
        // leads back to /r/b resolves to a path already in the set, and the walk returns at once.
        if (!visitedDirectories.insert(canonicalDirectory.native()).second) {
            SPDLOG_DEBUG("Directory {} of bundle {} already walked, skipping", directory.string(), config.name);
            return;
        }
        if (walked) {
            walked->push_back(directory);
        }
        SPDLOG_TRACE("Finding all .korvo files in bundle {} in {}", config.name, directory.string());
        for (const auto& entry : Internal::sortedEntries(directory)) {
            const fs::path& path = entry.path();
            const bool link = entry.is_symlink();
            const fs::file_status target = link ? Internal::resolvedStatus(path) : fs::file_status();
            // A link without a target is dropped before its canonical path is asked for;
            // resolvedStatus has already logged it.
            if (link && !fs::exists(target)) {
                continue;
            }
            // An ordinary m.korvo in /r/b becomes /r/b/m.korvo by joining alone, which holds only
            // because canonicalDirectory is itself canonical.
            const fs::path canonical = link ? fs::weakly_canonical(path) : canonicalDirectory / path.filename();
            // The configuration is not one of its own model files; the canonical comparison also
            // catches a link to it under another name.
            if (path == config.configPath || canonical.native() == canonicalConfigPath.native()) {
                continue;
            }
            if (link ? fs::is_directory(target) : entry.is_directory()) {
                walk(path, canonical);
            } else if (path.extension() == ".korvo" && collectedFiles.insert(canonical.native()).second) {
                SPDLOG_DEBUG("Found korvo file for bundle {}: {}", config.name, path.string());
                // The path is stored as the walk reached it, not in canonical form, so the first
                // spelling in sorted order wins.
                config.files.push_back(path);
            }
        }
    }
};

} // namespace

void traverseBundleDirectory(BundleConfig& config, const fs::path& directory, std::vector<fs::path>* walked) {
    // A configuration named without a directory lies in the working directory.
    const fs::path root = directory.empty() ? "." : directory;
    Traversal{config, fs::weakly_canonical(config.configPath), {}, {}, walked}.walk(root, fs::weakly_canonical(root));
}

BundleConfig readKorvoConfig(const fs::path& configPath, std::vector<fs::path>* walked) {
    const std::string path = configPath.string();
    const std::string text = Korvo::Internal::fileGetContents(configPath);
    ErrorReporter syntaxErrors;
    auto document = Parser::parseDocument(text, path, syntaxErrors);
    warnSyntaxErrors(syntaxErrors);

    const auto& members = document->getMembers();
    if (members.empty()) {
        throw std::runtime_error(fmt::format("{}:1:1 Missing \"config is BundleConfig:\"", path));
    }
    // Only the first member is considered, so a declaration placed after anything else does not
    // count.
    auto declaration = members.front()->asModelDeclaration();
    if (!declaration) {
        throw std::runtime_error(fmt::format(
            "{}:1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own", path));
    }

    BundleConfig config;
    config.configPath = configPath;

    auto name = findKey(declaration, "name");
    if (!name) {
        fail(configPath, declaration->getNameToken(), "BundleConfig must contain a name");
    }
    config.name = constantText(name->getValue(), configPath, keyToken(name), "BundleConfig name");

    if (auto dependencies = findKey(declaration, "dependencies")) {
        auto value = dependencies->getValue();
        if (!value || !value->isArray()) {
            fail(configPath, value ? value->getFirstToken() : keyToken(dependencies), "Dependencies must be array");
        }
        // Dependencies keep their source order and any duplicates; an element that is null is
        // reported at the start of the array.
        for (const auto& element : value->asArray()->getElements()) {
            config.dependencies.push_back(
                constantText(element, configPath, value->getFirstToken(), "Dependency"));
        }
    }

    // The walk comes last, so a configuration rejected above costs no directory listing and leaves
    // walked untouched.
    traverseBundleDirectory(config, configPath.parent_path(), walked);
    return config;
}

} // namespace Korvo::Bundle
