#pragma once
// Turns the touching geometry pairs of one simulation into ODE contact
// joints for one step, with the surface of the pair's contact material,
// its friction laid out per point (ContactFriction), its adhesion
// (ContactAdhesion), the overlap it started with left alone
// (ContactRestDepths) and a warning where it no longer holds its bodies
// apart (PenetrationWatch).

#include "internal/ContactAdhesion.h"
#include "internal/ContactJoints.h"
#include "internal/ContactRestDepths.h"
#include "internal/ContactSurfaces.h"
#include "internal/PenetrationWatch.h"
#include "internal/Ode.h"

namespace zan {
class ContactMaterial;
}

namespace zan::Internal {

class ContactGenerator {
public:
    // Contact points kept per pair of ODE geometries.
    static constexpr int MAX_CONTACTS = 8;

    explicit ContactGenerator(zanSDK::Simulation& simulation);
    ~ContactGenerator();
    ContactGenerator(const ContactGenerator&) = delete;
    ContactGenerator& operator=(const ContactGenerator&) = delete;

    void collide();
    void clear();
    // The contact joints of this step, from collide() to clear().
    const ContactJoints& joints() const { return joints_; }

    // ODE's contact surface for a contact material, the stiffness of the
    // pair (the material's own unless given) and time step h.
    static dSurfaceParameters surfaceOf(const ContactMaterial& material, Real h);
    static dSurfaceParameters surfaceOf(const ContactMaterial& material, Real youngsModulus, Real h);

private:
    static bool mayCollide(dSpaceID space);
    static void nearCallback(void* data, dGeomID a, dGeomID b);
    void touch(dGeomID a, dGeomID b);
    // movesA and movesB: a and b are dynamic bodies.
    bool mayTouch(dBodyID a, dBodyID b, bool movesA, bool movesB, const zanCollide::Geometry& ga,
                  const zanCollide::Geometry& gb) const;

    zanSDK::Simulation& simulation_;
    dJointGroupID contacts_;
    ContactJoints joints_;
    ContactAdhesion adhesion_;
    ContactRestDepths restDepths_;
    ContactSurfaces surfaces_;
    PenetrationWatch penetrations_;
    dContact buffer_[MAX_CONTACTS];
};

} // namespace zan::Internal
