#include "korvo.zan/export/ZanPlugin.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zanIO/ReadFile.h"
#include "zanSDK/Assembly.h"

namespace KorvoZan {

namespace {

struct ExportSwitches {
    bool discard_rigid_body_positions = false;
    bool regenerate_shape_uuids = false;
};

// The switches the import's annotations set; a later annotation of one name
// overrides an earlier, and a value other than true or false changes nothing.
ExportSwitches switchesOf(const Korvo::ImportPtr& import) {
    ExportSwitches switches;
    if (!import) {
        return switches;
    }
    for (const auto& annotation : import->getAnnotations()) {
        const std::string name = annotation->getIdentifier().lexeme;
        bool* value = name == "discard_rigid_body_positions" ? &switches.discard_rigid_body_positions
                      : name == "regenerate_shape_uuids"     ? &switches.regenerate_shape_uuids
                                                             : nullptr;
        if (value && annotation->isTrue()) {
            *value = true;
        } else if (value && annotation->isFalse()) {
            *value = false;
        }
    }
    return switches;
}

// The name after "as" in the import, else the file's name without its last
// extension.
std::string assemblyName(const std::string& path, const Korvo::ImportPtr& import) {
    if (import && !import->getTypeSegments().empty()) {
        return import->getTypeSegments().back().lexeme;
    }
    return std::filesystem::path(path).stem().string();
}

// The names the scene's models must not take: those of the models of the
// importing document, but for the one the import names the scene itself.
std::vector<std::string> namesTakenBy(const Korvo::ImportPtr& import, const std::string& sceneName) {
    const auto owner = import ? import->getOwningDocument() : nullptr;
    std::vector<std::string> names = owner ? owner->modelNames() : std::vector<std::string>();
    names.erase(std::remove(names.begin(), names.end(), sanitizedName(sceneName)), names.end());
    return names;
}

void reportUnreadable(const std::string& path, const Korvo::ImportPtr& import, Korvo::ErrorReporter& reporter,
                      const std::string& reason) {
    SPDLOG_ERROR("Scene file {} cannot be imported: {}", path, reason);
    const Korvo::Token at = import ? import->getPathToken() : Korvo::Token();
    reporter.reportError(Korvo::StringParameterError::create(Korvo::SyntaxError::ImportedFileUnreadable, at.line,
                                                             at.column,
                                                             import ? import->getSourceIdOrDefault() : std::string(),
                                                             path, reason));
}

}  // namespace

ZanPlugin::ZanPlugin(std::shared_ptr<ZanCache> cache) : cache(std::move(cache)) {}

ZanPlugin::~ZanPlugin() = default;

std::shared_ptr<Korvo::Document> ZanPlugin::parse(const std::string& key, std::shared_ptr<Korvo::Import> importNode,
                                                  Korvo::ErrorReporter& reporter) {
    simulation = new zanSDK::Simulation();
    const ExportSwitches switches = switchesOf(importNode);
    try {
        ZanToKorvoMapper mapper(simulation.get(), ZanToKorvoTrimeshMode::CACHED,
                                static_cast<std::uint32_t>(precision), switches.discard_rigid_body_positions,
                                switches.regenerate_shape_uuids);
        const std::string name = assemblyName(key, importNode);
        // The scene's models stand where it is imported, and take no name
        // of the importing text's models.
        if (importNode) {
            const Korvo::Token at = importNode->getPathToken();
            mapper.placeTokensAt(at.line, at.column);
            mapper.reserveNames(namesTakenBy(importNode, name));
        }
        zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
        // The reader leaves the simulation and the assembly as they were
        // when the file cannot be read, so nothing of it is imported.
        std::string reason;
        if (!zanIO::readFile(key, simulation.get(), assembly.get(), zanIO::SELECT_ALL, reason)) {
            reportUnreadable(key, importNode, reporter, reason);
            return nullptr;
        }
        assembly->setName(name);
        SPDLOG_TRACE("Setting assembly name {}", assembly->getName().str());
        auto document = mapper.assemblyToDocument(assembly);
        if (importNode && importNode->getOwningDocument()) {
            document->setSourceId(importNode->getSourceIdOrDefault());
        }
        if (cache) {
            cache->cacheShapes(assembly);
        }
        return document;
    } catch (const std::exception& error) {
        reportUnreadable(key, importNode, reporter, error.what());
        return nullptr;
    }
}

std::vector<std::string> ZanPlugin::extensions() { return {".zan", ".azan"}; }

void ZanPlugin::setPrecision(int digits) {
    // The mapper takes the count unsigned: -1 would ask for four billion digits.
    if (digits < 0) {
        SPDLOG_WARN("A precision of {} digits is refused; reals keep {} digits", digits, precision);
        return;
    }
    precision = digits;
}

bool ZanPlugin::keyShouldBeSource() { return false; }

}  // namespace KorvoZan
