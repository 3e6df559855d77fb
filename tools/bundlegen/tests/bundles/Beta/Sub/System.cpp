// Natives and hooks of the generator's test bundle.

#include "bundles/Beta/Beta.h"

namespace Korvo::Beta::Sub {

long System::count() const { return child_ ? 1 + child_->count() : 1; }

std::vector<std::shared_ptr<Alpha::Parts::Deep::Part>> System::twice(
    std::vector<std::shared_ptr<Alpha::Parts::Deep::Part>> values) {
    auto out = values;
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

// Records how often it ran and whether the child was ready before it.
void System::onInit() {
    auto runs = getDynamic("inits");
    setDynamic("inits", Korvo::Core::Any(runs.isInt() ? runs.asInt() + 1 : 1L));
    setDynamic("child_first", Korvo::Core::Any(!child_ || child_->isInitialized()));
}

}  // namespace Korvo::Beta::Sub
