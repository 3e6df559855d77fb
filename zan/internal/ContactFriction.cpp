/*
 * Turns a contact material's friction into the friction rows of single ODE contacts. The
 * constructor copies what it needs from the material, so later changes to the material do not
 * reach an existing object. For each point, layOut() picks two axes in the contact plane, works
 * out slip and target velocity where a cone or tangential restitution needs them, and hands the
 * outcome to setRows(). The rows go into the contact's surface, which must already hold the
 * material's other parameters and is read when the joint is created.
 */
#include "internal/ContactFriction.h"

#include "zan/ContactMaterial.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/OrientedFriction.h"

#include <cmath>

namespace zan::Internal {

namespace {

Vec3 velocityAt(dBodyID body, const dReal* point) {
    if (!body) return Vec3();
    dVector3 v;
    dBodyGetPointVel(body, point[0], point[1], point[2], v);
    return toVec3(v);
}

} // namespace

// Without a friction model both casts give null, which leaves the pyramid.
ContactFriction::ContactFriction(const ContactMaterial& material) {
    const FrictionModel* model = material.getFrictionModel();
    const auto* oriented = dynamic_cast<const OrientedFriction*>(model);
    oriented_ = oriented != nullptr;
    if (oriented) primary_ = oriented->getWorldPrimaryDirection();
    mu_[0] = material.getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION);
    mu_[1] = material.getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION);
    // An unbounded direction has no cone; ODE's rows hold it.
    cone_ = dynamic_cast<const IterativeProjectedConeFriction*>(model) && isFinite(mu_[0]) && isFinite(mu_[1]);
    tangentialRestitution_[0] = material.getTangentialRestitution(ContactMaterial::PRIMARY_DIRECTION);
    tangentialRestitution_[1] = material.getTangentialRestitution(ContactMaterial::SECONDARY_DIRECTION);
    restitution_ = tangentialRestitution_[0] != 0 || tangentialRestitution_[1] != 0;
    plain_ = !cone_ && !oriented_ && !restitution_;
}

// The primary direction is projected into the contact plane. With primary (1,0,0) and normal
// (0,0,1) the axes are (1,0,0) and (0,1,0). A primary along the normal leaves nothing to
// normalize, so ODE's directions serve instead.
void ContactFriction::axesOf(const Vec3& normal, Vec3& first, Vec3& second) const {
    if (oriented_) {
        first = primary_ - normal * (primary_ * normal);
        if (first.normalize() > 1e-9) {
            second = normal ^ first;
            return;
        }
    }
    // ODE's own directions, where it takes none.
    dVector3 n = {normal[0], normal[1], normal[2], 0};
    dVector3 p;
    dVector3 q;
    dPlaneSpace(n, p, q);
    first = toVec3(p);
    second = toVec3(q);
}

void ContactFriction::setRows(dContact& contact, const Vec3& first, Real mu1, Real mu2, const Vec3& target) {
    dSurfaceParameters& s = contact.surface;
    // ODE ignores fdir1 and mu2 unless these flags are set; the flags already in the mode are
    // kept.
    s.mode |= dContactFDir1 | dContactMu2;
    toOde(first, contact.fdir1);
    s.mu = mu1;
    s.mu2 = mu2;
    if (target.length2() > 0) {
        // ODE's second direction is the normal cross the first.
        const Vec3 second = toVec3(contact.geom.normal) ^ first;
        s.mode |= dContactMotion1 | dContactMotion2;
        s.motion1 = target * first;
        s.motion2 = target * second;
    }
}

void ContactFriction::layOut(dContact& contact, dBodyID body1, dBodyID body2) const {
    const Vec3 normal = toVec3(contact.geom.normal);
    Vec3 first;
    Vec3 second;
    axesOf(normal, first, second);
    Vec3 slip;
    Vec3 target;
    if (cone_ || restitution_) {
        const Vec3 relative = velocityAt(body1, contact.geom.pos) - velocityAt(body2, contact.geom.pos);
        // The normal points from the second body to the first, so a negative relative velocity
        // along it means approach.
        const Real approach = -(relative * normal);
        slip = relative - normal * (relative * normal);
        if (restitution_ && approach > IMPACT_SPEED)
            target = first * (tangentialRestitution_[0] * (slip * first)) +
                     second * (tangentialRestitution_[1] * (slip * second));
        // The cone then works against what separates the slip from its target: slip 2 with
        // restitution 0.5 has target 1 and leaves 1 to remove.
        slip = slip - target;
    }
    if (cone_ && slip.length() > SLIP_SPEED) {
        // The force of the cone against the slip, (mu1^2 s1, mu2^2 s2) in
        // the friction axes, bounded by the cone's reach in its direction.
        const Real s1 = slip * first;
        const Real s2 = slip * second;
        const Vec3 force = first * (mu_[0] * mu_[0] * s1) + second * (mu_[1] * mu_[1] * s2);
        // Dividing the force's length by this gives the cone's coefficient along the force.
        // Coefficients 1 and 0.5 with slip (3, 8) give force (3, 2), length 3.61, and weight 5,
        // hence 0.72, between the two coefficients.
        const Real weighted = std::hypot(mu_[0] * s1, mu_[1] * s2);
        Vec3 along = force;
        const Real size = along.normalize();
        // With both coefficients zero the force has no direction and the quotient would be 0/0, so
        // the first axis is used with coefficient 0.
        setRows(contact, size > 0 ? along : first, size > 0 ? size / weighted : 0, 0, target);
        return;
    }
    // Also taken by a cone point nearly at rest, whose slip is too small to give a reliable
    // direction.
    setRows(contact, first, mu_[0], mu_[1], target);
}

} // namespace zan::Internal
