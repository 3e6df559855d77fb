// Natives of the generator's test bundle.

#include "bundles/Alpha/Alpha.h"

namespace Korvo::Alpha {

std::shared_ptr<Thing> Thing::make(std::string label, long count, bool flag) {
    auto thing = std::make_shared<Thing>();
    thing->label_ = std::move(label);
    thing->count_ = count;
    thing->flag_ = flag;
    return thing;
}

std::string Thing::describe(std::string prefix, std::vector<bool> marks) const {
    return prefix + label_ + ":" + std::to_string(marks.size());
}

}  // namespace Korvo::Alpha
