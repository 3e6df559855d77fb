// The mapping driver and its passes, from model text through the loading
// API: the assembly tree, the records that later passes read, mates as
// joints, and motors, ranges and springs on the controllers of those joints.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/Init.h"
#include "zan/Prismatic.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanModel/SuctionGripper.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalUnit.h"
#include "zanSDK/Simulation.h"
#include "zanTerrain/Terrain.h"

namespace {

using KorvoTest::bundles;

// Two boxes, a and b, each with a connector c; the system's members follow.
std::string twoBodies(const std::string& members) {
    // The given members are appended right after b, so each must be indented by four spaces and
    // end in a newline to belong to T. The mapped bodies are then named T.a and T.b.
    return "Block is Physics3D.Bodies.RigidBody:\n"
           "    shape is Physics3D.Charges.Box\n"
           "    c is Physics3D.Charges.MateConnector\n"
           "T is Physics3D.System:\n"
           "    a is Block:\n"
           "        kinematics.local_transform.position.x: 0\n"
           "    b is Block\n" +
           members;
}

// Writes one member of T. The order of the charges matters to the tests, since it decides which
// body comes first in a joint and whether a motor matches an existing mate. Text in extra follows
// the charges, so it needs eight spaces of indentation and a closing newline.
std::string interaction(const std::string& name, const std::string& type, const std::string& charges = "a.c, b.c",
                        const std::string& extra = "") {
    return "    " + name + " is Physics3D.Interactions." + type + ":\n        charges: [" + charges + "]\n" + extra;
}

// Each test loads model text into a simulation of its own and inspects the result. Loading does
// not put the assembly into the simulation; a test that steps has to add it.
class MappingPasses : public testing::Test {
protected:
    KorvoZan::Result load(const std::string& text, const std::string& model = "") {
        // Only what the load itself prints is captured. The capture has to end before the next one
        // starts, as googletest allows one at a time.
        testing::internal::CaptureStdout();
        KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), text, bundles, model);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    // The result of a load that must report nothing.
    KorvoZan::Result loadClean(const std::string& text, const std::string& model = "") {
        KorvoZan::Result result = load(text, model);
        // Load errors are printed, so empty output stands for a load without reports. The
        // expectation does not stop the test, and the result is returned either way.
        EXPECT_EQ(printed, "");
        return result;
    }

    // Gives null both when no constraint has the name and when it is of another class. The failed
    // expectation does not end the test, so callers assert on the pointer before they use it.
    template <typename Joint>
    static Joint* joint(const KorvoZan::Result& result, const std::string& name) {
        auto* found = dynamic_cast<Joint*>(result.assembly()->getConstraint(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Keeps the assembly's own order, which lets the tests check the order in which the joints
    // were added as well as their names.
    static std::vector<std::string> constraintNames(const zanSDK::Assembly& assembly) {
        std::vector<std::string> names;
        for (const auto& constraint : assembly.getConstraints()) {
            names.push_back(constraint->getName().str());
        }
        return names;
    }

    // Declared first, so it is constructed before the simulation and destroyed after it.
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::string printed;
};

TEST_F(MappingPasses, NestedSystemsBecomeNestedAssembliesWithTheirFrames) {
    // Both legs share the type Leg, but right overrides its position, so the two frames must come
    // out at x = 1 and x = -1.
    auto result = loadClean(
        "Toe is Physics3D.System:\n"
        "    local_transform.position: Math.Vec3.fromXYZ(0, 2, 0)\n"
        "    nail is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n"
        "Leg is Physics3D.System:\n"
        "    local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    foot is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n"
        "    toe is Toe\n"
        "Robot is Physics3D.System:\n"
        "    left is Leg\n"
        "    right is Leg:\n"
        "        local_transform.position: Math.Vec3.fromXYZ(-1, 0, 0)\n"
        "    torso is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n");
    zanSDK::Assembly* root = result.assembly();
    EXPECT_EQ(root->getName().str(), "Robot");
    std::vector<std::string> members;
    for (const auto& member : root->getAssemblies()) {
        members.push_back(member->getName().str());
    }
    // The power line is one more assembly of the root and stands after the member systems.
    EXPECT_THAT(members, testing::ElementsAre("Robot.left", "Robot.right", "KorvoPowerLine"));
    // Only torso belongs to the root itself; foot and nail stay in the assemblies of their own
    // systems.
    ASSERT_EQ(root->getRigidBodies().size(), 1u);
    EXPECT_EQ(root->getRigidBodies()[0]->getName().str(), "Robot.torso");

    zanSDK::Assembly* left = root->getAssembly("Robot.left", false);
    zanSDK::Assembly* toe = left->getAssembly("Robot.left.toe", false);
    ASSERT_NE(toe, nullptr);
    EXPECT_EQ(left->getFrame()->getLocalTranslate(), zan::Vec3(1, 0, 0));
    EXPECT_EQ(root->getAssembly("Robot.right", false)->getFrame()->getLocalTranslate(), zan::Vec3(-1, 0, 0));
    EXPECT_EQ(toe->getFrame()->getLocalTranslate(), zan::Vec3(0, 2, 0));
    EXPECT_NE(left->getRigidBody("Robot.left.foot", false), nullptr);
    zan::RigidBody* nail = toe->getRigidBody("Robot.left.toe.nail", false);
    ASSERT_NE(nail, nullptr);
    // The frames add up along the tree: (1, 0, 0) from left plus (0, 2, 0) from toe puts the nail
    // at (1, 2, 0) in the world. A body left out of its system's assembly would miss these
    // offsets.
    EXPECT_EQ(nail->getPosition(), zan::Vec3(1, 2, 0));
}

// A root that is a body and not a system still gives an assembly, with that body and the power
// line in it.
TEST_F(MappingPasses, ARigidBodyRootIsOneBodyBesideThePowerLine) {
    auto result = loadClean("Crate is Physics3D.Bodies.RigidBody:\n    shape is Physics3D.Charges.Box\n");
    ASSERT_EQ(result.assembly()->getRigidBodies().size(), 1u);
    EXPECT_EQ(result.assembly()->getRigidBodies()[0]->getName().str(), "Crate");
    auto body = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::RigidBody>(result.korvo_object());
    // The mapper's record must lead to the very body in the assembly, not to an equal one, because
    // code that looks up a model body works on what it gets here.
    EXPECT_EQ(result.korvo_to_zan_mapper()->lookupZanRigidBody(body).get(),
              result.assembly()->getRigidBodies()[0].get());
    ASSERT_EQ(result.assembly()->getAssemblies().size(), 1u);
    EXPECT_EQ(result.assembly()->getAssemblies()[0].get(), result.korvo_to_zan_mapper()->getPowerLine().get());
}

// The member same is a second name for holder.part, so one model object is reachable from two
// systems. The member system comes first and takes the body, and the owner then finds it already
// mapped.
TEST_F(MappingPasses, ABodyOfASubsystemAndItsOwnerIsMappedOnceInTheSubsystem) {
    auto result = loadClean(
        "Holder is Physics3D.System:\n"
        "    part is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n"
        "Top is Physics3D.System:\n"
        "    holder is Holder\n"
        "    same is Physics3D.Bodies.RigidBody: holder.part\n");
    EXPECT_TRUE(result.assembly()->getRigidBodies().empty());
    ASSERT_EQ(result.assembly()->getAssembly("Top.holder")->getRigidBodies().size(), 1u);
}

TEST_F(MappingPasses, AMateBecomesOneJointBetweenItsConnectorsBodies) {
    auto result = loadClean(twoBodies(interaction("h", "Hinge")));
    // An exact match: one mate makes one constraint, named after its full path.
    EXPECT_THAT(constraintNames(*result.assembly()), testing::ElementsAre("T.h"));
    auto* hinge = joint<zan::Hinge>(result, "T.h");
    ASSERT_NE(hinge, nullptr);
    // The second connector's body comes first.
    EXPECT_EQ(hinge->getBodyAt(0)->getName().str(), "T.b");
    // With the default charges [a.c, b.c] the first connector's body lands at index 1. Code that
    // depends on the direction of a joint has to count with this swap.
    EXPECT_EQ(hinge->getBodyAt(1)->getName().str(), "T.a");
}

// Which controller of a joint an interaction takes, by model.
struct ControllerCase {
    // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    std::string members;
    // Joint, then the names its own motor, range and lock controllers take
    // ("" for one left alone), then the names of its secondary controllers.
    std::string joint;
    // Always three entries in the order motor, range, lock, since the test compares the whole list
    // at once.
    std::vector<std::string> own;
    // In the order in which the joint lists them; empty when each interaction found a controller
    // of the joint's own.
    std::vector<std::string> secondary;
};

// A value-parameterized test needs both bases: the fixture for loading and the interface for
// GetParam.
class ControllerTaking : public MappingPasses, public testing::WithParamInterface<ControllerCase> {};

TEST_P(ControllerTaking, FirstInteractionTakesTheJointsOwnControllerLaterOnesAreSecondary) {
    const ControllerCase& c = GetParam();
    auto result = loadClean(twoBodies(c.members));
    // Looked up by the common base class, because a case may name a hinge or a prismatic.
    auto* hinge = joint<zan::Constraint1DOF>(result, c.joint);
    ASSERT_NE(hinge, nullptr);
    // A controller that was taken carries the name of its interaction, while an untouched one has
    // an empty name. The names therefore tell who took what.
    std::vector<std::string> own = {hinge->getMotor1D()->getName().str(), hinge->getRange1D()->getName().str(),
                                    hinge->getLock1D()->getName().str()};
    EXPECT_EQ(own, c.own);
    std::vector<std::string> secondary;
    for (std::size_t i = 0; i < hinge->getNumSecondaryConstraints(); ++i) {
        zan::ElementaryConstraint* controller = hinge->getSecondaryConstraint(i);
        // Leaves out the joint's own motor, range, lock and friction controllers by pointer. What
        // remains are the controllers added for interactions that came too late for an own one.
        if (controller != hinge->getMotor1D() && controller != hinge->getRange1D() &&
            controller != hinge->getLock1D() && controller != hinge->getFrictionController()) {
            secondary.push_back(controller->getName().str());
        }
    }
    EXPECT_EQ(secondary, c.secondary);
}

// The kind of interaction goes before member order: tm is declared before vm, yet vm takes the
// motor and tm becomes secondary. Within one kind member order decides, so m1 wins over m2.
// Springs take the lock controller. With charges [b.c, a.c] or with only a prismatic between the
// bodies there is no matching joint, so the motor gets its own, and the case looks up T.m instead
// of the mate.
INSTANTIATE_TEST_SUITE_P(
    Pass5, ControllerTaking,
    testing::Values(
        ControllerCase{"VelocityMotorBeforeTorqueMotor",
                       interaction("h", "Hinge") + interaction("tm", "TorqueMotor") +
                           interaction("vm", "RotationalVelocityMotor"),
                       "T.h", {"T.vm", "", ""}, {"T.tm"}},
        ControllerCase{"MotorRangeAndSpringEachTakeTheirOwn",
                       interaction("h", "Hinge") + interaction("s", "TorsionSpring") +
                           interaction("r", "RotationalRange") + interaction("vm", "RotationalVelocityMotor"),
                       "T.h", {"T.vm", "T.r", "T.s"}, {}},
        ControllerCase{"SecondMotorOfAKindIsSecondary",
                       interaction("h", "Hinge") + interaction("m1", "RotationalVelocityMotor") +
                           interaction("m2", "RotationalVelocityMotor"),
                       "T.h", {"T.m1", "", ""}, {"T.m2"}},
        ControllerCase{"PrismaticTakesLinearKinds",
                       interaction("p", "Prismatic") + interaction("f", "ForceMotor") +
                           interaction("r", "LinearRange") + interaction("s", "LinearSpring"),
                       "T.p", {"T.f", "T.r", "T.s"}, {}},
        ControllerCase{"MotorOnReversedChargesGetsAJointOfItsOwn",
                       interaction("h", "Hinge") + interaction("m", "RotationalVelocityMotor", "b.c, a.c"), "T.m",
                       {"T.m", "", ""}, {}},
        ControllerCase{"RotationalMotorWhereOnlyAPrismaticJoins",
                       interaction("p", "Prismatic") + interaction("m", "RotationalVelocityMotor"), "T.m",
                       {"T.m", "", ""}, {}}),
    [](const testing::TestParamInfo<ControllerCase>& info) { return std::string(info.param.name); });

TEST_F(MappingPasses, AnInteractionWithoutAMateGetsAJointOfItsOwnWithoutForce) {
    // The declaration order is m, r, l, t, but the joints come as l, m, t, r: first the mate, then
    // the velocity motor, the torque motor and the range.
    auto result = loadClean(twoBodies(interaction("m", "RotationalVelocityMotor") +
                                      interaction("r", "RotationalRange") + interaction("l", "Lock") +
                                      interaction("t", "TorqueMotor", "a.c, b.c", "        enabled: false\n")));
    // The lock mate is no match for rotational interactions.
    EXPECT_THAT(constraintNames(*result.assembly()), testing::ElementsAre("T.l", "T.m", "T.t", "T.r"));
    for (const char* name : {"T.m", "T.t", "T.r"}) {
        auto* own = joint<zan::Hinge>(result, name);
        ASSERT_NE(own, nullptr);
        // A hinge made only to carry a controller must not hold the bodies itself, so its force
        // range is zero. With ordinary limits a lone motor would also act as a mate.
        EXPECT_EQ(own->getForceRange(0), zan::RangeReal(0, 0)) << name;
    }
    // A disabled torque motor on a joint of its own disables that joint.
    EXPECT_FALSE(joint<zan::Hinge>(result, "T.t")->getEnable());
    // The other interactions keep their joints enabled, so disabling one does not spread.
    EXPECT_TRUE(joint<zan::Hinge>(result, "T.m")->getEnable());
}

TEST_F(MappingPasses, ACylindricalTakesARotationalAndALinearMotorOnItsTwoDegreesOfFreedom) {
    // The rotational motor is declared first but ends on the second degree of freedom, so the kind
    // of motor chooses the place and not the order.
    auto result = loadClean(twoBodies(interaction("cyl", "Cylindrical") + interaction("rm", "RotationalVelocityMotor") +
                                      interaction("lm", "LinearVelocityMotor")));
    auto* cylindrical = joint<zan::CylindricalJoint>(result, "T.cyl");
    ASSERT_NE(cylindrical, nullptr);
    EXPECT_EQ(cylindrical->getMotor1D(zan::Constraint2DOF::SECOND)->getName().str(), "T.rm");
    EXPECT_EQ(cylindrical->getMotor1D(zan::Constraint2DOF::FIRST)->getName().str(), "T.lm");
    // Both motors found a place on the cylindrical, so no joint of their own was made.
    EXPECT_THAT(constraintNames(*result.assembly()), testing::ElementsAre("T.cyl"));
}

TEST_F(MappingPasses, AMemberSystemsMotorTakesTheJointBeforeItsOwners) {
    // outer stands before pair in T, so plain text order would give it the hinge's motor. The
    // members of a system are handled before the system itself, which lets inner take it.
    auto result = loadClean(
        "Block is Physics3D.Bodies.RigidBody:\n"
        "    shape is Physics3D.Charges.Box\n"
        "    c is Physics3D.Charges.MateConnector\n"
        "Pair is Physics3D.System:\n"
        "    a is Block:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "    b is Block\n"
        "    h is Physics3D.Interactions.Hinge:\n"
        "        charges: [a.c, b.c]\n"
        "    inner is Physics3D.Interactions.RotationalVelocityMotor:\n"
        "        charges: [a.c, b.c]\n"
        "T is Physics3D.System:\n"
        "    outer is Physics3D.Interactions.RotationalVelocityMotor:\n"
        "        charges: [pair.a.c, pair.b.c]\n"
        "    pair is Pair\n");
    auto* hinge = joint<zan::Hinge>(result, "T.pair.h");
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->getMotor1D()->getName().str(), "T.pair.inner");
    // The outer motor names its connectors through pair, yet they are the same objects. It
    // therefore finds the same hinge and joins it as a secondary constraint.
    EXPECT_NE(hinge->getSecondaryConstraintGivenName(zan::Name("T.outer")), nullptr);
}

TEST_F(MappingPasses, AOneDimensionalVelocityMotorDrivesItsBodysUnit) {
    // The effort bounds are given the wrong way round, 10 as the minimum and -10 as the maximum,
    // to show that the mapping orders them.
    auto result = loadClean(
        "T is Physics3D.System:\n"
        "    shaft is Physics1D.Bodies.RotationalBody:\n"
        "        inertia.inertia: 0.5\n"
        "        drive is Physics1D.Charges.RotationalConnector\n"
        "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
        "        charges: [shaft.drive]\n"
        "        desired_speed: 2.5\n"
        "        min_effort: 10\n"
        "        max_effort: -10\n");
    zanPowerLine::PowerLine* powerLine = result.korvo_to_zan_mapper()->getPowerLine().get();
    auto* unit = dynamic_cast<zanPowerLine::RotationalUnit*>(powerLine->getUnit(zan::Name("T.shaft")));
    ASSERT_NE(unit, nullptr);
    auto* motor = dynamic_cast<zanDriveTrain::VelocityConstraint*>(result.assembly()->getConstraint("T.motor"));
    ASSERT_NE(motor, nullptr);
    // The motor must act on the very unit recorded for shaft; a second unit would leave the shaft
    // at rest.
    EXPECT_EQ(motor->getUnit(), unit);
    // The effort bounds come ordered.
    EXPECT_EQ(motor->getForceRange(0), zan::RangeReal(-10, 10));
    // The load leaves the assembly outside the simulation, and without this call the steps would
    // not move the shaft.
    simulation->add(result.assembly());
    for (int i = 0; i < 60; ++i) {
        simulation->stepForward();
    }
    // An effort of 10 on an inertia of 0.5 gives 20 rad/s^2, so 2.5 rad/s is reached after 0.125
    // s. The angle below takes the 60 steps as one second: 2.5 less the 0.156 lost while speeding
    // up is about 2.344 rad.
    EXPECT_NEAR(unit->getAngularVelocity(), 2.5, 1e-3);
    // Up to speed within the first eighth of a second at 20 rad/s^2.
    EXPECT_NEAR(unit->getAngle(), 2.5 - 0.5 * 2.5 * 0.125, 0.03);
}

TEST_F(MappingPasses, WithADebugMeshJointFramesAndRotationalRangesAreDrawnOnTheirBodies) {
    // Has to outlive the loads below, which read the mesh from it.
    KorvoTest::TempTree tree;
    // A tetrahedron of four vertices and four triangles. Indices in this format start at 1.
    const std::string mesh =
        tree.write("marker.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    const std::string text = twoBodies(interaction("h", "Hinge") + interaction("r", "RotationalRange", "a.c, b.c",
                                                                                "        start: -1\n        end: 1\n"));
    testing::internal::CaptureStdout();
    // Called directly because the fixture's load takes no debug mesh. Both loads use the same
    // text, so any difference in geometries comes from the mesh.
    auto drawn = KorvoZan::load_korvo_string(simulation.get(), text, bundles, "", mesh);
    auto plain = KorvoZan::load_korvo_string(simulation.get(), text, bundles);
    testing::internal::GetCapturedStdout();
    auto geometries = [](const KorvoZan::Result& result, const char* body) {
        return result.assembly()->getRigidBody(body)->getGeometries().size();
    };
    // A marker at each body's origin and on each side of the hinge; the
    // range's sector on its first connector's body.
    EXPECT_EQ(geometries(drawn, "T.a"), 4u);
    EXPECT_EQ(geometries(drawn, "T.b"), 3u);
    EXPECT_EQ(geometries(plain, "T.a"), 1u);
    EXPECT_EQ(geometries(plain, "T.b"), 1u);
}

TEST_F(MappingPasses, AVacuumGripperGetsOneEngineGripperPerHolderWithItsCups) {
    // Names the holder twice, as the cup's body and as the parent of its connector, so both agree
    // on where the cup sits.
    auto cup = [](const std::string& name, const std::string& holder) {
        return "    " + name + " is Robotics.EndEffectors.SuctionCup:\n        body: " + holder +
               "\n        gripper_connector.redirected_parent: " + holder + "\n";
    };
    // c1 and c3 sit on hand and c2 on arm, so gripper spans two holders. c2 is also listed by
    // idle, which shows that a cup may serve two grippers.
    auto result = loadClean(
        "T is Physics3D.System:\n"
        "    arm is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        shape is Physics3D.Charges.Box\n"
        "    hand is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 2\n"
        "        shape is Physics3D.Charges.Box\n" +
        cup("c1", "hand") + cup("c2", "arm") + cup("c3", "hand") +
        "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
        "        suction_cups: [c1, c2, c3]\n"
        "        activated: true\n"
        "        vacuum_system is Robotics.EndEffectors.ConstantVacuumSystem:\n"
        "            vacuum_level: 0.7\n"
        "    idle is Robotics.EndEffectors.VacuumGripper:\n"
        "        suction_cups: [c2]\n");
    // By gripper name, each gripper's engine grippers in the order made.
    std::map<std::string, std::vector<zanModel::SuctionGripper*>> grippers;
    for (const auto& member : result.assembly()->getAssemblies()) {
        // The engine grippers are assemblies beside others such as the power line, and the cast
        // picks them out. Those of one model gripper share its name, hence a list per name.
        if (auto* gripper = dynamic_cast<zanModel::SuctionGripper*>(member.get())) {
            grippers[gripper->getName().str()].push_back(gripper);
        }
    }
    auto holders = [&](const std::string& name) {
        std::vector<std::pair<std::string, std::size_t>> found;
        // An unknown name gives an empty list here, so the comparison fails with a readable
        // message.
        for (auto* gripper : grippers[name]) {
            found.emplace_back(gripper->getRigidBody()->getName().str(), gripper->getSuctionCups().size());
        }
        return found;
    };
    // Holders in the order the cups list them: hand (c1, c3), then arm (c2).
    EXPECT_THAT(holders("T.gripper"), testing::ElementsAre(testing::Pair("T.hand", 2u), testing::Pair("T.arm", 1u)));
    EXPECT_THAT(holders("T.idle"), testing::ElementsAre(testing::Pair("T.arm", 1u)));
    // The one vacuum system of the model reaches both engine grippers: each has the level 0.7 and,
    // as activated is true, a running pump.
    for (auto* gripper : grippers["T.gripper"]) {
        EXPECT_EQ(gripper->getVacuumSystem()->getVacuumLevel(), 0.7);
        EXPECT_TRUE(gripper->getVacuumSystem()->getEnablePump());
    }
    // idle sets neither a vacuum system nor activated, and comes out with the level 0.5 and the
    // pump off.
    EXPECT_EQ(grippers["T.idle"][0]->getVacuumSystem()->getVacuumLevel(), 0.5);
    EXPECT_FALSE(grippers["T.idle"][0]->getVacuumSystem()->getEnablePump());
}

TEST_F(MappingPasses, AMateWithoutBodiesIsReportedAtItsMemberAndStillBecomesAJoint) {
    auto result = load(
        "T is Physics3D.System:\n"
        "    c1 is Physics3D.Charges.MateConnector\n"
        "    c2 is Physics3D.Charges.MateConnector\n"
        "    h is Physics3D.Interactions.Hinge:\n"
        "        charges: [c1, c2]\n");
    ASSERT_EQ(result.errors().size(), 1u);
    EXPECT_EQ(result.errors()[0]->getErrorCode(), 2u);
    // The place is that of the member h, not of its charges: the fourth line of the text, and
    // column 5 after four spaces, both counted from 1.
    EXPECT_EQ(result.errors()[0]->getLine(), 4u);
    EXPECT_EQ(result.errors()[0]->getColumn(), 5u);
    // Only a part is compared, since the printed line also holds what surrounds the message.
    EXPECT_THAT(printed, testing::HasSubstr(":4:5 Hinge must have at least one mateconnector belonging to a RigidBody"));
}

TEST_F(MappingPasses, ErrorsComeInMemberOrderOnEveryLoad) {
    const std::string text =
        "T is Physics3D.System:\n"
        "    c1 is Physics3D.Charges.MateConnector\n"
        "    c2 is Physics3D.Charges.MateConnector\n"
        "    z is Physics3D.Interactions.Lock:\n"
        "        charges: [c1, c2]\n"
        "    a is Physics3D.Interactions.Hinge:\n"
        "        charges: [c2, c1]\n"
        "    m is Physics3D.Interactions.Prismatic:\n"
        "        charges: [c1, c2]\n";
    auto lines = [](const KorvoZan::Result& result) {
        std::vector<unsigned long> found;
        for (const auto& error : result.errors()) {
            found.push_back(error->getLine());
        }
        return found;
    };
    // Hinges before prismatics before locks; within a kind, member order.
    EXPECT_THAT(lines(load(text)), testing::ElementsAre(6u, 8u, 4u));
    // The second load builds new objects, so an order that followed their addresses could change
    // here.
    EXPECT_THAT(lines(load(text)), testing::ElementsAre(6u, 8u, 4u));
}

// A member system whose members cannot be listed: no model text makes a
// building block throw, so the test makes one itself.
class UnlistableSystem : public Korvo::Physics3D::System {
public:
    // Throws as soon as something asks for the members. Naming the object, giving it an owner and
    // storing it in its parent do not ask, so the test can build the tree first.
    void extractObjectFieldsTo(std::vector<std::shared_ptr<Korvo::Core::Object>>&) const override {
        throw std::runtime_error("the members cannot be listed");
    }
};

TEST(MappingDriver, ABuildingBlockThatThrowsEndsTheMappingWithTheEmptyResult) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // The tree is made by hand, without model text. Each member needs two links: setOwner leads up
    // to the parent, and setDynamic makes the parent hold the member.
    auto root = std::make_shared<Korvo::Physics3D::System>();
    root->setName("T");
    auto body = std::make_shared<Korvo::Physics3D::Bodies::RigidBody>();
    body->setName("T.box");
    body->setOwner(root);
    auto box = std::make_shared<Korvo::Physics3D::Charges::Box>();
    // Set explicitly, as the box does not come from evaluated model text.
    box->setDynamic("size", Korvo::Core::Any::fromObject(Korvo::Math::Vec3::fromXYZ(1, 1, 1)));
    body->setDynamic("shape", Korvo::Core::Any::fromObject(box));
    root->setDynamic("box", Korvo::Core::Any::fromObject(body));
    auto broken = std::make_shared<UnlistableSystem>();
    broken->setName("T.broken");
    broken->setOwner(root);
    // The sound body box is already in the tree, so the empty result below shows that good parts
    // are dropped as well when another part fails.
    root->setDynamic("broken", Korvo::Core::Any::fromObject(broken));
    KorvoZan::KorvoToZanMapper mapper(simulation.get(), "model.korvo");
    // The exception does not leave mapObject. It comes back as errors in the reporter together
    // with an assembly that can still be used.
    auto assembly = mapper.mapObject(root);
    // Each pass that meets the broken system reports it.
    const auto& errors = mapper.getErrorReporter()->getErrors();
    ASSERT_FALSE(errors.empty());
    for (const auto& error : errors) EXPECT_EQ(error->getErrorCode(), 15u);
    EXPECT_TRUE(assembly->getRigidBodies().empty());
    // The empty result is not null and not quite bare: it still holds the power line.
    ASSERT_EQ(assembly->getAssemblies().size(), 1u);
    EXPECT_EQ(assembly->getAssemblies()[0]->getName().str(), "KorvoPowerLine");
    // No listener may stay behind in the simulation after a failed mapping.
    EXPECT_TRUE(simulation->getEventListeners().empty());
}

TEST_F(MappingPasses, AnEngineShutDownIsTheOnlyError) {
    zan::shutdown();
    auto result = load("T is Physics3D.System\n");
    // Started again before the first check, because a failed assertion returns at once and would
    // leave the engine down for the tests that follow.
    zan::init();
    ASSERT_EQ(result.errors().size(), 1u);
    // The whole output is compared, including the terminal codes for bold, red and reset. The
    // place 0:0 shows that the error belongs to no line of the model.
    EXPECT_EQ(printed, "\x1b[1m\x1b[38;2;255;000;000m:0:0 ZAN is not initialized, did you forget zanInit?\n\x1b[0m");
    // Unlike after a block that throws, not even a power line is there.
    EXPECT_TRUE(result.assembly()->getAssemblies().empty());
}

// A body whose members cannot be listed: its building blocks throw.
class UnlistableBody : public Korvo::Physics3D::Bodies::RigidBody {
public:
    // Only a step that looks inside this body throws. The other members of its system can be
    // listed and mapped, so there may be work to undo by then.
    void extractObjectFieldsTo(std::vector<std::shared_ptr<Korvo::Core::Object>>&) const override {
        throw std::runtime_error("the members cannot be listed");
    }
};

// What the mapping puts into the simulation directly is taken out again when
// a building block fails: terrains, materials, contact materials and
// disabled collision-group pairs.
TEST_F(MappingPasses, ABuildingBlockThatThrowsLeavesTheSimulationAsItWas) {
    // A pair disabled before the mapping. Undoing has to remove only what the mapping added, and
    // clearing all pairs would lose this one.
    simulation->getSpace()->setEnablePair(zan::Name("kept"), zan::Name("apart"), false);
    // Six counts in a fixed order, so two states compare as plain lists. Counts cannot tell one
    // entry from another, which is why the pair above gets its own check at the end.
    auto state = [&] {
        auto* materials = simulation->getMaterialManager();
        auto disabled = simulation->getSpace()->findDisabledCollisionsState();
        return std::vector<std::size_t>{zanTerrain::Terrain::findAll(simulation.get()).size(),
                                        simulation->getEventListeners().size(),
                                        materials->getMaterialVector().size(),
                                        materials->getContactMaterialVector().size(),
                                        disabled.getDisabledNames().size(), disabled.getDisabledIds().size()};
    };
    // Taken after the pair was disabled, so that pair belongs to the state to be restored.
    const auto before = state();
    // Only evaluates the text, without mapping it, so the broken body can be put into the tree
    // before the mapper sees it. The model has one source for each thing to undo: steel for a
    // material, contact for a contact material, ground for a terrain and apart for a disabled
    // pair.
    auto [root, errors] = KorvoZan::parse_and_evaluate_string(
        bundles,
        "T is Physics3D.System:\n"
        "    steel is Physics.Charges.Material:\n"
        "        density: 7800\n"
        "    box is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box:\n"
        "            material: steel\n"
        "    contact is Physics.Interactions.SurfaceContact.Model:\n"
        "        material_1: steel\n"
        "        material_2: steel\n"
        "        friction is Physics.Interactions.Friction.DryConeFriction\n"
        "    ground is Terrain.Terrain:\n"
        "        num_elements_x: 4\n"
        "        num_elements_y: 4\n"
        "    boxes is Simulation.CollisionGroup:\n"
        "        bodies: [box]\n"
        "    others is Simulation.CollisionGroup\n"
        "    apart is Simulation.DisableCollisionPair:\n"
        "        group1: boxes\n"
        "        group2: others\n",
        "");
    // If the text did not evaluate, nothing would enter the simulation and the comparison below
    // would prove nothing.
    ASSERT_TRUE(root && errors.empty());
    auto broken = std::make_shared<UnlistableBody>();
    broken->setName("T.broken");
    broken->setOwner(root);
    root->setDynamic("broken", Korvo::Core::Any::fromObject(broken));
    KorvoZan::KorvoToZanMapper mapper(simulation.get(), "model.korvo");
    auto assembly = mapper.mapObject(root);
    ASSERT_FALSE(mapper.getErrorReporter()->getErrors().empty());
    for (const auto& error : mapper.getErrorReporter()->getErrors()) EXPECT_EQ(error->getErrorCode(), 15u);
    EXPECT_TRUE(assembly->getRigidBodies().empty());
    // The mapper still exists at this point, so the simulation is restored by the failed mapping
    // itself and not by the mapper's destruction.
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(simulation->getSpace()->getEnablePair(zan::Name("kept"), zan::Name("apart")));
}

}  // namespace
