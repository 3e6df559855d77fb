// The scene export's joints: connectors on each side, the joint member of
// the root with its charges, the solve type, the enabled controllers as
// motors, springs and ranges, and the rows' softness.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockController.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::namedAssembly;
using KorvoZanTest::namedBody;

// Two bodies a and b; joints are made between them at precision 1, with
// every row and controller at compliance 0.5 and damping 0.25.
class JointExport : public testing::Test {
protected:
    // The members below have their initializers run before this body, so the assembly and both
    // bodies exist here. The order of the two calls decides that "a" is written ahead of "b".
    JointExport() {
        assembly->add(a.get());
        assembly->add(b.get());
    }

    // Gives the joint its name and softness and hands it to the assembly. The assembly's reference
    // keeps the joint alive, so the raw pointer returned stays usable for the whole test.
    // Compliance 0.5 appears in the text as its inverse, stiffness 2, and damping 0.25 as 0.5,
    // which is 0.25 times that stiffness.
    template <typename Joint>
    Joint* add(Joint* joint, const std::string& name) {
        joint->setName(name);
        joint->setCompliance(0.5);
        joint->setDamping(0.25);
        assembly->add(joint);
        return joint;
    }

    // Switches a controller on with the same softness as the joint's rows. The force range is
    // lopsided, -3 to 4, so that swapped ends or a lost sign would show in min_effort and
    // max_effort. The type is kept, which lets a test chain the setter that belongs to the
    // controller.
    template <typename Controller>
    static Controller* enabled(Controller* controller) {
        controller->setEnable(true);
        controller->setCompliance(0.5);
        controller->setDamping(0.25);
        controller->setForceRange(-3, 4);
        return controller;
    }

    // The exported text, which must evaluate too.
    std::string text() {
        // Each call uses a new mapper without a simulation, so the text holds only the bodies, the
        // joints and the root.
        ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
        const std::string exported = mapper.assemblyToKorvo(assembly);
        KorvoZanTest::expectEvaluates(exported);
        return exported;
    }

    // The UUIDs 1, 2 and 3 are distinct because the export finds names by UUID, and two bodies
    // with the same one make it throw.
    zanSDK::AssemblyRef assembly = namedAssembly("rig");
    zan::RigidBodyRef a = namedBody("a", 2);
    zan::RigidBodyRef b = namedBody("b", 3);
};

// The expected text of a connector. The default axes are those of an unrotated frame: the main
// axis along z and the normal along x.
std::string connector(const std::string& indent, const std::string& name, const std::string& position,
                      const std::string& main_axis = "0.0 0.0 1.0", const std::string& normal = "1.0 0.0 0.0") {
    std::string text = indent + name + " is Physics3D.Charges.MateConnector:\n";
    // Splits a string such as "1.0 2.0 3.0" at its spaces and writes the three parts as they
    // stand. They are never turned into numbers, so the comparison does not depend on how this
    // test would format them.
    auto vector = [&](const std::string& member, const std::string& values) {
        std::string x, y, z;
        std::istringstream(values) >> x >> y >> z;
        text += indent + "    " + member + ".x: " + x + "\n" + indent + "    " + member + ".y: " + y + "\n" + indent +
                "    " + member + ".z: " + z + "\n";
    };
    vector("position", position);
    vector("main_axis", main_axis);
    vector("normal", normal);
    return text;
}

// The damping and deformation members of a joint model, every row at
// damping 0.5 and stiffness 2.
std::string rows(const std::string& damping_type, const std::string& deformation_type,
                 std::initializer_list<const char*> axes) {
    // The axes are written in the order given, first all dampings and then all stiffnesses. An
    // axis that is left out of the list is one along or about which the joint moves freely, and a
    // block with an extra or missing row does not match.
    std::string text = "    damping becomes Physics3D.Interactions.Damping." + damping_type + ":\n";
    for (const char* axis : axes) {
        text += std::string("        ") + axis + ".damping: 0.5\n";
    }
    text += "\n    deformation becomes Physics3D.Interactions.Deformation." + deformation_type + ":\n";
    for (const char* axis : axes) {
        text += std::string("        ") + axis + ".stiffness: 2.0\n";
    }
    return text + "\n";
}

// The first body's frame is moved and the second's is turned, so the two connectors differ and
// each can be told apart though both are called h1_mc.
TEST_F(JointExport, AHingeWritesAConnectorOnEachBodyAndItsMemberInTheRoot) {
    add(new zan::Hinge(a.get(), new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(1, 2, 3))), b.get(),
                       new zan::Frame(zan::AffineMatrix4x4::rotate(zan::Quat(M_PI / 2, zan::Vec3(0, 0, 1))))),
        "h1");
    const std::string exported = text();
    // The search text starts at the end of the inertia and ends at the header of "b", which ties
    // this connector to body "a" and shows that it is the last member there.
    EXPECT_NE(exported.find("    inertia.mass: 2.0\n" + connector("    ", "h1_mc", "1.0 2.0 3.0") + "\n\nb is"),
              std::string::npos)
        << exported;
    // A quarter turn about z takes the normal (the x axis) onto y.
    EXPECT_NE(exported.find("    inertia.mass: 2.0\n" + connector("    ", "h1_mc", "0.0 0.0 0.0", "0.0 0.0 1.0", "0.0 1.0 0.0")),
              std::string::npos)
        << exported;
    // A hinge turns freely about its main axis, so around_main has no row and five remain.
    EXPECT_NE(exported.find("h1 is Physics3D.Interactions.Hinge:\n" +
                            rows("HingeMechanicalDamping", "HingeElasticityDeformation",
                                 {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"})),
              std::string::npos)
        << exported;
    // The charges name the second body's connector first and then the first body's. The joint
    // member stands after the bodies, so what it refers to is already there.
    EXPECT_NE(exported.find("    a is a\n    b is b\n    h1 is h1:\n        charges: [b.h1_mc, a.h1_mc]\n\n\n"),
              std::string::npos)
        << exported;
}

// With no second body, the connector goes into the root model itself, after the bodies, and the
// joint reaches it through "this". It keeps the first place among the charges, as the second
// body's connector does in the test above.
TEST_F(JointExport, AJointToTheWorldHasItsSecondConnectorInTheRoot) {
    add(new zan::Hinge(a.get(), new zan::Frame(), nullptr, new zan::Frame()), "h1");
    const std::string exported = text();
    EXPECT_NE(exported.find("    b is b\n" + connector("    ", "h1_mc", "0.0 0.0 0.0") +
                            "\n    h1 is h1:\n        charges: [this.h1_mc, a.h1_mc]\n"),
              std::string::npos)
        << exported;
}

// Covers the three controllers of a hinge together: the motor, the lock that becomes a spring, and
// the range.
TEST_F(JointExport, EnabledControllersBecomeMotorsSpringsAndRangesOnTheJointsCharges) {
    zan::Hinge* hinge = add(new zan::Hinge(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "h1");
    enabled(hinge->getMotor1D())->setSpeed(1.5);
    enabled(hinge->getLock1D())->setPosition(0.5);
    // The start is larger than the end on purpose: the export writes both as they are, 2.0 and
    // -1.0, and does not sort them.
    enabled(hinge->getRange1D())->setRange(zan::RangeReal(2, -1));
    const std::string exported = text();
    // Models are written only for controllers with parts that need replacing. The spring's model
    // replaces its damping, the range's its damping and its deformation, and the motor has none.
    // They stand ahead of the hinge's model.
    EXPECT_NE(exported.find("h1_spring is Physics3D.Interactions.TorsionSpring:\n"
                            "    damping becomes Physics.Interactions.Damping.MechanicalDamping:\n"
                            "        damping: 0.5\n\n\n"
                            "h1_range is Physics3D.Interactions.RotationalRange:\n"
                            "    damping becomes Physics.Interactions.Damping.MechanicalDamping:\n"
                            "        damping: 0.5\n\n"
                            "    deformation becomes Physics.Interactions.Deformation.ElasticDeformation:\n"
                            "        stiffness: 2.0\n\n\n"
                            "h1 is Physics3D.Interactions.Hinge:\n"),
              std::string::npos)
        << exported;
    // The members in the root carry the values. The gain 2.0 is the inverse of compliance 0.5, and
    // the spring's stiffness is set here and not in its model. All three take h1.charges, so they
    // act on the same connectors as the joint.
    EXPECT_NE(exported.find("    h1_motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
                            "        gain: 2.0\n        desired_speed: 1.5\n        min_effort: -3.0\n"
                            "        max_effort: 4.0\n        charges: h1.charges\n\n"
                            "    h1_spring is h1_spring:\n"
                            "        angle: 0.5\n        min_effort: -3.0\n        max_effort: 4.0\n"
                            "        deformation.stiffness: 2.0\n        charges: h1.charges\n\n"
                            "    h1_range is h1_range:\n"
                            "        start: 2.0\n        end: -1.0\n        min_effort: -3.0\n        max_effort: 4.0\n"
                            "        charges: h1.charges\n\n"),
              std::string::npos)
        << exported;
}

// An ordinary motor is written straight into the root. Holding at zero speed brings a damping that
// has to be replaced, so the motor gets a model that the root member then refers to.
TEST_F(JointExport, AMotorLockedAtZeroSpeedGetsAModelOfItsOwn) {
    zan::Prismatic* slide = add(new zan::Prismatic(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "p");
    enabled(slide->getMotor1D())->setLockedAtZeroSpeed(true);
    const std::string exported = text();
    EXPECT_NE(exported.find("p_motor is Physics3D.Interactions.LinearVelocityMotor:\n"
                            "    zero_speed_as_spring: true\n"
                            "    zero_speed_spring_damping becomes Physics.Interactions.Damping.MechanicalDamping:\n"
                            "        damping: 0.5\n\n\n"
                            "p is Physics3D.Interactions.Prismatic:\n"),
              std::string::npos)
        << exported;
    // The speed-independent values stay with the root member, where the gain is again 1 / 0.5 =
    // 2.0.
    EXPECT_NE(exported.find("    p_motor is p_motor:\n        gain: 2.0\n"), std::string::npos) << exported;
    // A prismatic joint slides freely along its main axis, so along_main is the row that is
    // missing.
    EXPECT_NE(exported.find(rows("PrismaticMechanicalDamping", "PrismaticElasticityDeformation",
                                 {"along_normal", "along_cross", "around_normal", "around_cross", "around_main"})),
              std::string::npos)
        << exported;
}

TEST_F(JointExport, DisabledControllersWriteNothing) {
    add(new zan::Hinge(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "h1");
    const std::string exported = text();
    // The connectors are called h1_mc and share the prefix, so the prefix itself may occur. Its
    // first occurrence must be a connector, which the equal offsets show; the checks below then
    // rule out each kind of controller anywhere in the text.
    EXPECT_EQ(exported.find("h1_"), exported.find("h1_mc"));
    EXPECT_EQ(exported.find("h1_motor"), std::string::npos);
    EXPECT_EQ(exported.find("h1_spring"), std::string::npos);
    EXPECT_EQ(exported.find("h1_range"), std::string::npos);
}

// This joint has a motor, a lock and a range for each of its two degrees of freedom, and the names
// in the export tell the linear ones from the rotational ones.
TEST_F(JointExport, ACylindricalJointWritesItsSixControllersInOrder) {
    zan::CylindricalJoint* joint =
        add(new zan::CylindricalJoint(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "c");
    // Position, speed and range are left at their defaults, as only the names and the order matter
    // here; the expected position and angle are thus 0.0.
    for (auto dof : {zan::Constraint2DOF::FIRST, zan::Constraint2DOF::SECOND}) {
        enabled(joint->getMotor1D(dof));
        enabled(joint->getLock1D(dof));
        enabled(joint->getRange1D(dof));
    }
    const std::string exported = text();
    std::size_t at = 0;
    // Four models for the springs and ranges come first, then the joint's, then the six members in
    // the root. The motors appear only among the members, because without a zero-speed lock they
    // need no model.
    for (const char* header : {"c_linear_spring is Physics3D.Interactions.LinearSpring:",
                               "c_torsion_spring is Physics3D.Interactions.TorsionSpring:",
                               "c_linear_range is Physics3D.Interactions.LinearRange:",
                               "c_rotational_range is Physics3D.Interactions.RotationalRange:",
                               "c is Physics3D.Interactions.Cylindrical:",
                               "    c_linear_motor is Physics3D.Interactions.LinearVelocityMotor:",
                               "    c_rotational_motor is Physics3D.Interactions.RotationalVelocityMotor:",
                               "    c_linear_spring is c_linear_spring:\n        position: 0.0",
                               "    c_torsion_spring is c_torsion_spring:\n        angle: 0.0",
                               "    c_linear_range is c_linear_range:", "    c_rotational_range is c_rotational_range:"}) {
        // Each search starts where the previous header was found, so a header that stands earlier
        // than it should is not found and the assertion fails.
        const std::size_t found = exported.find(header, at);
        ASSERT_NE(found, std::string::npos) << header << "\n" << exported;
        at = found;
    }
    // The joint both slides along and turns about its main axis, so along_main and around_main are
    // missing and four rows are left.
    EXPECT_NE(exported.find(rows("CylindricalMechanicalDamping", "CylindricalElasticityDeformation",
                                 {"along_normal", "along_cross", "around_normal", "around_cross"})),
              std::string::npos);
}

// A lock leaves no direction free and has no controllers, so all six rows are expected, with the
// rotation about the main axis last.
TEST_F(JointExport, ALockWritesSixRowsAndNoController) {
    add(new zan::LockJoint(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "weld");
    const std::string exported = text();
    EXPECT_NE(exported.find("weld is Physics3D.Interactions.Lock:\n" +
                            rows("LockMechanicalDamping", "LockElasticityDeformation",
                                 {"along_normal", "along_cross", "along_main", "around_normal", "around_cross",
                                  "around_main"})),
              std::string::npos)
        << exported;
}

TEST_F(JointExport, ARowOfZeroComplianceIsWrittenAsTheLargestStiffness) {
    // add() first gives all rows compliance 0.5, and this call then sets row 5, the last of the
    // six, to zero. In the text that row is around_main.
    add(new zan::LockJoint(a.get(), new zan::Frame(), b.get(), new zan::Frame()), "weld")->setCompliance(0, 5);
    const std::string exported = text();
    // The inverse of zero has no finite value, so the largest double, about 1.8e308, is written in
    // its place. It is printed in full without an exponent, and comparing its leading digits is
    // enough to recognize it.
    EXPECT_NE(exported.find("        around_main.stiffness: 17976931348623157081452742373170435679807056752584499659891747680315726078"),
              std::string::npos)
        << exported;
}

// A solve type as the engine numbers it and the word expected in the text. A null word means that
// no annotation may be written.
struct SolveTypeWordCase {
    int type;
    const char* word;
};

class JointSolveTypes : public testing::TestWithParam<SolveTypeWordCase> {};

TEST_P(JointSolveTypes, AnnotateTheJointModel) {
    zanSDK::AssemblyRef assembly = namedAssembly("rig");
    zan::RigidBodyRef body = namedBody("a", 2);
    assembly->add(body.get());
    // The hinge is given one body only, since the annotation belongs to the joint's own model and
    // does not depend on what the joint connects.
    zan::HingeRef hinge = new zan::Hinge(body.get(), new zan::Frame());
    hinge->setName("h");
    hinge->setSolveType(zan::Constraint::SolveType(GetParam().type));
    assembly->add(hinge.get());
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    const std::string exported = mapper.assemblyToKorvo(assembly);
    if (!GetParam().word) {
        // Left to the engine: loaded again, it is left to the engine again.
        EXPECT_EQ(exported.find("zan_solve_type"), std::string::npos) << exported;
        // Returning here also keeps the null word from being appended to the string below.
        return;
    }
    // The annotation must be the first line under the joint's header, ahead of its damping and
    // deformation.
    EXPECT_NE(exported.find(std::string("h is Physics3D.Interactions.Hinge:\n    .zan_solve_type: \"") +
                            GetParam().word + "\"\n"),
              std::string::npos);
}

// Types 1, 2 and 3 share the word DIRECT, so the text does not keep which of them the joint had.
// Type 0 is the case without an annotation, and 4 and 5 have words of their own.
INSTANTIATE_TEST_SUITE_P(SceneExport, JointSolveTypes,
                         testing::Values(SolveTypeWordCase{0, nullptr}, SolveTypeWordCase{1, "DIRECT"}, SolveTypeWordCase{2, "DIRECT"},
                                         SolveTypeWordCase{3, "DIRECT"}, SolveTypeWordCase{4, "ITERATIVE"},
                                         SolveTypeWordCase{5, "DIRECT_AND_ITERATIVE"}));

}  // namespace
