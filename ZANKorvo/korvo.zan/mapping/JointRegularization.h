#pragma once
// The softness of joint rows: a row's compliance is the inverse of its
// deformation's stiffness and its damping a relaxation time in seconds,
// derived from a damping and a deformation. Rows are given either within
// one elementary constraint or counted across a whole joint. The four
// regularizations set every row of a mate's joint from the axes of its
// deformation and damping families (the rows of JointAxisRows.h),
// compliance first, then damping.

#include <memory>
#include <optional>

#include "zan/Constraint.h"
#include "zan/ElementaryConstraint.h"

namespace Korvo::Core {
class ClassAnswers;
}
namespace Korvo::Physics::Interactions::Deformation {
class DefaultDeformation;
}
namespace Korvo::Physics::Interactions::Damping {
class DefaultDamping;
}
namespace Korvo::Physics3D::Interactions {
class Cylindrical;
class Hinge;
class Lock;
class Prismatic;
}  // namespace Korvo::Physics3D::Interactions

namespace KorvoZan::Internal {

using Deformation = std::shared_ptr<Korvo::Physics::Interactions::Deformation::DefaultDeformation>;
using Damping = std::shared_ptr<Korvo::Physics::Interactions::Damping::DefaultDamping>;

// Rigid: the machine epsilon. Elastic: 1 / stiffness, except that a row
// whose compliance would not be finite (stiffness 0, too small or NaN)
// carries no force instead. Any other deformation leaves the row alone.
void setCompliance(zan::ElementaryConstraint& constraint, unsigned int row, const Deformation& deformation);
void setCompliance(zan::Constraint& joint, unsigned int row, const Deformation& deformation);

// A relaxation-time damping gives its time; a mechanical damping over an
// elastic deformation of non-zero stiffness gives damping / stiffness; any
// other damping over such a deformation gives its one numeric
// "zan_relaxation_time" annotation. Otherwise there is none.
std::optional<double> findRelaxationTime(const Damping& damping, const Deformation& deformation);
void setRelaxationTime(zan::ElementaryConstraint& constraint, unsigned int row, const Damping& damping,
                       const Deformation& deformation);
void setRelaxationTime(zan::Constraint& joint, unsigned int row, const Damping& damping,
                       const Deformation& deformation);

void setHingeRegularization(zan::Constraint& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge);
void setCylindricalRegularization(zan::Constraint& joint,
                                  const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical);
void setPrismaticRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Prismatic& prismatic);
void setLockRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Lock& lock);
// The same, the casts the rows ask answered by `classes`, the mapping's
// own, so that each class of deformation and damping is judged once.
void setHingeRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                            const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge);
void setCylindricalRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                                  const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical);
void setPrismaticRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                                const Korvo::Physics3D::Interactions::Prismatic& prismatic);
void setLockRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                           const Korvo::Physics3D::Interactions::Lock& lock);

}  // namespace KorvoZan::Internal
