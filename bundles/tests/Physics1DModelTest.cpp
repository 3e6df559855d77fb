// One-dimensional models loaded through the loading API with bundles/ as the
// bundle path: bundle defaults, narrowed members, ports and signal natives.

#include <gtest/gtest.h>

#include <algorithm>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/tests/ModelLoading.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
namespace P1 = Korvo::Physics1D;
namespace Signals = Korvo::Physics::Signals;

using KorvoBundleTest::member;

// The dotted lines such as inertia.inertia set a value inside an object that the body already has
// by default, and bare names such as shaft and motor refer to sibling members. The checks go
// through typed C++ accessors, so they cover both the evaluated values and the concrete classes of
// the nested objects.
TEST(Physics1DModels, DrivelineEvaluatesWithNarrowedMembersAndPortCodes) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    shaft is Physics1D.Bodies.RotationalBody:\n"
        "        inertia.inertia: 0.5\n"
        "        kinematics.angle: 1.25\n"
        "        kinematics.velocity: 3\n"
        "    input is Physics1D.Charges.RotationalConnector:\n"
        "        angle: 0.1\n"
        "    output is Physics1D.Charges.RotationalConnector\n"
        "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
        "        desired_speed: 2.5\n"
        "        min_effort: -10\n"
        "        max_effort: 10\n"
        "        charges: [input, output]\n"
        "    angle_out is Physics1D.Signals.RotationalBodyAngleOutput:\n"
        "        body: shaft\n"
        "    speed_out is Physics1D.Signals.RotationalBodyAngularVelocityOutput:\n"
        "        body: shaft\n"
        "    torque_out is Physics1D.Signals.RotationalVelocityMotor1DTorqueOutput:\n"
        "        motor: motor\n"
        "    speed_in is Physics1D.Signals.RotationalVelocityMotor1DVelocityInput:\n"
        "        motor: motor\n"
        "        reference_id: \"drive\"\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);

    // member gives null both for a value that is no object and for an object of another class, so
    // this one assertion covers presence and type before the pointer is used.
    auto shaft = member<P1::Bodies::RotationalBody>(loaded.root, "shaft");
    ASSERT_NE(shaft, nullptr);
    ASSERT_NE(shaft->inertia(), nullptr);
    EXPECT_EQ(shaft->inertia()->inertia(), 0.5);
    ASSERT_NE(shaft->kinematics(), nullptr) << "kinematics is made as RotationalKinematics";
    EXPECT_EQ(shaft->kinematics()->angle(), 1.25);
    EXPECT_EQ(shaft->kinematics()->velocity(), 3.0);
    // Both the body and its nested kinematics must be marked as initialised; the flag on the owner
    // alone would not show that the member was reached.
    EXPECT_TRUE(shaft->isInitialized());
    EXPECT_TRUE(shaft->kinematics()->isInitialized());

    auto motor = member<P1::Interactions::RotationalVelocityMotor>(loaded.root, "motor");
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->desired_speed(), 2.5);
    EXPECT_EQ(motor->min_effort(), -10.0);
    EXPECT_EQ(motor->max_effort(), 10.0);
    // The model text does not set enabled, so this reads the bundle default beside the three
    // assigned values.
    EXPECT_TRUE(motor->enabled());
    auto charges = motor->charges();
    ASSERT_EQ(charges.size(), 2u);
    // Shared pointers compare by address, so this demands the very connectors declared in the
    // model, in list order, and not equal copies of them.
    EXPECT_EQ(charges[0], member<Object>(loaded.root, "input"));
    EXPECT_EQ(charges[1], member<Object>(loaded.root, "output"));
    EXPECT_EQ(std::dynamic_pointer_cast<P1::Charges::RotationalConnector>(charges[0])->angle(), 0.1);

    // Each port's code is the quantity it carries, as a fresh InputOutputType gives it.
    Signals::InputOutputType codes;
    auto angleOut = member<P1::Signals::RotationalBodyAngleOutput>(loaded.root, "angle_out");
    auto speedOut = member<P1::Signals::RotationalBodyAngularVelocityOutput>(loaded.root, "speed_out");
    auto torqueOut = member<P1::Signals::RotationalVelocityMotor1DTorqueOutput>(loaded.root, "torque_out");
    auto speedIn = member<P1::Signals::RotationalVelocityMotor1DVelocityInput>(loaded.root, "speed_in");
    // All four pointers are dereferenced below, so a single failed cast has to stop the test here.
    ASSERT_TRUE(angleOut && speedOut && torqueOut && speedIn);
    EXPECT_EQ(angleOut->type(), codes.Angle());
    EXPECT_EQ(speedOut->type(), codes.AngularVelocity1D());
    EXPECT_EQ(torqueOut->type(), codes.Torque1D());
    // The code names the quantity and not the direction: the velocity input shares its code with
    // the angular velocity output checked above.
    EXPECT_EQ(speedIn->type(), codes.AngularVelocity1D());
    EXPECT_EQ(angleOut->body(), shaft);
    EXPECT_EQ(speedOut->body(), shaft);
    EXPECT_EQ(torqueOut->motor(), motor);
    EXPECT_EQ(speedIn->motor(), motor);
    EXPECT_EQ(speedIn->reference_id(), "drive");
}

TEST(Physics1DModels, MembersTakeTheBundleDefaults) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    body is Physics1D.Bodies.LinearBody\n"
        "    mate is Physics1D.Interactions.Mate\n"
        "    input is Physics1D.Signals.RotationalVelocityMotor1DVelocityInput\n"
        "    codes is Physics.Signals.InputOutputType\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    auto body = member<P1::Bodies::LinearBody>(loaded.root, "body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->inertia(), nullptr);
    // The outer inertia is an object made by default, and the inner one is the number it holds.
    // The pointer is checked first, so a missing default object shows up as a failure and not as a
    // crash.
    EXPECT_EQ(body->inertia()->inertia(), 0.0);
    ASSERT_NE(body->kinematics(), nullptr);
    EXPECT_EQ(body->kinematics()->position(), 0.0);
    EXPECT_EQ(body->kinematics()->velocity(), 0.0);
    auto mate = member<P1::Interactions::Mate>(loaded.root, "mate");
    ASSERT_NE(mate, nullptr);
    EXPECT_TRUE(mate->enabled());
    // With no charges given, the list must be empty, so callers can loop over it without a special
    // case.
    EXPECT_TRUE(mate->charges().empty());
    auto input = member<P1::Signals::RotationalVelocityMotor1DVelocityInput>(loaded.root, "input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->reference_id(), "");
    // A literal pins the number itself. The driveline test compares the same port with a fresh
    // InputOutputType, which would still agree if both were renumbered together. The checks on
    // codes below use literals for the same reason.
    EXPECT_EQ(input->type(), 7);
    auto codes = member<Signals::InputOutputType>(loaded.root, "codes");
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->Position1D(), 1);
    EXPECT_EQ(codes->ControlEvent(), 15);
    EXPECT_EQ(codes->Composite(), 17);
}

TEST(Physics1DModels, SignalNativesEvaluate) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    out is Physics1D.Signals.RotationalBodyAngleOutput\n"
        "    signal is Physics.Signals.ValueOutputSignal: Physics.Signals.ValueOutputSignal.fromAngle(0.5, out)\n"
        "    real is Bool: signal.isReal()\n"
        "    angle is Real: signal.asAngle()\n"
        "    position is Math.Vec3: Physics.Signals.ValueOutputSignal.fromPosition3D(Math.Vec3.fromXYZ(1, 2, 3), out).asPosition3D()\n"
        "    target is Physics1D.Signals.RotationalVelocityMotor1DVelocityInput\n"
        "    command is Physics.Signals.RealInputSignal: Physics.Signals.RealInputSignal.create(3, target)\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    auto signal = member<Signals::ValueOutputSignal>(loaded.root, "signal");
    ASSERT_NE(signal, nullptr);
    // The signal must refer to the port object that was passed in, not to a copy; the command's
    // target is held to the same rule at the end.
    EXPECT_EQ(signal->source(), member<Object>(loaded.root, "out"));
    EXPECT_EQ(loaded.root->getDynamic("real"), Any(true));
    // fromAngle and asAngle name the same quantity, so the 0.5 comes back unchanged. Reading
    // through a different quantity is refused, as the next test shows.
    EXPECT_EQ(loaded.root->getDynamic("angle"), Any(0.5));
    auto position = member<Korvo::Math::Vec3>(loaded.root, "position");
    ASSERT_NE(position, nullptr);
    // z is 3 only if the vector survives being wrapped and unwrapped in one expression with its
    // components in order.
    EXPECT_EQ(position->z(), 3.0);
    auto command = member<Signals::RealInputSignal>(loaded.root, "command");
    ASSERT_NE(command, nullptr);
    // The model passes the whole number 3 where the signal holds a Real, so it must arrive as 3.0.
    EXPECT_EQ(command->value(), 3.0);
    EXPECT_EQ(command->target(), member<Object>(loaded.root, "target"));
}

TEST(Physics1DModels, ReadingAnotherQuantityIsReportedAndTheLoadGoesOn) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    out is Physics1D.Signals.RotationalBodyAngularVelocityOutput\n"
        "    speed is Real: Physics.Signals.ValueOutputSignal.fromAngularVelocity(2, out).asAngle()\n"
        "    after is Real: 1.5\n");
    // An angular velocity and an angle are both single numbers, yet reading one as the other must
    // be reported. So the signal checks which quantity it carries and not merely whether its value
    // is a number.
    EXPECT_NE(std::find(loaded.errors.begin(), loaded.errors.end(), 30006ul), loaded.errors.end());
    ASSERT_NE(loaded.root, nullptr);
    // after is declared below the failing member, so its value shows that the error did not end
    // the evaluation of the model.
    EXPECT_EQ(loaded.root->getDynamic("after"), Any(1.5));
}

}  // namespace
