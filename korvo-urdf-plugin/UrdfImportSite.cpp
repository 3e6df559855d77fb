/*
 * Works out once, in the constructor, where the import stands and which folder its file lies in;
 * the const methods only read that. Both message methods log, but only a fault can also reach the
 * reporter.
 */
#include "korvo-urdf-plugin/UrdfImportSite.h"

#include <system_error>

#include <spdlog/spdlog.h>

#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Import.h"

namespace Korvo::Plugins::Urdf {

namespace fs = std::filesystem;

UrdfImportSite::UrdfImportSite(const ImportPtr& importNode, ErrorReporter* reporter) : reporter(reporter) {
    if (!importNode) {
        // Stands in for a file name as the subject of the log line; position, source and folder
        // keep their empty defaults.
        file = "The URDF text";
        return;
    }
    const Token path = importNode->getPathToken();
    position = {path.line, path.column};
    source = importNode->getSourceIdOrDefault();
    file = importNode->getPath();
    // With an error code, a failing lookup does not throw: the folder stays empty and meshPath
    // then returns names unchanged.
    std::error_code failed;
    const fs::path absolute = fs::absolute(file, failed);
    if (!failed) {
        folder = absolute.parent_path();
    }
}

void UrdfImportSite::fault(const std::string& reason, const std::string& note) const {
    SPDLOG_ERROR("{}: {}", file, reason);
    if (reporter) {
        reporter->reportError(ErrorNote::attach(StringParameterError::create(SyntaxError::ImportedFileFault,
                                                                             position.line, position.column, source,
                                                                             file, reason),
                                                note));
    }
}

void UrdfImportSite::warn(const std::string& reason) const {
    SPDLOG_WARN("{}:{}:{} Imported file \"{}\": {}", source, position.line, position.column, file, reason);
}

std::string UrdfImportSite::meshPath(const std::string& filename) const {
    if (filename.empty() || folder.empty() || filename.rfind("package://", 0) == 0 ||
        fs::path(filename).is_absolute()) {
        return filename;
    }
    // Works on the text alone, so the mesh need not exist: "../meshes/a.stl" in /robots/arm
    // becomes /robots/meshes/a.stl, with forward slashes on every platform.
    return (folder / filename).lexically_normal().generic_string();
}

}  // namespace Korvo::Plugins::Urdf
