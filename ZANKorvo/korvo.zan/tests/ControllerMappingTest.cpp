// Motors, ranges and springs on joint controllers; finding the mate of an
// interaction and a joint's angle; a hinge built from its connectors that a
// velocity motor turns at its speed.

#include <limits>

#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
namespace Interactions = Korvo::Physics3D::Interactions;
using Mapper = KorvoZan::KorvoToZanMapper;

// The largest finite double stands for the compliance of an infinitely soft motor; it keeps an
// actual infinity out of the controller.
constexpr double kLargest = std::numeric_limits<double>::max();

class Controllers : public MapperFixture {
protected:
    // Hides the fixture's load: it puts the system's header in front, so the members must be
    // indented by four spaces, and it makes a fresh joint. Tests have to call it before they touch
    // joint, which is null until then.
    void load(const std::string& members) {
        MapperFixture::load("Test is Physics3D.System:\n" + members);
        // The joint has no bodies and is not added to the simulation; it serves as a holder of the
        // motor, range and lock controllers.
        joint = new zan::Hinge(nullptr, nullptr);
    }
    zan::ref_ptr<zan::Hinge> joint;
};

// The gain is source text, so a row can hold an expression that the model evaluates.
struct GainCase {
    const char* name;
    const char* gain;
    double compliance;
};

class MotorGain : public Controllers, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MotorGain, IsTheInverseComplianceOrAnInfinitelySoftMotor) {
    load(std::string("    motor is Physics3D.Interactions.RotationalVelocityMotor:\n        gain: ") + GetParam().gain +
         "\n");
    Mapper::enableVelocityMotorInteraction(*joint->getMotor1D(), *get<Interactions::VelocityMotor>("motor"));
    // The compliance is the inverse of the gain: 1 / 1e4 = 1e-4.
    EXPECT_DOUBLE_EQ(joint->getMotor1D()->getCompliance(), GetParam().compliance);
}

// Zero and negative gains have no usable inverse and give the softest motor. 1e-300 / 1e10 is
// about 1e-310, still positive as a subnormal number, but its inverse of 1e310 exceeds the largest
// double of about 1.8e308. Checking the sign of the gain alone would therefore let an infinity
// through.
INSTANTIATE_TEST_SUITE_P(Table, MotorGain,
                         ::testing::Values(GainCase{"Positive", "1e4", 1e-4}, GainCase{"Zero", "0", kLargest},
                                           GainCase{"Negative", "-5", kLargest},
                                           GainCase{"SoSmallItsInverseOverflows", "1e-300 / 1e10", kLargest}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controllers, AVelocityMotorSetsSpeedEffortAndNameEvenWhenDisabled) {
    load("    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        enabled: false\n"
         "        desired_speed: 2.5\n"
         "        min_effort: -3\n"
         "        max_effort: 4\n");
    zan::TargetSpeedController& motor = *joint->getMotor1D();
    Mapper::enableVelocityMotorInteraction(motor, *get<Interactions::VelocityMotor>("motor"));
    // Disabling affects the enable flag alone; speed, effort range and name are written all the
    // same.
    EXPECT_FALSE(motor.getEnable());
    EXPECT_EQ(motor.getSpeed(), 2.5);
    EXPECT_EQ(motor.getForceRange(0), zan::RangeReal(-3, 4));
    EXPECT_EQ(motor.getName().str(), "Test.motor");
    EXPECT_FALSE(motor.getLockedAtZeroSpeed());
}

TEST_F(Controllers, OpenEffortBoundsBecomeTheEnginesInfinity) {
    load("    motor is Physics3D.Interactions.RotationalVelocityMotor\n"
         "    range is Physics3D.Interactions.RotationalRange\n");
    Mapper::enableVelocityMotorInteraction(*joint->getMotor1D(), *get<Interactions::VelocityMotor>("motor"));
    Mapper::enableRangeInteraction(*joint->getRange1D(), *get<Interactions::RangeInteraction1DOF>("range"));
    // Bounds left unset in the model arrive as the engine's own infinity on both sides, so the
    // effort is unlimited.
    EXPECT_EQ(joint->getMotor1D()->getForceRange(0), zan::RangeReal(-zan::Infinity, zan::Infinity));
    EXPECT_EQ(joint->getRange1D()->getForceRange(0), zan::RangeReal(-zan::Infinity, zan::Infinity));
    // The range's ends are open in the same way: a range without start and end restricts nothing,
    // although it is enabled.
    EXPECT_EQ(joint->getRange1D()->getRange(), zan::RangeReal(-zan::Infinity, zan::Infinity));
    EXPECT_TRUE(joint->getRange1D()->getEnable());
}

TEST_F(Controllers, AZeroSpeedSpringTakesItsRelaxationTimeAndKeepsTheGainsCompliance) {
    load("    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        gain: 1e4\n"
         "        zero_speed_as_spring: true\n"
         "        zero_speed_spring_damping is Physics.Interactions.Damping.ConstraintRelaxationTimeDamping:\n"
         "            time: 0.3\n");
    zan::TargetSpeedController& motor = *joint->getMotor1D();
    Mapper::enableVelocityMotorInteraction(motor, *get<Interactions::VelocityMotor>("motor"));
    EXPECT_TRUE(motor.getLockedAtZeroSpeed());
    // A relaxation time is taken as it is, unlike mechanical damping, which is divided by a
    // stiffness first. The compliance still comes from the gain, 1 / 1e4.
    EXPECT_EQ(motor.getDamping(0), 0.3);
    EXPECT_DOUBLE_EQ(motor.getCompliance(0), 1e-4);
}

// The effort is used for the torque motor and the force motor alike, and the lines are appended to
// both, so they must be whole lines indented by eight spaces.
struct EffortCase {
    const char* name;
    const char* effort;  // the default torque and force
    const char* lines;   // further members of both motors
    bool enabled;
    double expected;
};

class EffortMotor : public Controllers, public ::testing::WithParamInterface<EffortCase> {};

TEST_P(EffortMotor, DrivesAtZeroSpeedWithItsClampedEffort) {
    const EffortCase& c = GetParam();
    load(std::string("    torque is Physics3D.Interactions.TorqueMotor:\n        default_torque: ") + c.effort + "\n" +
         c.lines + "    force is Physics3D.Interactions.ForceMotor:\n        default_force: " + c.effort + "\n" +
         c.lines);
    // The fixture's joint is a hinge, whose motor turns; the force motor needs a joint that
    // slides.
    zan::ref_ptr<zan::Prismatic> prismatic = new zan::Prismatic(nullptr, nullptr);
    Mapper::enableEffortMotorInteraction(*joint->getMotor1D(), *get<Interactions::TorqueMotor>("torque"));
    Mapper::enableEffortMotorInteraction(*prismatic->getMotor1D(), *get<Interactions::ForceMotor>("force"));
    // A constant effort is expressed through a speed controller: it aims at speed 0 with almost no
    // compliance, but both ends of its force range are the same value, so the effort it applies
    // can only be that one.
    for (zan::TargetSpeedController* motor : {joint->getMotor1D(), prismatic->getMotor1D()}) {
        EXPECT_EQ(motor->getEnable(), c.enabled);
        EXPECT_EQ(motor->getSpeed(), 0);
        EXPECT_EQ(motor->getCompliance(0), 1e-16);
        EXPECT_EQ(motor->getForceRange(0), zan::RangeReal(c.expected, c.expected));
    }
    EXPECT_EQ(joint->getMotor1D()->getName().str(), "Test.torque");
    EXPECT_EQ(prismatic->getMotor1D()->getName().str(), "Test.force");
}

const char* kBounds = "        min_effort: -20\n        max_effort: 20\n";

// An effort of 50 is cut to 20 and one of -50 raised to -20. With crossed bounds the lower one
// decides: 0 capped at 1 stays 0 and is then raised to 3, whereas applying the lower bound first
// would end at 1. The disabled motor has no bounds, so its 5 passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, EffortMotor,
    ::testing::Values(EffortCase{"WithinItsBounds", "5", kBounds, true, 5},
                      EffortCase{"AboveItsUpperBound", "50", kBounds, true, 20},
                      EffortCase{"BelowItsLowerBound", "-50", kBounds, true, -20},
                      EffortCase{"CrossedBoundsGiveTheLowerOne", "0", "        min_effort: 3\n        max_effort: 1\n",
                                 true, 3},
                      EffortCase{"ADisabledMotorStaysDisabled", "5", "        enabled: false\n", false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controllers, ARangeOrdersItsEndsAndTakesItsSoftness) {
    load("    range is Physics3D.Interactions.RotationalRange:\n"
         "        start: 1\n"
         "        end: -1\n"
         "        min_effort: -7\n"
         "        max_effort: 7\n"
         "        deformation is Physics.Interactions.Deformation.ElasticDeformation:\n"
         "            stiffness: 100\n"
         "        damping is Physics.Interactions.Damping.MechanicalDamping:\n"
         "            damping: 5\n"
         "    spring is Physics3D.Interactions.TorsionSpring:\n"
         "        angle: 0.75\n"
         "    linear is Physics3D.Interactions.LinearSpring:\n"
         "        position: -0.25\n");
    zan::RangeController& range = *joint->getRange1D();
    Mapper::enableRangeInteraction(range, *get<Interactions::RangeInteraction1DOF>("range"));
    EXPECT_TRUE(range.getEnable());
    // The ends are given as 1 and -1 and come back sorted, so the controller gets a range whose
    // lower end is not above its upper end.
    EXPECT_EQ(range.getRange(), zan::RangeReal(-1, 1));
    EXPECT_EQ(range.getForceRange(0), zan::RangeReal(-7, 7));
    // The softness follows from the stiffness: compliance 1 / 100 = 0.01, and relaxation time 5 /
    // 100 = 0.05 from the mechanical damping.
    EXPECT_DOUBLE_EQ(range.getCompliance(0), 0.01);
    EXPECT_DOUBLE_EQ(range.getDamping(0), 0.05);
    EXPECT_EQ(range.getName().str(), "Test.range");
    Mapper::setSpringPositionOrAngle(*joint->getLock1D(), *get<Interactions::TorsionSpring>("spring"));
    EXPECT_EQ(joint->getLock1D()->getPosition(), 0.75);
    // Uses the same lock again, so this position replaces the torsion spring's 0.75. The angle of
    // the one spring and the position of the other end up in the same field.
    Mapper::setSpringPositionOrAngle(*joint->getLock1D(), *get<Interactions::LinearSpring>("linear"));
    EXPECT_EQ(joint->getLock1D()->getPosition(), -0.25);
}

TEST_F(Controllers, AnAngleIsFoundByItsType) {
    // The connector is not used; the call is needed because load creates the joint.
    load("    connector is Physics3D.Charges.MateConnector\n");
    EXPECT_EQ(Mapper::findAngleOfType(*joint->getAttachmentPair(), zan::Angle::ROTATIONAL)->getType(),
              zan::Angle::ROTATIONAL);
    // A hinge can only turn, so the search for a translational angle gives null, which callers
    // have to expect. The cylindrical joint below also slides and has one.
    EXPECT_FALSE(Mapper::findAngleOfType(*joint->getAttachmentPair(), zan::Angle::TRANSLATIONAL));
    zan::ref_ptr<zan::CylindricalJoint> cylindrical = new zan::CylindricalJoint(nullptr, nullptr);
    EXPECT_TRUE(Mapper::findAngleOfType(*cylindrical->getAttachmentPair(), zan::Angle::TRANSLATIONAL));
}

class ControllerMapping : public MapperFixture {};

TEST_F(ControllerMapping, AnInteractionFindsTheNewestMateWithItsCharges) {
    // The charges are lists whose order and length both matter to the search. ab and ab2 share the
    // same list, so they can be told apart only by when they were recorded.
    load("Test is Physics3D.System:\n"
         "    a is Physics3D.Charges.MateConnector\n"
         "    b is Physics3D.Charges.MateConnector\n"
         "    c is Physics3D.Charges.MateConnector\n"
         "    ab is Physics3D.Interactions.Hinge:\n"
         "        charges: [a, b]\n"
         "    ac is Physics3D.Interactions.Hinge:\n"
         "        charges: [a, c]\n"
         "    ab2 is Physics3D.Interactions.Prismatic:\n"
         "        charges: [a, b]\n"
         "    aOnly is Physics3D.Interactions.Lock:\n"
         "        charges: [a]\n"
         "    toB is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [a, b]\n"
         "    toC is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [a, c]\n"
         "    reversed is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [b, a]\n"
         "    single is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [a]\n"
         "    three is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [a, b, c]\n"
         "    none is Physics3D.Interactions.RotationalVelocityMotor\n");
    for (const char* mate : {"ab", "ac", "ab2", "aOnly"}) {
        // The recording order defines which mate is newest, so ab2 has to come after ab.
        Access::recordMate(*mapper, get<Interactions::Mate>(mate));
    }
    auto find = [&](const char* interaction) {
        return mapper->findMateWithSameCharges(get<Korvo::Physics::Interactions::Interaction>(interaction));
    };
    // Both ab and ab2 match [a, b]; the one recorded last is returned.
    EXPECT_EQ(find("toB"), get<Interactions::Mate>("ab2"));
    EXPECT_EQ(find("toC"), get<Interactions::Mate>("ac"));
    // The whole list has to match: ab, ac and ab2 also start with a, but have a second charge.
    EXPECT_EQ(find("single"), get<Interactions::Mate>("aOnly"));
    // [b, a] holds the same connectors as ab, but in the other order, and that is no match.
    EXPECT_EQ(find("reversed"), nullptr);
    EXPECT_EQ(find("three"), nullptr);
    // An interaction without charges finds nothing, rather than matching some mate by default.
    EXPECT_EQ(find("none"), nullptr);
    // A mate never finds itself.
    EXPECT_EQ(find("ab2"), get<Interactions::Mate>("ab"));
}

TEST_F(ControllerMapping, AHingeFromItsConnectorsTurnsAtItsMotorsSpeed) {
    // The pivot sits at the arm's origin, which is placed at (0, 0, 1), the same point as the
    // anchor. The two frames already coincide, so the hinge starts without an error to correct.
    load("Test is Physics3D.System:\n"
         "    arm is Physics3D.Bodies.RigidBody:\n"
         "        inertia.mass: 2\n"
         "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)\n"
         "        box is Physics3D.Charges.Box:\n"
         "            size: Math.Vec3.fromXYZ(1, 0.1, 0.1)\n"
         "            local_transform.position.x: 0.5\n"
         "        pivot is Physics3D.Charges.MateConnector\n"
         "    anchor is Physics3D.Charges.MateConnector:\n"
         "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
         "    hinge is Physics3D.Interactions.Hinge:\n"
         "        charges: [arm.pivot, anchor]\n"
         "        enable_snap: false\n"
         "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [arm.pivot, anchor]\n"
         "        desired_speed: 1.5\n");
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    auto hinge = get<Interactions::Hinge>("hinge");
    zan::RigidBodyRef arm = mapper->lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>("arm"));
    // As the joint builders do: the body's side first, the world's second.
    zan::ref_ptr<zan::Frame> pivot = mapper->mapMateConnector(hinge->charges()[0]);
    // The anchor belongs to the system itself, which has no offset here, so its position is also
    // its place in the world.
    zan::ref_ptr<zan::Frame> anchor = mapper->mapMateConnector(hinge->charges()[1]);
    EXPECT_EQ(pivot->getLocalTranslate(), zan::Vec3(0, 0, 0));
    EXPECT_EQ(anchor->getLocalTranslate(), zan::Vec3(0, 0, 1));
    // The null second body stands for the world, so the anchor frame is read in world coordinates.
    // The body comes first, which also gives the motor's speed and the arm's rotation the same
    // sign, as the checks below expect.
    zan::ref_ptr<zan::Hinge> joint = new zan::Hinge(arm.get(), pivot.get(), nullptr, anchor.get());
    KorvoZan::Internal::setHingeRegularization(*joint, hinge);
    Mapper::mapHingeFriction(*joint, hinge);
    // Regularization, friction and motor are all set before the joint enters the simulation, so
    // they hold from the first step.
    Mapper::enableVelocityMotorInteraction(*joint->getMotor1D(), *get<Interactions::VelocityMotor>("motor"));
    simulation->add(joint.get());
    step(60);
    EXPECT_NEAR(joint->getCurrentSpeed(), 1.5, 1e-6);
    // The connectors keep their default axes, so the hinge turns about z and the joint's speed is
    // the z component of the arm's angular velocity. Gravity acts along that axis and does not
    // work against the motor.
    EXPECT_NEAR(arm->getAngularVelocity().z(), 1.5, 1e-6);
    // The 60 steps amount to one second, which at a speed of 1.5 gives an angle of 1.5. The
    // tolerance of 0.05 is about two steps of travel, 1.5 / 60 = 0.025 each.
    EXPECT_NEAR(joint->getAngle(), 1.5, 0.05);
    // The hinge holds the arm's pivot in place against gravity.
    EXPECT_NEAR(arm->getPosition().z(), 1, 1e-3);
}

}  // namespace
