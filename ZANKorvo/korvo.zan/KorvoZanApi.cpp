/*
 * Evaluates models through the Korvo core and carries the result onto a simulation, with entries
 * beside it that only evaluate or only convert. A load resolves the bundle path, fills a context
 * with bundles and plugins, runs the model loader, maps the object and joins both error lists in
 * one Result. The context has to be filled before the loader runs, since evaluation draws on it.
 * One ZanCache per load links the import plugin with the mapper. Bad arguments and bundle paths
 * throw, while errors gathered in the context or by the mapper travel in the Result.
 */
#include "korvo.zan/KorvoZanApi.h"

#include <filesystem>
#include <optional>
#include <algorithm>
#include <stdexcept>

#include <fmt/color.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bundles/StandardBundles.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.nodes/Token.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"
#include "korvo.utils/Files.h"
#include "korvo.utils/Logging.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/UnaddedAssemblyWarning.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/export/ZanPlugin.h"

namespace KorvoZan {

namespace {

// The standard bundles' registries, made on first use and never changed:
// loads in several threads read them at once.
const Korvo::Core::EvaluatorContext& standardRegistries() {
    // The language runs this initializer once even when several threads arrive together; the
    // others wait until it has finished.
    static const Korvo::Core::EvaluatorContext standard = [] {
        Korvo::Core::EvaluatorContext registries;
        Korvo::Bundles::registerStandardBundles(registries);
        return registries;
    }();
    return standard;
}

// Turns the API's empty default into an absent model name, so that "" is not passed on as a name
// to look up.
std::optional<std::string> nulloptIfEmpty(std::string text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return std::optional<std::string>(std::move(text));
}

// Words an error as the engine layer does, but one about the file as a
// whole (at line 0) without its position.
class ReasonFormatter : public ZanKorvoErrorFormatter {
public:
    std::string formatMessage(const std::string& message, const Korvo::Error& error) override {
        return error.getLine() == 0 ? message : ZanKorvoErrorFormatter::formatMessage(message, error);
    }
};

// What the errors of a plugin's parse say, one after the other.
std::string reasons(const Korvo::ErrorReporter& reporter) {
    ReasonFormatter formatter;
    std::string said;
    for (const auto& error : reporter) {
        // The separator goes in only once there is text before it: errors A and B give "A; B", a
        // single one just "A".
        said += (said.empty() ? "" : "; ") + formatter.format(*error);
    }
    return said.empty() ? "it gave no document and no reason" : said;
}

// The import plugins that are not the engine's own.
void register_external_plugins(Korvo::Core::Api::KorvoContext& context) {
    Korvo::Core::Api::registerPlugin(std::make_shared<Korvo::Plugins::Urdf::UrdfPlugin>(), context);
}

// Maps the evaluated object onto the simulation; an object that came with
// errors is replaced by an empty one first, so nothing of it is mapped.
Result mapToResult(zanSDK::Simulation* simulation, Korvo::Core::Api::KorvoContext& context,
                   std::shared_ptr<Korvo::Core::Object> object, const std::shared_ptr<ZanCache>& cache,
                   const std::string& source_id, const std::string& debug_tnc_path) {
    if (!object && !context.hasErrors()) {
        SPDLOG_CRITICAL("Evaluation failed, but without any reported errors.");
    }
    // The mapper reports into a reporter of its own, so its errors can be checked for a failed
    // mapping and appended after the context's.
    auto reporter = std::make_shared<Korvo::ErrorReporter>();
    auto mapper = std::make_shared<KorvoToZanMapper>(simulation, source_id, cache, debug_tnc_path, reporter);
    if (!object || context.hasErrors()) {
        SPDLOG_ERROR("Errors found - ignoring input.");
        object = std::make_shared<Korvo::Core::Object>();
    }
    // The mapper is never handed null here: a missing object was replaced by an empty one above.
    auto assembly = mapper->mapObject(object);
    auto errors = context.getErrors();
    bool blockFailed = false;
    for (const auto& error : mapper->getErrorReporter()->getErrors()) {
        // One MappingFailed is enough to discard the object, and the "or" keeps that finding while
        // later errors are copied. Errors with other codes are passed on without discarding
        // anything.
        blockFailed = blockFailed || error->getErrorCode() == ZANKorvoError::MappingFailed;
        errors.push_back(error);
    }
    if (blockFailed) {
        // The mapping dropped what it built; the object goes as well, once
        // the mapper that refers into it has gone.
        SPDLOG_ERROR("Errors found - ignoring input.");
        return Result(assembly.get(), std::make_shared<Korvo::Core::Object>(), errors, mapper, object);
    }
    // The Result takes its own counted reference from the raw pointer while the local handle still
    // holds the assembly.
    return Result(assembly.get(), object, errors, mapper);
}

// A context along the bundle path with the standard bundles and the plugins.
std::unique_ptr<Korvo::Core::Api::KorvoContext> makeContext(const std::string& bundle_paths) {
    auto context = std::make_unique<Korvo::Core::Api::KorvoContext>(Internal::resolve_bundle_paths(bundle_paths));
    register_bundles(*context);
    return context;
}

// The path shared by file and text loads, which differ only in loadModel and the source id.
// loadModel is called once, with the prepared context, and returns the evaluated object or null.
// The context ends with this call, while the object and the mapper live on in the Result.
template <typename Load>
Result load(zanSDK::Simulation* simulation, const std::string& bundle_paths, const std::string& source_id,
            const std::string& debug_tnc_path, Load&& loadModel) {
    // The mapping builds the model's engine objects for this simulation.
    if (!simulation) {
        // Tested before the bundle path is resolved, so a null simulation throws this even when
        // the path is wrong too.
        throw std::invalid_argument("A model is loaded into a simulation, but none was given");
    }
    auto context = makeContext(bundle_paths);
    // Plugin and mapper must get the same cache, or shapes moved there during import would be out
    // of the mapper's reach.
    auto cache = std::make_shared<ZanCache>();
    register_plugins(*context, cache);
    auto object = loadModel(*context);
    Result result = mapToResult(simulation, *context, object, cache, source_id, debug_tnc_path);
    // Watching starts only for a load without errors that yielded an assembly; both pointers are
    // dereferenced in the call, so the null test has to stay.
    if (result.errors().empty() && result.assembly()) {
        UnaddedAssemblyWarning::watch(*simulation, *result.assembly());
    }
    Internal::report_errors(result.errors());
    return result;
}

}  // namespace

namespace Internal {

void report_errors(const Korvo::Errors& errors) {
    ZanKorvoErrorFormatter formatter;
    for (const auto& error : errors) {
        // Written straight to stdout and not through the logger, so the log level does not silence
        // it.
        fmt::print(stdout, fmt::emphasis::bold | fmt::fg(fmt::rgb(255, 0, 0)), "{}\n", formatter.format(*error));
        if (auto note = Korvo::ErrorNote::of(error)) {
            fmt::print(stdout, "{}\n", note->format());
        }
    }
}

// Entries are taken from left to right and the first bad one throws, so a partial list is never
// returned. Duplicates are kept.
std::vector<std::string> resolve_bundle_paths(const std::string& bundle_paths) {
    std::vector<std::string> resolved;
    for (const auto& entry : Korvo::Internal::split(bundle_paths, Korvo::Internal::path_sep)) {
        if (entry.empty()) {
            throw std::runtime_error(fmt::format("The bundle path \"{}\" has an empty entry: it lists bundle "
                                                 "directories separated by \"{}\"",
                                                 bundle_paths, Korvo::Internal::path_sep));
        }
        // A relative entry counts from the current working directory.
        const auto absolute = std::filesystem::absolute(entry);
        // The status follows symbolic links, so a link whose target is gone counts as missing.
        if (!std::filesystem::exists(std::filesystem::status(absolute))) {
            // The message names the entry as written; the log, where it led.
            auto found = absolute.lexically_normal();
            // Climbs one folder at a time and stops at the root, where no relative part is left.
            // If only /data exists, /data/x/y goes to /data/x and then to /data.
            while (found.has_relative_path() && !std::filesystem::exists(std::filesystem::status(found))) {
                found = found.parent_path();
            }
            SPDLOG_ERROR("The bundle path entry \"{}\" is {}, which does not exist; the nearest folder above it "
                         "that does is {}",
                         entry, absolute.lexically_normal().generic_string(), found.generic_string());
            // The blank after the closing quote is part of the message the header states.
            throw std::runtime_error(fmt::format("No such file or directory \"{}\" ", entry));
        }
        // canonical fails on a path that does not exist, so it must come after the test above. It
        // resolves links and dots, and the generic form uses forward slashes.
        resolved.push_back(std::filesystem::canonical(absolute).generic_string());
    }
    return resolved;
}

}  // namespace Internal

Result load_korvo_file(zanSDK::Simulation* simulation, const std::string& korvo_file, const std::string& bundle_paths,
                       const std::string& modelname, const std::string& debug_tnc_path) {
    // The path as given doubles as the source id for the mapper's errors. The lambda may capture
    // by reference because load calls it before returning.
    return load(simulation, bundle_paths, korvo_file, debug_tnc_path, [&](Korvo::Core::Api::KorvoContext& context) {
        return Korvo::Core::Api::loadModelFromFile(std::filesystem::path(korvo_file), nulloptIfEmpty(modelname),
                                                   context);
    });
}

Result load_korvo_string(zanSDK::Simulation* simulation, const std::string& source, const std::string& bundle_paths,
                         const std::string& modelname, const std::string& debug_tnc_path) {
    // Text has no file to name, so "<unknown>" is handed to the mapper as the source id.
    return load(simulation, bundle_paths, "<unknown>", debug_tnc_path, [&](Korvo::Core::Api::KorvoContext& context) {
        return Korvo::Core::Api::loadModelFromString(source, nulloptIfEmpty(modelname), context);
    });
}

bool validate_korvofile(zanSDK::Simulation* simulation, const std::string& korvo_file,
                        const std::string& bundle_paths, const std::string& modelname,
                        const std::string& debug_tnc_path) {
    // This is a full load, so errors are printed and a bad bundle path throws instead of giving
    // false. The temporary Result gives up its assembly reference when the statement ends.
    return load_korvo_file(simulation, korvo_file, bundle_paths, modelname, debug_tnc_path).errors().empty();
}

std::pair<std::shared_ptr<Korvo::Core::Object>, Korvo::Errors> parse_and_evaluate_string(
    const std::string& bundle_paths, const std::string& source, const std::string& modelname) {
    SPDLOG_INFO("Loading model tree from string");
    auto context = makeContext(bundle_paths);
    // Unlike load, this leaves out ZanPlugin and makes neither cache nor mapper, so no simulation
    // is needed.
    register_external_plugins(*context);
    auto object = Korvo::Core::Api::loadModelFromString(source, nulloptIfEmpty(modelname), *context);
    return {object, context->getErrors()};
}

std::string parseWithPlugin(const std::shared_ptr<Korvo::Plugin>& plugin, const std::string& key) {
    if (!plugin) {
        throw std::invalid_argument("A file is parsed with a plugin, but none was given");
    }
    const std::string input = plugin->keyShouldBeSource() ? Korvo::Internal::fileGetContents(key) : key;
    const Korvo::Token path(Korvo::TokenType::StringLiteral, "\"" + key + "\"", 0, 0);
    auto importNode = Korvo::Import::create(path, {}, {});
    Korvo::ErrorReporter reporter;
    auto document = plugin->parse(input, importNode, reporter);
    if (!document) {
        throw std::runtime_error(fmt::format("The plugin cannot convert {}: {}", key, reasons(reporter)));
    }
    return Korvo::NodeToStringVisitor::printAndUnbind(document);
}

void register_bundles(Korvo::Core::Api::KorvoContext& korvo_ctx) {
    // Held by reference, so that the assignment below changes the context's own registries and not
    // a copy.
    Korvo::Core::EvaluatorContext& registries = *Korvo::Core::Api::getEvaluatorContext(korvo_ctx);
    // A fresh context, which every load makes, takes a copy of the standard
    // registries, made once, which shares their tables until the context
    // registers something of its own. A context that has registrations of
    // its own gets the standard ones over them.
    if (registries.factories.empty() && registries.staticMethods.empty() &&
        registries.binaryOperatorMethods.empty() && registries.unaryOperatorMethods.empty()) {
        // Assigning the whole object overwrites what the context held, hence the test that all
        // four tables are empty.
        registries = standardRegistries();
        return;
    }
    Korvo::Bundles::registerStandardBundles(registries);
}

void register_plugins(Korvo::Core::Api::KorvoContext& korvo_ctx, std::shared_ptr<ZanCache> cache) {
    register_external_plugins(korvo_ctx);
    // The move empties only this function's parameter; load passes a copy of its pointer and can
    // still hand the cache to the mapper.
    Korvo::Core::Api::registerPlugin(std::make_shared<ZanPlugin>(std::move(cache)), korvo_ctx);
}

void set_log_level(const std::string& log_level_name) {
    static const std::vector<std::string> names = {"trace", "debug", "info", "warn", "error", "critical", "off"};
    // The match is exact, so "INFO" is refused, and the level stays as it was when this throws.
    if (std::find(names.begin(), names.end(), log_level_name) == names.end()) {
        throw std::runtime_error(log_level_name + " is not a valid loglevel");
    }
    Korvo::Internal::setLogLevel(log_level_name);
}

}  // namespace KorvoZan
