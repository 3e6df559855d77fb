#pragma once
// The engine classes of every row of JointKinds.def, for the code that
// reads the table: a new kind adds its two headers here.

#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"
#include "zan/SlackCylindricalJoint.h"
#include "zan/SlackHingeJoint.h"
#include "zan/SlackLockJoint.h"
#include "zan/SlackPrismaticJoint.h"

#include <type_traits>

#include "zan/Constraint1DOF.h"
#include "zan/Constraint2DOF.h"

namespace zan::JointKindChecks {

// The engine base of a joint of Dof free axes.
template <int Dof>
using DofBase = std::conditional_t<Dof == 1, Constraint1DOF, std::conditional_t<Dof == 2, Constraint2DOF, Constraint>>;

template <typename Joint, int Dof>
constexpr bool hasDof = std::is_base_of_v<DofBase<Dof>, Joint> &&
                        (Dof != 0 || (!std::is_base_of_v<Constraint1DOF, Joint> &&
                                      !std::is_base_of_v<Constraint2DOF, Joint>));

// A row whose engine classes do not fit its Dof, or whose slack joint is
// not the joint it loosens, does not compile.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    static_assert(hasDof<Joint, Dof>, #Joint " has not the degrees of freedom of its row");                         \
    static_assert(std::is_base_of_v<Joint, SlackJoint>, #SlackJoint " must derive from " #Joint);
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND

}  // namespace zan::JointKindChecks
