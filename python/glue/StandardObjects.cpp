/*
 * Gathers the factories of the standard bundles into one table on the first request, then makes
 * each object by a lookup under its "::" key.
 */
#include "StandardObjects.h"

#include <stdexcept>
#include <unordered_map>

#include "bundles/StandardBundles.h"

namespace KorvoGlue {

namespace {
using Factories = std::unordered_map<std::string, Korvo::Core::EvaluatorContext::Factory>;

Factories standardFactories() {
    Factories factories;
    for (const auto& bundle : Korvo::Bundles::standardBundles()) {
        for (const auto& info : bundle.generatedClasses()) {
            // emplace keeps the first factory when a key comes twice.
            factories.emplace(info.key, info.factory);
        }
    }
    return factories;
}
}  // namespace

std::shared_ptr<Korvo::Core::Object> StandardObjects::create(const std::string& typeKey) {
    static const Factories factories = standardFactories();
    std::string key = typeKey;
    // The search resumes behind the inserted "::": in "Physics.Signals" the dot at 7 becomes two
    // colons and the search goes on at 9.
    for (std::size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', dot + 2)) {
        key.replace(dot, 1, "::");
    }
    const auto factory = factories.find(key);
    if (factory == factories.end()) {
        throw std::runtime_error("No standard model type " + typeKey);
    }
    return factory->second();
}

}  // namespace KorvoGlue
