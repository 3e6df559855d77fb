#pragma once
// One model loaded from text without errors into a simulation of its own,
// its assembly added, with lookups of its bodies, joints and units by the
// model's names and stepping by steps or seconds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zan/Constraint1DOF.h"
#include "zan/RigidBody.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalUnit.h"
#include "zanSDK/Simulation.h"

namespace KorvoZanTest {

constexpr double G = 9.80665;

// The model is the system "T"; its members are looked up as "T.<name>".
class SteppedModel {
public:
    explicit SteppedModel(const std::string& text, double step = 0) {
        if (step > 0) simulation->setTimeStep(step);
        testing::internal::CaptureStdout();
        result = std::make_unique<KorvoZan::Result>(
            KorvoZan::load_korvo_string(simulation.get(), text, KorvoTest::bundles));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(result->errors().empty()) << printed;
        simulation->add(result->assembly());
    }

    zan::RigidBody& body(const std::string& name) const {
        zan::RigidBody* found = result->assembly()->getRigidBody(zan::Name("T." + name), true);
        if (!found) throw std::runtime_error("no body T." + name);
        return *found;
    }
    zan::Constraint& constraint(const std::string& name) const {
        zan::Constraint* found = result->assembly()->getConstraint(zan::Name("T." + name), true);
        if (!found) throw std::runtime_error("no constraint T." + name);
        return *found;
    }
    zan::Constraint1DOF& joint(const std::string& name) const {
        auto* found = dynamic_cast<zan::Constraint1DOF*>(&constraint(name));
        if (!found) throw std::runtime_error("T." + name + " has no single degree of freedom");
        return *found;
    }
    zanPowerLine::RotationalUnit& unit(const std::string& name) const {
        auto* found = dynamic_cast<zanPowerLine::RotationalUnit*>(
            result->korvo_to_zan_mapper()->getPowerLine()->getUnit(zan::Name("T." + name)));
        if (!found) throw std::runtime_error("no unit T." + name);
        return *found;
    }

    double step() const { return simulation->getTimeStep(); }
    int stepsIn(double seconds) const { return int(std::lround(seconds / step())); }
    void run(double seconds) { steps(stepsIn(seconds)); }
    void steps(int count) {
        for (int i = 0; i < count; ++i) simulation->stepForward();
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::unique_ptr<KorvoZan::Result> result;
};

// A number as model text, every digit kept.
inline std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A 2 kg cart on a horizontal rail along x (the prismatic "slide", charges
// [rail, cart.guide]), pushed by a force motor of `force` newtons;
// `slideLines` join the slide and `lines` the model.
inline std::string pushedCart(const std::string& lines = "", double force = 3.0, const std::string& slideLines = "") {
    return "T is Physics3D.System:\n"
           "    rail is Physics3D.Charges.MateConnector:\n"
           "        main_axis: Math.Vec3.X_AXIS()\n"
           "        normal: Math.Vec3.Z_AXIS()\n"
           "    cart is Physics3D.Bodies.RigidBody:\n"
           "        inertia.mass: 2.0\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.2, 0.1, 0.1)\n"
           "        guide is Physics3D.Charges.MateConnector:\n"
           "            main_axis: Math.Vec3.X_AXIS()\n"
           "            normal: Math.Vec3.Z_AXIS()\n"
           "    slide is Physics3D.Interactions.Prismatic:\n"
           "        charges: [rail, cart.guide]\n" +
           slideLines +
           "    push is Physics3D.Interactions.ForceMotor:\n"
           "        charges: [rail, cart.guide]\n"
           "        default_force: " +
           number(force) + "\n" + lines;
}

}  // namespace KorvoZanTest
