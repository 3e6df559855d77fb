/*
 * Finds a pair's surface by linear search and works it out on a miss. The key is the ordered pair
 * alone, without h, so clear() must come before a step with another h.
 */
#include "internal/ContactSurfaces.h"

#include "internal/ContactGenerator.h"
#include "zanSDK/MaterialManager.h"

namespace zan::Internal {

const ContactSurfaces::Surface& ContactSurfaces::between(const zanSDK::MaterialManager& materials,
                                                         const Material* first, const Material* second, Real h) {
    for (const Surface& surface : kept_)
        if (surface.first == first && surface.second == second) return surface;
    const ContactMaterial* material = materials.getEffectiveContactMaterial(first, second);
    Surface found{first, second, material,
                  ContactGenerator::surfaceOf(*material, materials.getEffectiveYoungsModulus(first, second), h),
                  ContactFriction(*material)};
    if (kept_.size() < CAPACITY) {
        kept_.push_back(found);
        return kept_.back();
    }
    // Slots are overwritten in turn, so a reference returned earlier may come to describe another
    // pair.
    Surface& slot = kept_[next_];
    next_ = (next_ + 1) % CAPACITY;
    slot = found;
    return slot;
}

} // namespace zan::Internal
