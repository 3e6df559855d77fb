/*
 * Builds the bundle table once, on the first call, by expanding the macro list into one row per
 * bundle; registration then walks the rows front to back, so list order is registration order.
 */
#include "bundles/StandardBundles.h"

#include "bundles/StandardBundleList.h"

namespace Korvo::Bundles {

const std::vector<StandardBundle>& standardBundles() {
#define KORVO_STANDARD_BUNDLE(Name) \
    {#Name, &Name##_register_factories, &Name##_registration_order, &Name##_generated_classes},
    static const std::vector<StandardBundle> bundles{KORVO_STANDARD_BUNDLES(KORVO_STANDARD_BUNDLE)};
#undef KORVO_STANDARD_BUNDLE
    return bundles;
}

void registerStandardBundles(Core::EvaluatorContext& registries) {
    for (const auto& bundle : standardBundles()) {
        bundle.registerFactories(&registries);
    }
}

}  // namespace Korvo::Bundles
