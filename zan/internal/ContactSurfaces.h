#pragma once
// What the contact material of a pair of materials makes of a contact point
// (its contact material, ODE's surface, the friction rows' layout), found
// once per pair of materials in a step instead of once per pair of
// geometries: nothing that sets them runs while a step's contacts are made.
// A few pairs are kept; a scene that meets more finds the others again.

#include "internal/ContactFriction.h"
#include "internal/Ode.h"

#include <cstddef>
#include <vector>

namespace zan {
class ContactMaterial;
class Material;
} // namespace zan
namespace zanSDK {
class MaterialManager;
}

namespace zan::Internal {

class ContactSurfaces {
public:
    static constexpr std::size_t CAPACITY = 16;

    ContactSurfaces() { kept_.reserve(CAPACITY); }

    struct Surface {
        const Material* first;
        const Material* second;
        const ContactMaterial* material;
        dSurfaceParameters parameters;
        ContactFriction friction;
    };

    // The surface between the materials of two geometries (null for the
    // default material) at time step h, the same all through one step.
    const Surface& between(const zanSDK::MaterialManager& materials, const Material* first, const Material* second,
                           Real h);
    // Before the contacts of the next step.
    void clear() {
        kept_.clear();
        next_ = 0;
    }

private:
    std::vector<Surface> kept_;
    // The slot a pair not kept takes once all are used.
    std::size_t next_ = 0;
};

} // namespace zan::Internal
