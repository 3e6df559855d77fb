// Joint friction: a mate's friction objects onto the friction controllers
// of its joint. The row-wise deformation and damping are in
// JointRegularization.cpp.

#include <algorithm>
#include <cmath>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zan/CylindricalJoint.h"
#include "zan/FrictionController.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"

namespace KorvoZan {

// Turns one friction object into settings of one controller, for the hinge, prismatic and
// cylindrical mappers below. The kind is found by casts tried in order and the first match wins. A
// null friction fails each cast and so ends in the last branch, which switches the controller off.
void KorvoToZanMapper::mapConstraintFriction(
    zan::FrictionController& controller,
    const std::shared_ptr<Korvo::Physics::Interactions::Friction::DefaultFriction>& friction) {
    namespace Friction = Korvo::Physics::Interactions::Friction;
    controller.setEnable(true);
    // Dry friction sets the coefficient alone; the two limit kinds set the force range alone.
    if (auto dry = std::dynamic_pointer_cast<Friction::DefaultDryFriction>(friction)) {
        controller.setFrictionCoefficient(dry->coefficient());
    } else if (auto asymmetric = std::dynamic_pointer_cast<Friction::AsymmetricLimitFriction>(friction)) {
        const double negative = asymmetric->negative_limit();
        const double positive = asymmetric->positive_limit();
        // The range needs its lower end first, so the limits are sorted: a negative limit of 5 and
        // a positive one of -3 give -3 to 5.
        controller.setMinimumStaticFrictionForceRange(
            zan::RangeReal(std::min(negative, positive), std::max(negative, positive)));
    } else if (auto constant = std::dynamic_pointer_cast<Friction::ConstantLimitFriction>(friction)) {
        // The sign of the limit is dropped to keep the range in order: -4 and 4 both give -4 to 4.
        const double limit = std::abs(constant->limit());
        controller.setMinimumStaticFrictionForceRange(zan::RangeReal(-limit, limit));
    } else {
        // Undoes the enabling above, for no friction or a kind not handled here.
        controller.setEnable(false);
    }
}

void KorvoToZanMapper::mapHingeFriction(zan::Hinge& joint,
                                        const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge) {
    // Without a controller or a hinge nothing is changed, not even the enabled state.
    if (auto* controller = joint.getFrictionController(); controller && hinge) {
        mapConstraintFriction(*controller, hinge->friction());
    }
}

void KorvoToZanMapper::mapPrismaticFriction(zan::Prismatic& joint,
                                            const Korvo::Physics3D::Interactions::Prismatic& prismatic) {
    if (auto* controller = joint.getFrictionController()) {
        mapConstraintFriction(*controller, prismatic.friction());
    }
}

void KorvoToZanMapper::mapCylindricalFriction(
    zan::CylindricalJoint& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical) {
    // The joint's first degree of freedom takes the sliding friction, its second the turning one;
    // swapping them would exchange the two.
    auto* translational = joint.getFrictionController(zan::Constraint2DOF::FIRST);
    auto* rotational = joint.getFrictionController(zan::Constraint2DOF::SECOND);
    // All three are needed: if one controller is missing, the other is left untouched too.
    if (!translational || !rotational || !cylindrical) {
        return;
    }
    mapConstraintFriction(*translational, cylindrical->friction_translational());
    mapConstraintFriction(*rotational, cylindrical->friction_rotational());
}

}  // namespace KorvoZan
