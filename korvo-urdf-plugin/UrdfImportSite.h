#pragma once
// Where a robot description is imported: the position of its import in the
// importing text, that text's source id and error reporter, and the folder
// of the URDF file. What cannot be imported as written is reported there,
// so that the user finds the import that brought it in.

#include <filesystem>
#include <string>

#include "korvo-urdf-plugin/UrdfNodes.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {
class ErrorReporter;
}

namespace Korvo::Plugins::Urdf {

class UrdfImportSite {
public:
    // Without an import the site has no position and no folder; without a
    // reporter faults are only logged.
    UrdfImportSite(const ImportPtr& importNode, ErrorReporter* reporter);

    Internal::At at() const { return position; }
    // The source id of the importing text.
    const std::string& sourceId() const { return source; }

    // Logs the fault and reports it at the import as error 10026, with the
    // imported file and `reason`, and `note` under it when there is one.
    void fault(const std::string& reason, const std::string& note = std::string()) const;
    // What the import leaves out of a robot it still imports: a warning in
    // the log, at the import as its errors stand, with the imported file.
    void warn(const std::string& reason) const;

    // A mesh file name as the engine reads it: a relative one resolved
    // against the URDF file's folder; "package://" names, absolute ones and
    // any name when the folder is not known stay as they are.
    std::string meshPath(const std::string& filename) const;

private:
    Internal::At position;
    std::string source;
    std::string file;  // the imported file as the import names it
    std::filesystem::path folder;
    ErrorReporter* reporter;
};

}  // namespace Korvo::Plugins::Urdf
