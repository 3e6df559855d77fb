// Natives of the generator's test bundle.

#include "bundles/Alpha/Alpha.h"

namespace Korvo::Alpha {

std::string Thing::describe(std::string prefix, std::vector<bool> marks) const {
    return prefix + label_ + ":" + std::to_string(marks.size());
}

}  // namespace Korvo::Alpha
