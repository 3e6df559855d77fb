#pragma once
// The entry of the engine layer: load a model from a file or from text along
// a bundle path (directories separated by ":"), map it onto a simulation and
// print every error; validate a model file; parse and evaluate without an
// engine; turn a foreign file into model text through an import plugin; set
// the log level; prepare a loading context made by the caller.
//
// A missing bundle-path entry throws std::runtime_error
// "No such file or directory \"<entry>\" " before anything is loaded. Model
// faults never throw: they are in the Result's errors, and the Result then
// holds an empty object and an assembly without bodies.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvo.error/Error.h"
#include "korvo.zan/Result.h"

namespace Korvo {
class Plugin;
}
namespace Korvo::Core {
class Object;
}
namespace Korvo::Core::Api {
class KorvoContext;
}
namespace zanSDK {
class Simulation;
}

namespace KorvoZan {

class ZanCache;

// An empty modelname loads the last model declaration of the document.
// debug_tnc_path names the marker mesh (a triangle mesh file) that the
// mapping draws at joint frames and ranges for debugging; empty, as by
// default, nothing is drawn. The mapped assembly is not added to the
// simulation: the caller adds Result::assembly(). Without a simulation they
// throw std::invalid_argument.
Result load_korvo_file(zanSDK::Simulation* simulation, const std::string& korvo_file, const std::string& bundle_paths,
                       const std::string& modelname = "", const std::string& debug_tnc_path = "");
Result load_korvo_string(zanSDK::Simulation* simulation, const std::string& source, const std::string& bundle_paths,
                         const std::string& modelname = "", const std::string& debug_tnc_path = "");

// Loads (and maps) the file like load_korvo_file; true when no error was reported.
bool validate_korvofile(zanSDK::Simulation* simulation, const std::string& korvo_file,
                        const std::string& bundle_paths, const std::string& modelname = "",
                        const std::string& debug_tnc_path = "");

// The evaluated object (null on failure) and the errors; nothing is mapped,
// printed or replaced.
std::pair<std::shared_ptr<Korvo::Core::Object>, Korvo::Errors> parse_and_evaluate_string(
    const std::string& bundle_paths, const std::string& source, const std::string& modelname);

// The model text of the document that the plugin makes of the key (the
// key's file is read first when the plugin takes source text). Errors of
// the plugin are dropped when it makes a document; when it makes none,
// std::runtime_error names the key and gives them.
std::string parseWithPlugin(const std::shared_ptr<Korvo::Plugin>& plugin, const std::string& key);

// The standard bundles, in their fixed order, into the context's registries.
void register_bundles(Korvo::Core::Api::KorvoContext& korvo_ctx);
// The import plugins of the engine layer: the URDF plugin, then the scene
// plugin, which moves the shapes of the scenes it imports into `cache`.
void register_plugins(Korvo::Core::Api::KorvoContext& korvo_ctx, std::shared_ptr<ZanCache> cache = nullptr);

// One of "trace", "debug", "info", "warn", "error", "critical", "off";
// any other name throws "<name> is not a valid loglevel".
void set_log_level(const std::string& log_level_name);

namespace Internal {

// The entries of a bundle path, each made absolute and canonical, in order.
std::vector<std::string> resolve_bundle_paths(const std::string& bundle_paths);
// Prints each error, formatted, on a line of its own, bold and red, as a
// load prints its errors, and its note, if any, on the line below.
void report_errors(const Korvo::Errors& errors);

}  // namespace Internal

}  // namespace KorvoZan
