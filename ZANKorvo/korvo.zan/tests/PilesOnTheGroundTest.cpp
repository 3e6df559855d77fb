// Piles of boxes resting on a kinematic ground box, loaded from model text:
// a stack stands still and gains no energy, and a pile moves the same, bit
// for bit, whatever else stands on the same ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvo.zan/tests/SteppedModel.h"

namespace {

using KorvoZanTest::G;
using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

const double EDGE = 0.2;

std::string ground() {
    return "    ground is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(8, 8, 0.2)\n"
           "    kinematically_controlled: [ground]\n";
}

// A 0.2 m cube named `name` whose centre starts at (x, y, z).
std::string cube(const std::string& name, double x, double y, double z) {
    return "    " + name + " is Physics3D.Bodies.RigidBody:\n" +
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(" + number(x) + ", " + number(y) + ", " +
           number(z) + ")\n" +
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n";
}

// `boxes` cubes stacked on the ground at (x, y), each resting on the one
// below, named prefix0 (the lowest) and up.
std::string stack(const std::string& prefix, int boxes, double x = 0, double y = 0) {
    std::string text;
    for (int i = 0; i < boxes; ++i) text += cube(prefix + std::to_string(i), x, y, EDGE / 2 + EDGE * i);
    return text;
}

// Kinetic and potential energy of the bodies.
double energy(const SteppedModel& model, const std::vector<std::string>& names) {
    double e = 0;
    for (const std::string& name : names) {
        zan::RigidBody& b = model.body(name);
        const double m = b.getMassProperties()->getMass();
        // A cube's inertia is the same about every axis.
        const double inertia = m * EDGE * EDGE / 6;
        e += m * G * b.getPosition()[2] + 0.5 * m * b.getVelocity().length2() +
             0.5 * inertia * b.getAngularVelocity().length2();
    }
    return e;
}

double fastest(const SteppedModel& model, const std::vector<std::string>& names) {
    double speed = 0;
    for (const std::string& name : names) speed = std::max(speed, model.body(name).getVelocity().length());
    return speed;
}

class RestingStack : public testing::TestWithParam<int> {};

// Equal cubes stacked on the ground at the default step settle within a
// second and stand still: below 1 mm/s from then on, and never above the
// energy they started with.
TEST_P(RestingStack, StandsStillAndGainsNoEnergy) {
    const int boxes = GetParam();
    SteppedModel model("T is Physics3D.System:\n" + ground() + stack("box", boxes));
    std::vector<std::string> names;
    for (int i = 0; i < boxes; ++i) names.push_back("box" + std::to_string(i));
    const double start = energy(model, names);
    double gained = 0;
    double settledSpeed = 0;
    for (int i = 0, n = model.stepsIn(10); i < n; ++i) {
        model.steps(1);
        gained = std::max(gained, energy(model, names) - start);
        if (i >= model.stepsIn(1)) settledSpeed = std::max(settledSpeed, fastest(model, names));
    }
    EXPECT_LT(settledSpeed, 1e-3);
    EXPECT_LE(gained, 1e-9 * start);
    const zan::Vec3 top = model.body(names.back()).getPosition();
    EXPECT_NEAR(top[0], 0, 1e-4);
    EXPECT_NEAR(top[1], 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(PilesOnTheGround, RestingStack, testing::Values(2, 5, 10),
                         [](const auto& info) { return "Of" + std::to_string(info.param) + "Boxes"; });

// Three cubes let go a little apart and a little aside, so that they fall
// onto one another and settle.
std::string loosePile() {
    return cube("loose0", 0, 0, 0.11) + cube("loose1", 0.03, 0, 0.33) + cube("loose2", 0, 0.03, 0.55);
}

// Three cubes 2 m away, stacked and locked to one another and to the ground.
std::string lockedPile() {
    auto lock = [](const std::string& name, const std::string& lower, const std::string& upper) {
        return "    " + name + " is Physics3D.Interactions.Lock:\n        charges: [" + lower + ", " + upper + "]\n";
    };
    std::string text = stack("locked", 3, 2, 0);
    text += "    ground_top is Physics3D.Charges.MateConnector:\n"
            "        position: Math.Vec3.fromXYZ(2, 0, 0)\n";
    text += lock("base", "ground_top", "locked0.bottom") + lock("first", "locked0.top", "locked1.bottom") +
            lock("second", "locked1.top", "locked2.bottom");
    return text;
}

// Each locked cube carries a connector at the middle of its top and of its
// bottom face.
std::string withFaceConnectors(std::string text) {
    const std::string faces = "        top is Physics3D.Charges.MateConnector:\n"
                              "            position: Math.Vec3.fromXYZ(0, 0, 0.1)\n"
                              "        bottom is Physics3D.Charges.MateConnector:\n"
                              "            position: Math.Vec3.fromXYZ(0, 0, -0.1)\n";
    const std::string shape = "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n";
    for (std::size_t at = text.find("    locked"); at != std::string::npos; at = text.find("    locked", at + 1)) {
        const std::size_t end = text.find(shape, at) + shape.size();
        text.insert(end, faces);
    }
    return text;
}

// The loose cubes' places and velocities after every step for two seconds.
std::vector<double> trajectory(const std::string& text) {
    SteppedModel model(text);
    std::vector<double> states;
    for (int i = 0, n = model.stepsIn(2); i < n; ++i) {
        model.steps(1);
        for (const char* name : {"loose0", "loose1", "loose2"}) {
            const zan::RigidBody& b = model.body(name);
            const zan::AffineMatrix4x4 m = b.getTransform();
            states.insert(states.end(), m.ptr(), m.ptr() + 16);
            for (int k = 0; k < 3; ++k) states.push_back(b.getVelocity()[k]);
        }
    }
    return states;
}

class UnrelatedPile : public testing::TestWithParam<bool> {};

// The loose pile moves the same, bit for bit, with a locked pile on the same
// ground or without, declared before it or after.
TEST_P(UnrelatedPile, ChangesNothingOfAPileThatOnlySharesTheGround) {
    const std::string header = "T is Physics3D.System:\n" + ground();
    const std::vector<double> alone = trajectory(header + loosePile());
    const std::string locked = withFaceConnectors(lockedPile());
    const std::vector<double> beside =
        trajectory(GetParam() ? header + locked + loosePile() : header + loosePile() + locked);
    ASSERT_EQ(alone.size(), beside.size());
    EXPECT_TRUE(alone == beside);
}

INSTANTIATE_TEST_SUITE_P(PilesOnTheGround, UnrelatedPile, testing::Bool(),
                         [](const auto& info) { return info.param ? "DeclaredFirst" : "DeclaredAfter"; });

}  // namespace
