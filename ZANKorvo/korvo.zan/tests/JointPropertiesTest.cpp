// Joint regularization per joint kind (which axis lands on which engine
// row), the compliance and relaxation-time rules, and joint friction.

#include <limits>

#include "korvo.zan/mapping/ElementaryConstraintDOF.h"
#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"

namespace {

using KorvoZanTest::MapperFixture;
namespace Interactions = Korvo::Physics3D::Interactions;
namespace Internal = KorvoZan::Internal;

// Every axis gets its own stiffness and a mechanical damping whose
// relaxation time tells the axis apart too.
struct Axis {
    const char* name;
    // Stiffness and damping are kept as text because they are pasted into the model source; the
    // expected numbers stand separately in the table of cases.
    const char* stiffness;
    const char* damping;
};
// The expected compliance is 1 / stiffness and the relaxation time is damping / stiffness. For
// along_normal that is 1 / 10 = 0.1 and 0.1 / 10 = 0.01, for around_main 1e-6 and 60000 / 1000000
// = 0.06. No two axes share either value, so a row that took its numbers from the wrong axis is
// caught.
const Axis kAxes[] = {{"along_normal", "10", "0.1"},        {"along_cross", "100", "2"},
                      {"along_main", "1000", "30"},         {"around_normal", "10000", "400"},
                      {"around_cross", "100000", "5000"},   {"around_main", "1000000", "60000"}};

struct RowCase {
    const char* name;
    const char* kind;  // the mate kind, which names its property families
    // Decides only which lines are written into the model text, and each name must match an entry
    // of kAxes. The order here need not be the order of the engine rows.
    std::vector<const char*> axes;
    std::vector<double> compliance;  // per engine row
    // Must be as long as the compliance list, because the test loops over that list's length and
    // indexes both.
    std::vector<double> relaxation;
};

// The kind's name selects both the engine joint and the function that regularizes it. A new kind
// needs a branch in each method: joint() falls back to a lock joint for a name it does not know,
// and regularize() then does nothing.
class Regularization : public MapperFixture, public ::testing::WithParamInterface<RowCase> {
protected:
    // The joints are built without bodies or frames, because only their row parameters are read
    // and nothing is stepped.
    zan::ref_ptr<zan::Constraint> joint() const {
        const std::string kind = GetParam().kind;
        if (kind == "Hinge") return new zan::Hinge(nullptr, nullptr);
        if (kind == "Prismatic") return new zan::Prismatic(nullptr, nullptr);
        if (kind == "Cylindrical") return new zan::CylindricalJoint(nullptr, nullptr);
        return new zan::LockJoint(nullptr, nullptr);
    }

    void regularize(zan::Constraint& joint) {
        const std::string kind = GetParam().kind;
        if (kind == "Hinge") Internal::setHingeRegularization(joint, get<Interactions::Hinge>("mate"));
        if (kind == "Prismatic") Internal::setPrismaticRegularization(joint, *get<Interactions::Prismatic>("mate"));
        if (kind == "Cylindrical")
            Internal::setCylindricalRegularization(joint, get<Interactions::Cylindrical>("mate"));
        if (kind == "Lock") Internal::setLockRegularization(joint, *get<Interactions::Lock>("mate"));
    }
};

TEST_P(Regularization, SetsEveryRowFromTheAxisOfItsName) {
    const RowCase& c = GetParam();
    const std::string kind = c.kind;
    // The kind is spliced into three type names, those of the interaction, its deformation and its
    // damping, so it has to be spelled as the model language spells it.
    std::string text = "Test is Physics3D.System:\n    mate is Physics3D.Interactions." + kind +
                       ":\n        deformation is Physics3D.Interactions.Deformation." + kind +
                       "ElasticityDeformation:\n";
    for (const char* axis : c.axes) {
        for (const auto& a : kAxes) {
            // An axis name with no match in kAxes adds no line and raises no error here; its row
            // would simply keep the engine's own value and differ from the expected one below.
            if (std::string(a.name) == axis) text += std::string("            ") + axis + ".stiffness: " + a.stiffness + "\n";
        }
    }
    text += "        damping is Physics3D.Interactions.Damping." + kind + "MechanicalDamping:\n";
    for (const char* axis : c.axes) {
        for (const auto& a : kAxes) {
            if (std::string(a.name) == axis) text += std::string("            ") + axis + ".damping: " + a.damping + "\n";
        }
    }
    load(text);
    zan::ref_ptr<zan::Constraint> engineJoint = joint();
    // Stops the test when the table and the engine joint disagree on the number of rows, before
    // the loop indexes rows that do not exist.
    ASSERT_EQ(engineJoint->getNumRows(), c.compliance.size());
    regularize(*engineJoint);
    for (std::size_t row = 0; row < c.compliance.size(); ++row) {
        EXPECT_DOUBLE_EQ(engineJoint->getCompliance(row), c.compliance[row]) << "row " << row;
        // The engine's damping of a row is a relaxation time, so the mechanical damping from the
        // model text must already have been divided by the stiffness.
        EXPECT_DOUBLE_EQ(engineJoint->getDamping(row), c.relaxation[row]) << "row " << row;
    }
}

// The expected lists show where each axis lands. Hinge and lock joints put the translations first,
// so row 0 is along_normal. Cylindrical and prismatic joints put the rotations first: their row 0
// expects 1e-4, the inverse of around_normal's 10000, and along_normal comes after the rotations,
// in row 2 of the cylindrical joint and row 3 of the prismatic one.
INSTANTIATE_TEST_SUITE_P(
    JointKinds, Regularization,
    ::testing::Values(
        RowCase{"Hinge", "Hinge", {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"},
                {1e-1, 1e-2, 1e-3, 1e-4, 1e-5}, {0.01, 0.02, 0.03, 0.04, 0.05}},
        RowCase{"Cylindrical", "Cylindrical", {"along_normal", "along_cross", "around_normal", "around_cross"},
                {1e-4, 1e-5, 1e-1, 1e-2}, {0.04, 0.05, 0.01, 0.02}},
        RowCase{"Prismatic", "Prismatic", {"along_normal", "along_cross", "around_main", "around_normal", "around_cross"},
                {1e-4, 1e-5, 1e-6, 1e-1, 1e-2}, {0.04, 0.05, 0.06, 0.01, 0.02}},
        RowCase{"Lock", "Lock",
                {"along_normal", "along_cross", "along_main", "around_normal", "around_cross", "around_main"},
                {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6}, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}}),
    [](const auto& info) { return std::string(info.param.name); });

// One hinge axis, along_main (joint row 2), with the given deformation and
// damping lines.
struct AxisRuleCase {
    const char* name;
    std::string axisLines;
    std::optional<double> compliance;  // none: the engine's own stays
    std::optional<double> relaxation;
    // True when the row's force range must be exactly zero, which leaves the axis free.
    bool carriesNoForce;
};

class AxisRules : public MapperFixture, public ::testing::WithParamInterface<AxisRuleCase> {};

TEST_P(AxisRules, GiveTheRowsComplianceAndRelaxationTime) {
    load(std::string("Test is Physics3D.System:\n"
                     "    mate is Physics3D.Interactions.Hinge:\n") +
         GetParam().axisLines);
    zan::ref_ptr<zan::Hinge> joint = new zan::Hinge(nullptr, nullptr);
    // Read before the mapping changes the joint, since these values are what a case without an
    // expected number is compared with.
    const double ownCompliance = joint->getCompliance(2);
    const double ownDamping = joint->getDamping(2);
    Internal::setHingeRegularization(*joint, get<Interactions::Hinge>("mate"));
    EXPECT_DOUBLE_EQ(joint->getCompliance(2), GetParam().compliance.value_or(ownCompliance));
    EXPECT_DOUBLE_EQ(joint->getDamping(2), GetParam().relaxation.value_or(ownDamping));
    // Checks both ways: a case that carries force fails if its range was set to zero, just as a
    // free axis fails if its range was not.
    EXPECT_EQ(joint->getForceRange(2) == zan::RangeReal(0, 0), GetParam().carriesNoForce);
    // The other rows keep what the engine gave them.
    EXPECT_EQ(joint->getCompliance(1), ownCompliance);
}

// These fragments are joined into model text, where indentation decides what belongs to what. Each
// is built from the ones above it, and objects in one source file are initialised from top to
// bottom, so the order of the definitions matters.
const std::string kDeformations = "        deformation is Physics3D.Interactions.Deformation.DefaultHingeDeformation:\n";
const std::string kDampings = "        damping is Physics3D.Interactions.Damping.DefaultHingeDamping:\n";
// Ends with an open member, so whatever is appended has to supply the stiffness line at the next
// level of indentation.
const std::string kElastic = kDeformations + "            along_main is Physics.Interactions.Deformation.ElasticDeformation:\n";
const std::string kRigid = kDeformations + "            along_main is Physics.Interactions.Deformation.RigidDeformation\n";
const std::string kStiff = kElastic + "                stiffness: 1e6\n";
// Also left open: the cases append the relaxation-time annotation as its content.
const std::string kAnnotated = kDampings + "            along_main is Physics.Interactions.Damping.DefaultDamping:\n";
const double kEpsilon = std::numeric_limits<double>::epsilon();

// Mechanical damping needs the stiffness: 5e4 / 1e6 = 0.05. An explicit relaxation time applies on
// a rigid axis and without any deformation, whereas the annotation counts only on the elastic
// axis, and only as a number, not as text. The tiny stiffness is 1e-310, whose inverse is too
// large for a double, so it is treated like zero: the axis carries no force and the compliance
// stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, AxisRules,
    ::testing::Values(
        AxisRuleCase{"ElasticGivesTheInverseStiffness", kStiff, 1e-6, std::nullopt, false},
        AxisRuleCase{"RigidGivesTheMachineEpsilon", kRigid, kEpsilon, std::nullopt, false},
        AxisRuleCase{"ZeroStiffnessCarriesNoForce", kElastic + "                stiffness: 0\n", std::nullopt,
                     std::nullopt, true},
        AxisRuleCase{"TinyStiffnessCarriesNoForce", kElastic + "                stiffness: 1e-300 / 1e10\n",
                     std::nullopt, std::nullopt, true},
        AxisRuleCase{"MechanicalDampingOverStiffness",
                     kStiff + kDampings +
                         "            along_main is Physics.Interactions.Damping.MechanicalDamping:\n"
                         "                damping: 5e4\n",
                     1e-6, 0.05, false},
        AxisRuleCase{"RelaxationTimeWhateverTheDeformation",
                     kRigid + kDampings +
                         "            along_main is Physics.Interactions.Damping.ConstraintRelaxationTimeDamping:\n"
                         "                time: 0.1\n",
                     kEpsilon, 0.1, false},
        AxisRuleCase{"RelaxationTimeWithoutDeformation",
                     kDampings +
                         "            along_main is Physics.Interactions.Damping.ConstraintRelaxationTimeDamping:\n"
                         "                time: 0.1\n",
                     std::nullopt, 0.1, false},
        AxisRuleCase{"AnnotatedDampingOverStiffness", kStiff + kAnnotated + "                .zan_relaxation_time: 0.2\n",
                     1e-6, 0.2, false},
        AxisRuleCase{"AnnotatedDampingOverARigidAxis", kRigid + kAnnotated + "                .zan_relaxation_time: 0.2\n",
                     kEpsilon, std::nullopt, false},
        AxisRuleCase{"AnnotationAsText", kStiff + kAnnotated + "                .zan_relaxation_time: \"0.2\"\n", 1e-6,
                     std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

class JointProperties : public MapperFixture {};

TEST_F(JointProperties, ARelaxationTimeAnnotationGivenTwiceCountsForNothing) {
    // Model text attaches one annotation of a name to an object; the second
    // is attached here.
    load("Test is Physics3D.System:\n    mate is Physics3D.Interactions.Hinge:\n" + kStiff + kAnnotated +
         "                .zan_relaxation_time: 0.2\n");
    auto hinge = get<Interactions::Hinge>("mate");
    auto damping = get<Korvo::Physics::Interactions::Damping::DefaultDamping>("mate.damping.along_main");
    auto deformation = hinge->deformation()->along_main();
    // Makes sure that the single annotation is found first; otherwise the empty result below could
    // have another cause.
    ASSERT_EQ(Internal::findRelaxationTime(damping, deformation), 0.2);
    // Appends the very annotation that is already there, so both hold 0.2. Even two equal values
    // are not accepted, and the lookup returns nothing.
    damping->appendToAnnotations(damping->findAnnotations("zan_relaxation_time").front());
    EXPECT_FALSE(Internal::findRelaxationTime(damping, deformation));
}

// The first elementary constraint has rows 0 to 2, so joint row 4 is row 4 - 3 = 1 of the second.
// Row 5 is one past the last and gives an empty result.
TEST(ElementaryConstraintDOF, JointRowsCountAcrossTheElementaryConstraints) {
    zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(nullptr, nullptr);  // rows 3 + 2
    auto row4 = KorvoZan::Internal::ElementaryConstraintDOF::find(*hinge, 4);
    ASSERT_TRUE(row4);
    EXPECT_EQ(row4->constraint.get(), hinge->getElementaryConstraint(1));
    EXPECT_EQ(row4->row, 1u);
    EXPECT_FALSE(KorvoZan::Internal::ElementaryConstraintDOF::find(*hinge, 5));
    // A row past the last changes nothing.
    auto deformation = std::make_shared<Korvo::Physics::Interactions::Deformation::RigidDeformation>();
    // A rigid deformation would set the machine epsilon as the compliance, so a write that landed
    // on a valid row would show up as a departure from the default in the loop below.
    KorvoZan::Internal::setCompliance(*hinge, 5, deformation);
    for (std::size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(hinge->getCompliance(row), zan::DynamicsSystem::DEFAULT_COMPLIANCE);
    }
}

struct FrictionCase {
    const char* name;
    const char* friction;  // the hinge's friction member, or "" for none
    bool enabled;
    double coefficient;
    // The limits of a friction that does not depend on the load; it stays at zero for the cone
    // frictions, which set the coefficient instead.
    zan::RangeReal minimumRange;
};

class JointFriction : public MapperFixture, public ::testing::WithParamInterface<FrictionCase> {};

TEST_P(JointFriction, SetsOrSwitchesOffTheFrictionController) {
    // The hinge's line ends without a colon because each friction text brings its own. With an
    // empty text the hinge has no members and keeps its default friction.
    load(std::string("Test is Physics3D.System:\n"
                     "    body is Physics3D.Bodies.RigidBody\n"
                     "    mate is Physics3D.Interactions.Hinge") +
         GetParam().friction + "\n");
    zan::ref_ptr<zan::Hinge> joint = new zan::Hinge(nullptr, nullptr);
    KorvoZan::KorvoToZanMapper::mapHingeFriction(*joint, get<Interactions::Hinge>("mate"));
    // The controller is read in the disabled cases too, so friction that is not mapped is expected
    // as a controller switched off, not as a missing one.
    zan::FrictionController* controller = joint->getFrictionController();
    EXPECT_EQ(controller->getEnable(), GetParam().enabled);
    EXPECT_EQ(controller->getFrictionCoefficient(), GetParam().coefficient);
    EXPECT_EQ(controller->getMinimumStaticFrictionForceRange(), GetParam().minimumRange);
}

// Cone frictions give a coefficient and a zero range, limit frictions a zero coefficient and a
// range. The limits are put in ascending order, so positive 2 and negative 5 become 2 to 5, and a
// constant limit counts by its size, so -3 becomes -3 to 3. Viscous friction leaves the controller
// off.
INSTANTIATE_TEST_SUITE_P(
    Table, JointFriction,
    ::testing::Values(
        FrictionCase{"DryCone", ":\n        friction is Physics.Interactions.Friction.DryConeFriction:\n"
                                "            coefficient: 0.3",
                     true, 0.3, {0, 0}},
        FrictionCase{"BodyOrientedCone",
                     ":\n        friction is Physics3D.Interactions.Friction.BodyOrientedDryConeFriction:\n"
                     "            coefficient: 0.4\n            reference_body: body",
                     true, 0.4, {0, 0}},
        FrictionCase{"AsymmetricLimits", ":\n        friction is Physics.Interactions.Friction.AsymmetricLimitFriction:\n"
                                         "            positive_limit: 10\n            negative_limit: -4",
                     true, 0, {-4, 10}},
        FrictionCase{"AsymmetricLimitsInTheWrongOrder",
                     ":\n        friction is Physics.Interactions.Friction.AsymmetricLimitFriction:\n"
                     "            positive_limit: 2\n            negative_limit: 5",
                     true, 0, {2, 5}},
        FrictionCase{"ConstantLimit", ":\n        friction is Physics.Interactions.Friction.ConstantLimitFriction:\n"
                                      "            limit: -3",
                     true, 0, {-3, 3}},
        FrictionCase{"ViscousIsNotMapped", ":\n        friction is Physics.Interactions.Friction.DefaultViscous", false, 0,
                     {0, 0}},
        FrictionCase{"TheDefaultFriction", "", false, 0, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two frictions are of different kinds, one setting a coefficient and the other a range, so a
// mapping that swapped the degrees of freedom would fail both checks at the end.
TEST_F(JointProperties, ACylindricalJointTakesEachFrictionOnItsOwnDegreeOfFreedom) {
    load("Test is Physics3D.System:\n"
         "    mate is Physics3D.Interactions.Cylindrical:\n"
         "        friction_translational is Physics.Interactions.Friction.DryBoxFriction:\n"
         "            coefficient: 0.1\n"
         "        friction_rotational is Physics.Interactions.Friction.ConstantLimitFriction:\n"
         "            limit: 2\n");
    zan::ref_ptr<zan::CylindricalJoint> joint = new zan::CylindricalJoint(nullptr, nullptr);
    KorvoZan::KorvoToZanMapper::mapCylindricalFriction(*joint, get<Interactions::Cylindrical>("mate"));
    // On this joint the first degree of freedom is the sliding and the second the turning.
    auto* translational = joint->getFrictionController(zan::Constraint2DOF::FIRST);
    auto* rotational = joint->getFrictionController(zan::Constraint2DOF::SECOND);
    EXPECT_TRUE(translational->getEnable() && rotational->getEnable());
    EXPECT_EQ(translational->getFrictionCoefficient(), 0.1);
    EXPECT_EQ(rotational->getMinimumStaticFrictionForceRange(), zan::RangeReal(-2, 2));
}

}  // namespace
