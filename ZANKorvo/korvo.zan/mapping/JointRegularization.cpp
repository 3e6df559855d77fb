/*
 * Translates the deformation and damping of a mate's axes into compliance and damping on the rows
 * of engine constraints. The whole-mate functions pass the mate's two families to regularize,
 * which takes the axis name of each row, finds the constraint holding that row and hands both to
 * setComplianceBy and setRelaxationTimeBy. The single-row functions reach the same two helpers
 * with properties the caller already has. Both routes share one set of rules and differ in how
 * casts are answered: through a ClassAnswers for a whole mate, by dynamic_cast for a single row.
 */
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
#include "korvo.runtime/ClassAnswers.h"

namespace KorvoZan::Internal {

namespace {

namespace Deformations = Korvo::Physics::Interactions::Deformation;
namespace Dampings = Korvo::Physics::Interactions::Damping;

constexpr double kLargest = std::numeric_limits<double>::max();

// The casts a row's softness asks of its deformation and damping. A joint
// asks them of each of its rows, whose properties are of a few classes:
// given the mapping's answers, each class is judged once; alone, each cast
// is a dynamic_cast.
struct Casts {
    // Not owned, so the ClassAnswers must outlive this object. Null selects the dynamic_cast path.
    Korvo::Core::ClassAnswers* classes = nullptr;

    template <typename T, typename From>
    std::shared_ptr<T> as(const std::shared_ptr<From>& object) const {
        if (!classes) return std::dynamic_pointer_cast<T>(object);
        // The static cast is valid only because isA has just confirmed the class. The null test
        // comes first because isA takes a reference; a null object gives null, as
        // dynamic_pointer_cast does.
        return object && classes->isA<T>(*object) ? std::static_pointer_cast<T>(object) : nullptr;
    }
};

// The member of a family object on one axis, as a T; null when the family
// is absent or has no object of that class on the axis.
template <typename T>
std::shared_ptr<T> axis(const Casts& casts, const std::shared_ptr<Korvo::Core::Object>& family,
                        std::string_view name) {
    if (!family) {
        return nullptr;
    }
    Korvo::Core::Any value = family->getDynamic(std::string(name));
    // A member that holds no object ends as null, just like an absent family, so callers have a
    // single "nothing on this axis" case to handle.
    return value.isObject() ? casts.as<T>(value.asObject()) : nullptr;
}

void setComplianceBy(const Casts& casts, zan::ElementaryConstraint& constraint, unsigned int row,
                     const Deformation& deformation) {
    double compliance;
    if (casts.as<Deformations::RigidDeformation>(deformation)) {
        compliance = std::numeric_limits<double>::epsilon();
    } else if (auto elastic = casts.as<Deformations::ElasticDeformation>(deformation)) {
        // Stiffness 0 is caught before the division. A stiffness of 1e6 gives a compliance of
        // 1e-6, while 1e-310 overflows to infinity and is sorted out by the comparison with
        // kLargest below.
        compliance = elastic->stiffness() == 0.0 ? kLargest : 1.0 / elastic->stiffness();
    } else {
        // A null deformation ends here too, since both casts then give null; the row keeps
        // whatever compliance and force range it had.
        return;
    }
    if (row >= constraint.getNumRows()) {
        return;
    }
    // Keep the comparison in this direction: a NaN compliance fails it and so takes the no-force
    // branch, whereas a test for >= kLargest would let NaN through to setCompliance.
    if (compliance < kLargest) {
        constraint.setCompliance(compliance, row);
    } else {
        constraint.setForceRange(zan::RangeReal(0, 0), row);
    }
}

// The order of the cases matters. A relaxation-time damping needs no deformation, so it is tried
// before the elastic check that ends the search for rigid, missing or zero-stiffness deformations.
// Past that check the division is by a non-zero stiffness: damping 50 over stiffness 1000 gives
// 0.05 s.
std::optional<double> relaxationTimeBy(const Casts& casts, const Damping& damping, const Deformation& deformation) {
    if (auto relaxation = casts.as<Dampings::ConstraintRelaxationTimeDamping>(damping)) {
        return relaxation->time();
    }
    auto elastic = casts.as<Deformations::ElasticDeformation>(deformation);
    if (!elastic || elastic->stiffness() == 0.0) {
        return std::nullopt;
    }
    if (auto mechanical = casts.as<Dampings::MechanicalDamping>(damping)) {
        return mechanical->damping() / elastic->stiffness();
    }
    // A null damping fails the casts above and arrives here; it must leave before the dereference
    // below.
    if (!damping) {
        return std::nullopt;
    }
    return singleNumberAnnotation(*damping, "zan_relaxation_time");
}

void setRelaxationTimeBy(const Casts& casts, zan::ElementaryConstraint& constraint, unsigned int row,
                         const Damping& damping, const Deformation& deformation) {
    auto time = relaxationTimeBy(casts, damping, deformation);
    // This tests whether a time exists, not its value, so a time of 0 is still written. Without
    // one the row's damping stays as it was.
    if (time && row < constraint.getNumRows()) {
        constraint.setDamping(*time, row);
    }
}

// The index into rows is the joint-wide row number, and the entry is the axis name looked up in
// both families. With constraints of 3 and 2 rows, joint row 4 becomes row 1 of the second
// constraint.
void regularize(const Casts& casts, zan::Constraint& joint, const std::shared_ptr<Korvo::Core::Object>& deformations,
                const std::shared_ptr<Korvo::Core::Object>& dampings, const JointAxisRows& rows) {
    // Each row's deformation is looked up once, for its compliance and its
    // relaxation time; every compliance is set before any relaxation time.
    std::vector<Deformation> rowDeformations;
    rowDeformations.reserve(rows.size());
    for (unsigned int row = 0; row < rows.size(); ++row) {
        // Stored even when the joint has no such row, so that rowDeformations keeps the same
        // indices as rows for the second loop.
        rowDeformations.push_back(axis<Deformations::DefaultDeformation>(casts, deformations, rows[row]));
        if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
            setComplianceBy(casts, *dof->constraint, static_cast<unsigned int>(dof->row), rowDeformations.back());
        }
    }
    for (unsigned int row = 0; row < rows.size(); ++row) {
        if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
            setRelaxationTimeBy(casts, *dof->constraint, static_cast<unsigned int>(dof->row),
                                axis<Dampings::DefaultDamping>(casts, dampings, rows[row]), rowDeformations[row]);
        }
    }
}

}  // namespace

void setCompliance(zan::ElementaryConstraint& constraint, unsigned int row, const Deformation& deformation) {
    setComplianceBy(Casts{}, constraint, row, deformation);
}

// Translates the joint-wide row into a constraint and its own row; a row past the joint's last is
// silently ignored.
void setCompliance(zan::Constraint& joint, unsigned int row, const Deformation& deformation) {
    if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
        setCompliance(*dof->constraint, static_cast<unsigned int>(dof->row), deformation);
    }
}

std::optional<double> findRelaxationTime(const Damping& damping, const Deformation& deformation) {
    return relaxationTimeBy(Casts{}, damping, deformation);
}

void setRelaxationTime(zan::ElementaryConstraint& constraint, unsigned int row, const Damping& damping,
                       const Deformation& deformation) {
    setRelaxationTimeBy(Casts{}, constraint, row, damping, deformation);
}

void setRelaxationTime(zan::Constraint& joint, unsigned int row, const Damping& damping,
                       const Deformation& deformation) {
    if (auto dof = ElementaryConstraintDOF::find(joint, row)) {
        setRelaxationTime(*dof->constraint, static_cast<unsigned int>(dof->row), damping, deformation);
    }
}

// A null hinge leaves the joint untouched.
void setHingeRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                            const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge) {
    if (hinge) {
        regularize(Casts{&classes}, joint, hinge->deformation(), hinge->damping(), kHingeAxisRows);
    }
}

void setCylindricalRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                                  const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical) {
    if (cylindrical) {
        regularize(Casts{&classes}, joint, cylindrical->deformation(), cylindrical->damping(), kCylindricalAxisRows);
    }
}

// The mate comes by reference, so unlike the hinge and cylindrical versions there is no null case.
void setPrismaticRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                                const Korvo::Physics3D::Interactions::Prismatic& prismatic) {
    regularize(Casts{&classes}, joint, prismatic.deformation(), prismatic.damping(), kPrismaticAxisRows);
}

void setLockRegularization(Korvo::Core::ClassAnswers& classes, zan::Constraint& joint,
                           const Korvo::Physics3D::Interactions::Lock& lock) {
    regularize(Casts{&classes}, joint, lock.deformation(), lock.damping(), kLockAxisRows);
}

// The answers live for this one call: the rows of this joint share them, but nothing carries over
// to the next joint.
void setHingeRegularization(zan::Constraint& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge) {
    Korvo::Core::ClassAnswers classes;
    setHingeRegularization(classes, joint, hinge);
}

void setCylindricalRegularization(zan::Constraint& joint,
                                  const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical) {
    Korvo::Core::ClassAnswers classes;
    setCylindricalRegularization(classes, joint, cylindrical);
}

void setPrismaticRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Prismatic& prismatic) {
    Korvo::Core::ClassAnswers classes;
    setPrismaticRegularization(classes, joint, prismatic);
}

void setLockRegularization(zan::Constraint& joint, const Korvo::Physics3D::Interactions::Lock& lock) {
    Korvo::Core::ClassAnswers classes;
    setLockRegularization(classes, joint, lock);
}

}  // namespace KorvoZan::Internal
