#include "korvo.zan/mapping/JointRegularization.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/JointAxisRows.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/ElementaryConstraintDOF.h"

namespace KorvoZan::Internal {

namespace {

namespace Deformations = Korvo::Physics::Interactions::Deformation;
namespace Dampings = Korvo::Physics::Interactions::Damping;

constexpr double kLargest = std::numeric_limits<double>::max();

// The member of a family object on one axis, as a T; null when the family
// is absent or has no object of that class on the axis.
template <typename T>
std::shared_ptr<T> axis(const std::shared_ptr<Korvo::Core::Object>& family, std::string_view name) {
    if (!family) {
        return nullptr;
    }
    Korvo::Core::Any value = family->getDynamic(std::string(name));
    return value.isObject() ? std::dynamic_pointer_cast<T>(value.asObject()) : nullptr;
}

void regularize(zan::Constraint& joint, const std::shared_ptr<Korvo::Core::Object>& deformations,
                const std::shared_ptr<Korvo::Core::Object>& dampings, const JointAxisRows& rows) {
    // Each row's deformation is looked up once, for its compliance and its
    // relaxation time; every compliance is set before any relaxation time.
    std::vector<Deformation> rowDeformations;
    rowDeformations.reserve(rows.size());
    for (unsigned int row = 0; row < rows.size(); ++row) {
        rowDeformations.push_back(axis<Deformations::DefaultDeformation>(deformations, rows[row]));
        setCompliance(joint, row, rowDeformations.back());
    }
    for (unsigned int row = 0; row < rows.size(); ++row) {
        setRelaxationTime(joint, row, axis<Dampings::DefaultDamping>(dampings, rows[row]), rowDeformations[row]);
    }
}

}  // namespace

void setCompliance(zan::ElementaryConstraint& constraint, unsigned int row, const Deformation& deformation) {
    double compliance;
    if (std::dynamic_pointer_cast<Deformations::RigidDeformation>(deformation)) {
        compliance = std::numeric_limits<double>::epsilon();
    } else if (auto elastic = std::dynamic_pointer_cast<Deformations::ElasticDeformation>(deformation)) {
        compliance = elastic->stiffness() == 0.0 ? kLargest : 1.0 / elastic->stiffness();
    } else {
        return;
    }
    if (row >= constraint.getNumRows()) {
        return;
    }
    if (compliance < kLargest) {
        constraint.setCompliance(compliance, row);
    } else {
        constraint.setForceRange(zan::RangeReal(0, 0), row);
    }
}

void setCompliance(zan::Constraint& joint, unsigned int row, const Deformation& deformation) {
    if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
        setCompliance(*dof->constraint, static_cast<unsigned int>(dof->row), deformation);
    }
}

std::optional<double> findRelaxationTime(const Damping& damping, const Deformation& deformation) {
    if (auto relaxation = std::dynamic_pointer_cast<Dampings::ConstraintRelaxationTimeDamping>(damping)) {
        return relaxation->time();
    }
    auto elastic = std::dynamic_pointer_cast<Deformations::ElasticDeformation>(deformation);
    if (!elastic || elastic->stiffness() == 0.0) {
        return std::nullopt;
    }
    if (auto mechanical = std::dynamic_pointer_cast<Dampings::MechanicalDamping>(damping)) {
        return mechanical->damping() / elastic->stiffness();
    }
    if (!damping) {
        return std::nullopt;
    }
    return singleNumberAnnotation(*damping, "zan_relaxation_time");
}

void setRelaxationTime(zan::ElementaryConstraint& constraint, unsigned int row, const Damping& damping,
                       const Deformation& deformation) {
    auto time = findRelaxationTime(damping, deformation);
    if (time && row < constraint.getNumRows()) {
        constraint.setDamping(*time, row);
    }
}

void setRelaxationTime(zan::Constraint& joint, unsigned int row, const Damping& damping,
                       const Deformation& deformation) {
    if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
        setRelaxationTime(*dof->constraint, static_cast<unsigned int>(dof->row), damping, deformation);
    }
}

void setHingeRegularization(zan::Constraint& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge) {
    if (hinge) {
        regularize(joint, hinge->deformation(), hinge->damping(), kHingeAxisRows);
    }
}

void setCylindricalRegularization(zan::Constraint& joint,
                                  const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical) {
    if (cylindrical) {
        regularize(joint, cylindrical->deformation(), cylindrical->damping(), kCylindricalAxisRows);
    }
}

void setPrismaticRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Prismatic& prismatic) {
    regularize(joint, prismatic.deformation(), prismatic.damping(), kPrismaticAxisRows);
}

void setLockRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Lock& lock) {
    regularize(joint, lock.deformation(), lock.damping(), kLockAxisRows);
}

}  // namespace KorvoZan::Internal
