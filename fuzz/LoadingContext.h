#pragma once
// Loading contexts as the engine loading API makes them (load_korvo_file):
// along the standard bundles (bundles/, as KORVO_FUZZ_BUNDLE_PATH names
// it), with their registrations and the import plugins (URDF, and the
// engine's scenes with a shape cache). The bundle cache keeps the bundles
// read, parsed and analysed from the first load on, so that a fuzzed load
// costs only its own text and what it imports. Targets that map what they
// load call the loading API itself (mappedText), which also hands the
// mapping the shape cache that the scene imports filled.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/Result.h"
#include "korvo.zan/ZanCache.h"
#include "zanSDK/Simulation.h"

namespace KorvoFuzz {

inline std::unique_ptr<Korvo::Core::Api::KorvoContext> loadingContext() {
    auto ctx = std::make_unique<Korvo::Core::Api::KorvoContext>(std::vector<std::string>{KORVO_FUZZ_BUNDLE_PATH});
    KorvoZan::register_bundles(*ctx);
    KorvoZan::register_plugins(*ctx, std::make_shared<KorvoZan::ZanCache>());
    return ctx;
}

// The text's last model loaded. An import path that the file system
// refuses to look at is an error of the load, like any other.
inline std::shared_ptr<Korvo::Core::Object> loadText(const std::string& text, Korvo::Core::Api::KorvoContext& ctx) {
    return Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
}

// What the loading API loaded and mapped onto the simulation, the assembly
// added. An import path the file system refuses is an error of the load;
// the API prints the errors.
template <typename Load>
std::optional<KorvoZan::Result> mapped(zanSDK::Simulation& simulation, Load load) {
    KorvoZan::Result result = load();
    simulation.add(result.assembly());
    return result;
}

// The text, along the standard bundles.
inline std::optional<KorvoZan::Result> mappedText(const std::string& text, zanSDK::Simulation& simulation) {
    return mapped(simulation, [&] { return KorvoZan::load_korvo_string(&simulation, text, KORVO_FUZZ_BUNDLE_PATH); });
}

// The model file, along the standard bundles and then the folder of bundles.
inline std::optional<KorvoZan::Result> mappedFile(const std::string& file, const std::string& bundles,
                                                  zanSDK::Simulation& simulation) {
    return mapped(simulation, [&] {
        return KorvoZan::load_korvo_file(&simulation, file, std::string(KORVO_FUZZ_BUNDLE_PATH) + ":" + bundles);
    });
}

}  // namespace KorvoFuzz
