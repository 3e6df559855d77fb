#pragma once
// The friction rows of the contact points between two geometries, as ODE
// takes them: the first friction direction, a coefficient per direction
// and, at an impact, the tangential velocity the point is left with.
//
// A box, a scaled box or no friction model is the pyramid: each of two
// directions (ODE's own, or the oriented model's primary one in the contact
// plane) is bounded by its coefficient times the normal force. A cone model
// bounds the friction force itself: a point that slips gets one row along
// the force of the cone (an ellipse with two coefficients), bounded by the
// cone's coefficient in that direction, and no second row, so the force is
// at most the coefficient times the normal force in every direction; a
// point at rest keeps the pyramid. At an impact (an approach faster than
// IMPACT_SPEED) the rows aim at the tangential velocity times the
// tangential restitution, per direction, instead of at rest.

#include "internal/Ode.h"
#include "zan/Math.h"
#include "zan/Vec3.h"

namespace zan {
class ContactMaterial;
}

namespace zan::Internal {

class ContactFriction {
public:
    // The approach speed from which a contact bounces, along its normal by
    // the restitution and along its plane by the tangential restitution.
    static constexpr Real IMPACT_SPEED = 0.01;
    // The slip speed below which a cone contact point counts as at rest.
    static constexpr Real SLIP_SPEED = 1e-3;

    explicit ContactFriction(const ContactMaterial& material);

    // True when ODE's own friction rows serve every point as they are.
    bool isPlain() const { return plain_; }
    // Lays out the friction rows of one contact point between the bodies
    // of geometries 1 and 2 (null for a static geometry).
    void apply(dContact& contact, dBodyID body1, dBodyID body2) const {
        if (!plain_) layOut(contact, body1, body2);
    }

private:
    void layOut(dContact& contact, dBodyID body1, dBodyID body2) const;
    // The two friction directions in the contact plane of `normal`.
    void axesOf(const Vec3& normal, Vec3& first, Vec3& second) const;
    static void setRows(dContact& contact, const Vec3& first, Real mu1, Real mu2, const Vec3& target);

    bool cone_ = false;
    bool oriented_ = false;
    bool restitution_ = false;
    bool plain_ = true;
    Vec3 primary_;
    Real mu_[2] = {0, 0};
    Real tangentialRestitution_[2] = {0, 0};
};

} // namespace zan::Internal
