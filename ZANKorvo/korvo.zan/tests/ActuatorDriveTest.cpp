// A drive train driving a joint through an actuator, as a model declares
// it: a motor held at its most torque turns a source shaft, a gear of
// `ratio` passes it to the axle that the actuator's 1-D connector belongs
// to, and the actuator drives a hinge or a prismatic joint to the world.
// Everything starts at rest and nothing else acts along the joint, so the
// joint speeds up at a constant rate: the torque times the ratio over the
// inertia that the ratio reflects onto the joint,
//   a = T r / (I_source r^2 + I_axle + I_actuator + I_load).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace ActuatorDrive {

using KorvoZanTest::number;
using Model = KorvoZanTest::SteppedModel;

constexpr double TORQUE = 1.0;
constexpr double SOURCE_INERTIA = 0.01;
constexpr double AXLE_INERTIA = 0.01;
constexpr double DEFAULT_ACTUATOR_INERTIA = 1e-4;

struct DriveCase {
    const char* name;
    bool prismatic;
    double ratio;
    double load;  // the wheel's moment about the hinge, or the cart's mass
    const char* actuatorLines;
    double actuatorInertia;
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }

// A wheel on a vertical hinge, or a cart on a horizontal rail along x, so
// that gravity does not act along the joint.
std::string drivenJoint(const DriveCase& c) {
    const std::string axis = c.prismatic ? "Math.Vec3.X_AXIS()" : "Math.Vec3.Z_AXIS()";
    const std::string load = c.prismatic ? "        inertia.mass: " + number(c.load) + "\n"
                                         : "        inertia.mass: 1\n"
                                           "        inertia.tensor: Math.Matrix3x3.diag(1, 1, " +
                                               number(c.load) + ")\n";
    const std::string kind = c.prismatic ? "Prismatic" : "Hinge";
    return "T is Physics3D.System:\n"
           "    source is DriveTrain.Shaft:\n"
           "        inertia.inertia: " + number(SOURCE_INERTIA) + "\n"
           "    axle is DriveTrain.Shaft:\n"
           "        inertia.inertia: " + number(AXLE_INERTIA) + "\n"
           // A motor that never reaches its speed gives its most.
           "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
           "        charges: [source.input]\n"
           "        desired_speed: 1e6\n"
           "        min_effort: " + number(-TORQUE) + "\n"
           "        max_effort: " + number(TORQUE) + "\n"
           "    gear is DriveTrain.Gear:\n"
           "        charges: [source.output, axle.input]\n"
           "        ratio: " + number(c.ratio) + "\n"
           "    body is Physics3D.Bodies.RigidBody:\n" + load +
           "        joint_end is Physics3D.Charges.MateConnector:\n"
           "            main_axis: " + axis + "\n"
           "            normal: Math.Vec3.Y_AXIS()\n"
           "    anchor is Physics3D.Charges.MateConnector:\n"
           "        main_axis: " + axis + "\n"
           "        normal: Math.Vec3.Y_AXIS()\n"
           "    joint is Physics3D.Interactions." + kind + ":\n"
           "        charges: [body.joint_end, anchor]\n"
           "    drive is DriveTrain." + kind + "Actuator:\n"
           "        connector_1d: axle.output\n"
           "        mate_3d: joint\n" + c.actuatorLines;
}

class ActuatedJoint : public testing::TestWithParam<DriveCase> {};

TEST_P(ActuatedJoint, SpeedsUpAtTheTorqueTimesTheRatioOverTheReflectedInertia) {
    const DriveCase& c = GetParam();
    Model model(drivenJoint(c));
    const double inertia =
        SOURCE_INERTIA * c.ratio * c.ratio + AXLE_INERTIA + c.actuatorInertia + c.load;
    const double acceleration = TORQUE * c.ratio / inertia;
    const double axis = c.prismatic ? 0 : 2;
    double t = 0;
    for (double until : {0.5, 1.0, 2.0}) {
        model.run(until - t);
        t = until;
        const double expected = acceleration * t;
        const zan::Vec3 velocity =
            c.prismatic ? model.body("body").getVelocity() : model.body("body").getAngularVelocity();
        EXPECT_NEAR(model.joint("joint").getCurrentSpeed() / expected - 1, 0, 1e-4) << "at " << t << " s";
        EXPECT_NEAR(std::abs(velocity[int(axis)]) / expected - 1, 0, 1e-4) << "at " << t << " s";
        EXPECT_NEAR(model.unit("source").getAngularVelocity() / (c.ratio * expected) - 1, 0, 1e-4)
            << "at " << t << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, ActuatedJoint,
    testing::Values(DriveCase{"HingeThroughAReducingGear", false, 4, 2, "", DEFAULT_ACTUATOR_INERTIA},
                    DriveCase{"HingeThroughAnOverdrivingGear", false, 0.5, 2, "", DEFAULT_ACTUATOR_INERTIA},
                    DriveCase{"HingeWithAHeavyActuator", false, 4, 2, "        .zan_actuator_internal_inertia: 2\n",
                              2},
                    DriveCase{"PrismaticThroughAReducingGear", true, 4, 3, "", DEFAULT_ACTUATOR_INERTIA},
                    DriveCase{"PrismaticWithAHeavyActuator", true, 4, 3,
                              "        .zan_actuator_internal_inertia: 3\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace ActuatorDrive
