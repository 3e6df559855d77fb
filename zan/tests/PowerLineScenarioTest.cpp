// What the power line does to small drive trains, each checked against the
// one-dimensional dynamics it should follow.

#include "Scene.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Differential.h"
#include "zanDriveTrain/Gear.h"
#include "zanDriveTrain/HolonomicGear.h"
#include "zanDriveTrain/Shaft.h"
#include "zanDriveTrain/TorqueConverter.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalActuator.h"
#include "zanPowerLine/TranslationalActuator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zanPowerLine;
using namespace zanDriveTrain;
using zan::ref_ptr;
using zanTest::step;

// The closed-form expectations below are built on this step length. No test sets a step on the
// simulation, so they hold only while its default step is also 1/60 s.
const double kStep = 1.0 / 60.0;

// A simulation holding one power line.
struct Line {
    // Must be declared before the power line, because members are built in this order and the
    // constructor adds one to the other.
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<PowerLine> line = new PowerLine();

    Line() { sim->add(line.get()); }

    // Makes a shaft of the given inertia that is already part of the line, so the next step moves
    // it. The default name is empty, since the tests address units by pointer.
    ref_ptr<RotationalUnit> unit(double inertia, const char* name = "") {
        ref_ptr<RotationalUnit> u = new Shaft();
        u->setName(name);
        u->setInertia(inertia);
        line->add(u.get());
        return u;
    }
    // Adds a motor, or with target speed 0 a brake. The range is symmetric, so it can push as hard
    // backwards as forwards, and by default it has no limit, which makes the target speed binding.
    ref_ptr<VelocityConstraint> drive(RotationalUnit* u, double speed, double maxTorque = zan::Infinity) {
        ref_ptr<VelocityConstraint> c = new VelocityConstraint(u);
        c->setTargetVelocity(speed);
        c->setForceRange(zan::RangeReal(-maxTorque, maxTorque));
        line->add(c.get());
        return c;
    }
    // Steps n times with a torque on the unit in every step.
    void push(RotationalUnit* u, double torque, int n) {
        for (int i = 0; i < n; ++i) {
            // A load is used up by the step that follows it, so it has to be added again on each
            // pass to act as a constant torque.
            u->getRotationalDimension()->addLoad(torque);
            sim->stepForward();
        }
    }
};

TEST(PowerLineScenario, ConstantTorqueAcceleratesAUnitByTorqueOverInertia) {
    Line l;
    auto u = l.unit(2.0);
    l.push(u.get(), 5.0, 120);
    // 2.5 rad/s2 over 120 steps, or 2 s, gives 5 rad/s. The velocity is updated before the angle,
    // so the angle sums the steps 1 to 120 and comes to 5.0417 rad instead of the continuous 5.
    EXPECT_NEAR(u->getAngularVelocity(), 5.0 / 2.0 * 120 * kStep, 1e-9);
    // Semi-implicit Euler, as for bodies.
    EXPECT_NEAR(u->getAngle(), 5.0 / 2.0 * kStep * kStep * 120 * 121 / 2, 1e-9);
    // The load acts for one step only.
    step(*l.sim, 10);
    EXPECT_NEAR(u->getAngularVelocity(), 5.0 / 2.0 * 120 * kStep, 1e-9);
}

TEST(PowerLineScenario, UnitOutsideASimulationDoesNotMove) {
    ref_ptr<PowerLine> line = new PowerLine();
    ref_ptr<RotationalUnit> u = new RotationalUnit();
    line->add(u.get());
    u->addLoad(3);
    // The line is never added to this simulation, so stepping it must leave the unit and its
    // pending load alone.
    auto sim = zanTest::simulation();
    step(*sim, 5);
    EXPECT_EQ(u->getAngularVelocity(), 0);
}

TEST(PowerLineScenario, UnitReachedByTwoPowerLinesMovesOncePerStep) {
    Line l;
    auto a = l.unit(1.0);
    ref_ptr<PowerLine> other = new PowerLine();
    ref_ptr<RotationalUnit> b = new RotationalUnit();
    other->add(b.get());
    ASSERT_TRUE(b->connect(a.get()));
    l.sim->add(other.get());
    a->setAngularVelocity(1.0);
    step(*l.sim, 60);
    // The connection shares the speed of 1 rad/s between two equal inertias, leaving 0.5 rad/s,
    // which also relies on a default inertia of 1. Sixty steps make 1 s and so 0.5 rad. If each
    // power line moved the unit once, the angle would be about twice that.
    EXPECT_NEAR(a->getAngle(), 0.5 * 60 * kStep, 1e-6);
    EXPECT_NEAR(b->getAngle(), a->getAngle(), 1e-6);
}

TEST(PowerLineScenario, VelocityConstraintReachesItsTargetWithinItsForceRange) {
    Line l;
    auto u = l.unit(1.0);
    auto c = l.drive(u.get(), 3.0, 1000);
    step(*l.sim, 1);
    EXPECT_NEAR(u->getAngularVelocity(), 3.0, 1e-6);
    // Bringing inertia 1 from rest to 3 rad/s in one step takes 3 * 60 = 180 N m, well inside the
    // limit of 1000. Once the target is reached, nothing resists the unit and the torque falls to
    // zero.
    EXPECT_NEAR(c->getCurrentTorque(), 3.0 / kStep, 1e-3);
    step(*l.sim, 10);
    EXPECT_NEAR(u->getAngularVelocity(), 3.0, 1e-6);
    EXPECT_NEAR(c->getCurrentTorque(), 0, 1e-3);
}

TEST(PowerLineScenario, VelocityConstraintSaturatesAtItsForceRange) {
    Line l;
    auto u = l.unit(2.0);
    auto c = l.drive(u.get(), 3.0, 0.5);
    step(*l.sim, 60);
    // 0.25 rad/s after 1 s is still far below the target of 3, so the constraint pushes at its
    // limit in all 60 steps.
    EXPECT_NEAR(u->getAngularVelocity(), 0.5 / 2.0 * 60 * kStep, 1e-9);
    EXPECT_NEAR(c->getCurrentTorque(), 0.5, 1e-12);
    // An uneven range pushes with its upper end towards a higher target.
    c->setForceRange(zan::RangeReal(-0.1, 0.3));
    // Measured from here because the unit is already turning. The new limit adds 0.15 rad/s, which
    // ends near 0.4 and so still short of the target.
    double before = u->getAngularVelocity();
    step(*l.sim, 60);
    EXPECT_NEAR(u->getAngularVelocity() - before, 0.3 / 2.0 * 60 * kStep, 1e-9);
}

TEST(PowerLineScenario, DisabledOrUnaddedVelocityConstraintDoesNothing) {
    Line l;
    auto u = l.unit(1.0);
    auto c = l.drive(u.get(), 3.0);
    c->setEnable(false);
    // Refers to the unit but is never added to the line, so its target of 7 must not show in the
    // speed.
    ref_ptr<VelocityConstraint> loose = new VelocityConstraint(u.get());
    loose->setTargetVelocity(7);
    step(*l.sim, 5);
    EXPECT_EQ(u->getAngularVelocity(), 0);
    EXPECT_EQ(c->getCurrentTorque(), 0);
}

struct GearCase {
    std::string name;
    // Input speed over output speed, so a ratio above 1 slows the output and raises its torque.
    double ratio;
};

class GearRatio : public testing::TestWithParam<GearCase> {};

TEST_P(GearRatio, OutputTurnsAtInputOverRatioWithRatioTimesTheTorque) {
    const double r = GetParam().ratio;
    const double jIn = 0.5, jOut = 3.0, torque = 2.0;
    Line l;
    auto in = l.unit(jIn);
    auto out = l.unit(jOut);
    ref_ptr<Gear> gear = new Gear(r);
    ASSERT_TRUE(gear->connect(INPUT, OUTPUT, in.get()));
    ASSERT_TRUE(gear->connect(OUTPUT, INPUT, out.get()));
    l.line->add(gear.get());
    l.push(in.get(), torque, 60);
    // Seen from the input, the output inertia counts divided by the ratio squared. For ratio 2
    // this is 2 / (0.5 + 3 / 4) = 1.6 rad/s2, so after 1 s the input turns at 1.6 rad/s and the
    // output at 0.8.
    double alphaIn = torque / (jIn + jOut / (r * r));
    EXPECT_NEAR(in->getAngularVelocity(), alphaIn * 60 * kStep, 1e-6);
    EXPECT_NEAR(out->getAngularVelocity(), in->getAngularVelocity() / r, 1e-6);
    // The constraint force is the torque on the output side, 3 * 0.8 = 2.4 N m for ratio 2. The
    // input feels half of it, 1.2, which leaves 0.8 of the 2 N m to accelerate its own inertia of
    // 0.5 at 1.6.
    EXPECT_NEAR(gear->getConstraint()->getCurrentForce(), jOut * alphaIn / r, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(PowerLineScenario, GearRatio,
                         testing::Values(GearCase{"Two", 2.0}, GearCase{"Half", 0.5}, GearCase{"One", 1.0}),
                         [](const testing::TestParamInfo<GearCase>& info) { return info.param.name; });

TEST(PowerLineScenario, HolonomicGearKeepsTheAnglesInRatio) {
    Line l;
    auto in = l.unit(1.0);
    auto out = l.unit(1.0);
    ref_ptr<HolonomicGear> gear = new HolonomicGear(2.0);
    // A compliance this small makes the coupling nearly rigid, which the tolerance of 1e-4 on the
    // angles depends on.
    gear->setViscousCompliance(1e-8);
    gear->setViscousDamping(0.05);
    in->connect(gear.get());
    out->connect(gear.get());
    l.line->add(gear.get());
    l.drive(in.get(), 4.0);
    step(*l.sim, 120);
    // After 2 s the input has turned about 8 rad and the output about 4. Comparing angles shows
    // drift that matching speeds alone would hide.
    EXPECT_NEAR(in->getAngle(), 2.0 * out->getAngle(), 1e-4);
    EXPECT_NEAR(out->getAngularVelocity(), 2.0, 1e-4);
}

TEST(PowerLineScenario, GearWithoutAStiffnessCouplesNothing) {
    Line l;
    auto in = l.unit(1.0);
    auto out = l.unit(1.0);
    ref_ptr<HolonomicGear> gear = new HolonomicGear(2.0);
    // In floating point this is infinity, which amounts to zero stiffness, and the damping on the
    // next line is NaN.
    gear->setViscousCompliance(1.0 / 0.0);
    gear->setViscousDamping(0.0 / 0.0);
    in->connect(gear.get());
    out->connect(gear.get());
    l.drive(in.get(), 4.0);
    step(*l.sim, 10);
    EXPECT_NEAR(in->getAngularVelocity(), 4.0, 1e-6);
    // Compared exactly, so a NaN that leaked from the damping into the output's speed would fail
    // here too.
    EXPECT_EQ(out->getAngularVelocity(), 0);
}

// A differential of ratio 2 whose input is driven at 4 rad/s.
struct DifferentialLine : Line {
    // These initializers can call unit() because the base Line, with its simulation and power
    // line, is complete before they run. The outputs get inertias 1 and 3 so that equal torques
    // give them different speeds.
    ref_ptr<RotationalUnit> in = unit(1.0);
    ref_ptr<RotationalUnit> a = unit(1.0);
    ref_ptr<RotationalUnit> b = unit(3.0);
    ref_ptr<Differential> diff = new Differential(2.0);

    DifferentialLine() {
        diff->connect(INPUT, OUTPUT, in.get());
        diff->connect(OUTPUT, INPUT, a.get());
        diff->connect(OUTPUT, INPUT, b.get());
        line->add(diff.get());
    }
};

TEST(PowerLineScenario, OpenDifferentialGivesTheOutputsEqualTorques) {
    DifferentialLine d;
    d.push(d.in.get(), 6.0, 60);
    // The input turns at the ratio times the mean output speed, and with ratio 2 that is the plain
    // sum. Here each output gets 18/7 N m, so after 1 s the speeds are about 2.57 and 0.86, and
    // the input turns at 3.43.
    EXPECT_NEAR(d.in->getAngularVelocity(), (d.a->getAngularVelocity() + d.b->getAngularVelocity()), 1e-6);
    // Equal torques: the lighter output turns three times as fast.
    EXPECT_NEAR(d.a->getAngularVelocity(), 3.0 * d.b->getAngularVelocity(), 1e-6);
    // Rules out a drive train at rest, which would satisfy both equations above with zeros.
    EXPECT_GT(d.b->getAngularVelocity(), 0);
}

struct DrivenDifferentialCase {
    std::string name;
    bool lock;
    bool brakeA;
    // Expected speeds of the two outputs in rad/s. Their mean is 4 / 2 = 2 in each case: with a
    // held at 0 the open differential gives b all of 4, while the lock gives 2 to both.
    double a;
    double b;
};

class DrivenDifferential : public testing::TestWithParam<DrivenDifferentialCase> {};

// The input driven at 4 rad/s through ratio 2, output a braked or free.
TEST_P(DrivenDifferential, SplitsTheInputBetweenItsOutputs) {
    const DrivenDifferentialCase& c = GetParam();
    DifferentialLine d;
    d.diff->setLock(c.lock);
    d.drive(d.in.get(), 4.0);
    // A target of zero with unlimited torque acts as a brake that holds the output still.
    if (c.brakeA) d.drive(d.a.get(), 0.0);
    step(*d.sim, 30);
    EXPECT_NEAR(d.a->getAngularVelocity(), c.a, 1e-6);
    EXPECT_NEAR(d.b->getAngularVelocity(), c.b, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PowerLineScenario, DrivenDifferential,
                         testing::Values(DrivenDifferentialCase{"OpenSendsEverythingToTheFreeOutput", false, true, 0, 4},
                                         DrivenDifferentialCase{"LockedTurnsBothOutputsAlike", true, false, 2, 2}),
                         [](const testing::TestParamInfo<DrivenDifferentialCase>& info) { return info.param.name; });

TEST(PowerLineScenario, LimitedSlipDifferentialSlipsAboveItsTorque) {
    DifferentialLine d;
    d.diff->setLock(true);
    d.diff->setLimitedSlipTorque(0.5);
    d.push(d.in.get(), 6.0, 60);
    // Through the slipping lock the heavier output gets 0.5 more torque.
    double ta = d.a->getAngularVelocity() / (60 * kStep) * 1.0;
    // Speed over elapsed time is the acceleration, and multiplied by the inertia it gives the net
    // torque on that output. The lock takes 0.5 from one output and gives it to the other, so the
    // two differ by twice the limit.
    double tb = d.b->getAngularVelocity() / (60 * kStep) * 3.0;
    EXPECT_NEAR(tb - ta, 1.0, 1e-6);
    // The lock has to be slipping for this to hold: the speeds come to about 2.21 and 1.07 rad/s,
    // where a lock that held would make them equal.
    EXPECT_GT(d.a->getAngularVelocity(), d.b->getAngularVelocity());
}

CombustionEngineParameters engineParameters() {
    // Two litres, 100 N m at 2000 rpm, 30 kW at 5000 rpm, idle at 800 rpm,
    // crank shaft inertia 0.5.
    return {0.002, 100.0, 2000.0, 30000.0, 5000.0, 800.0, 0.5};
}

// Turns rpm into rad/s. The engine parameters give speeds in rpm, but the engine's methods take
// and return rad/s, so 2000 rpm has to be passed as about 209.4.
const double rpm = 2 * M_PI / 60;

TEST(PowerLineScenario, EngineAtFullThrottleGivesItsFullLoadTorque) {
    Line l;
    ref_ptr<CombustionEngine> engine = new CombustionEngine(engineParameters());
    engine->setThrottle(1.0);
    l.line->add(engine.get());
    EXPECT_EQ(engine->getInertia(), 0.5);
    EXPECT_NEAR(engine->getFullLoadTorque(2000 * rpm), 100.0, 1e-9);
    // At the speed of maximum power the torque is power over speed, 30000 / 523.6, or about 57.3 N
    // m.
    EXPECT_NEAR(engine->getFullLoadTorque(5000 * rpm), 30000.0 / (5000 * rpm), 1e-9);
    step(*l.sim, 1);
    // The engine starts from rest and the step uses the torque at the speed it began with, so the
    // value at 0 explains both the output torque and the first gain in speed.
    double t0 = engine->getFullLoadTorque(0);
    EXPECT_NEAR(engine->getOutputTorque(), t0, 1e-9);
    EXPECT_NEAR(engine->getAngularVelocity(), t0 / 0.5 * kStep, 1e-9);
    step(*l.sim, 600);
    // Full throttle runs up past maximum power to where the torque ends.
    EXPECT_GT(engine->getAngularVelocity(), 5000 * rpm);
    EXPECT_LT(engine->getOutputTorque(), 30000.0 / (5000 * rpm));
}

TEST(PowerLineScenario, EngineAtZeroThrottleSettlesAtIdleSpeed) {
    Line l;
    ref_ptr<CombustionEngine> engine = new CombustionEngine(engineParameters());
    engine->setThrottle(0.0);
    l.line->add(engine.get());
    // Keeps the peak over the whole run, since an overshoot that settled again would not show in
    // the final speed.
    double fastest = 0;
    for (int i = 0; i < 600; ++i) {
        l.sim->stepForward();
        fastest = std::max(fastest, engine->getAngularVelocity());
    }
    EXPECT_LE(fastest, 800 * rpm);
    // Idle speed, less the governor's droop: the throttle it holds against
    // friction, 18 N m here, opens only below idle.
    EXPECT_NEAR(engine->getAngularVelocity(), 800 * rpm, 0.025 * 800 * rpm);
    // Above idle speed a closed throttle leaves the friction, which slows
    // the engine: two litres at 1500 rpm, (0.97 + 0.225 + 0.1125) bar.
    engine->setAngularVelocity(1500 * rpm);
    // The torque is the friction pressure times displacement over 4 pi, the angle of the two turns
    // in a four-stroke cycle: 130750 * 0.002 / 12.566 is about 20.8 N m, negative because it
    // brakes.
    step(*l.sim, 1);
    EXPECT_NEAR(engine->getOutputTorque(), -1.3075e5 * 0.002 / (4 * M_PI), 1e-9);
    engine->setEnable(false);
    engine->setAngularVelocity(0);
    // At rest with a closed throttle an enabled engine would pull itself up to idle speed, so an
    // exact zero shows that disabling stops the governor as well.
    step(*l.sim, 1);
    EXPECT_EQ(engine->getOutputTorque(), 0);
}

TEST(PowerLineScenario, EngineDrivesAShaftThroughItsGear) {
    Line l;
    ref_ptr<CombustionEngine> engine = new CombustionEngine(engineParameters());
    engine->setThrottle(1.0);
    l.line->add(engine.get());
    auto shaft = l.unit(1.5);
    ref_ptr<Gear> gear = new Gear(1.0);
    gear->connect(INPUT, OUTPUT, engine.get());
    gear->connect(OUTPUT, INPUT, shaft.get());
    // Drops the test's own reference. The gear was not added to the line either, so its
    // connections to the two units must keep it alive and working.
    gear = nullptr;
    step(*l.sim, 1);
    // With ratio 1 the inertias simply add, 0.5 + 1.5 = 2, and the first step uses the full load
    // torque at rest.
    EXPECT_NEAR(shaft->getAngularVelocity(), engine->getFullLoadTorque(0) / 2.0 * kStep, 1e-7);
    EXPECT_NEAR(engine->getAngularVelocity(), shaft->getAngularVelocity(), 1e-7);
}

TEST(PowerLineScenario, TorqueConverterLoadsThePumpAndDrivesTheTurbineFromItsTables) {
    Line l;
    auto pump = l.unit(1.0);
    auto turbine = l.unit(1.0);
    ref_ptr<TorqueConverter> converter = new TorqueConverter();
    // Both tables are indexed by turbine speed over pump speed and interpolated linearly. The
    // geometry factor times the pump speed squared gives the pump torque, and the second table
    // multiplies that into the turbine torque.
    converter->insertGeometryFactorLookupValue(0.0, 0.002);
    converter->insertGeometryFactorLookupValue(1.0, 0.0);
    converter->insertEfficiencyLookupValue(0.0, 2.2);
    converter->insertEfficiencyLookupValue(0.5, 1.6);
    converter->insertEfficiencyLookupValue(0.9, 1.0);
    converter->connect(INPUT, OUTPUT, pump.get());
    converter->connect(OUTPUT, INPUT, turbine.get());
    l.line->add(converter.get());
    l.drive(pump.get(), 100.0);
    auto brake = l.drive(turbine.get(), 0.0);
    // The first step brings the pump from rest to 100 rad/s, so the second begins at the speeds
    // the expectations assume. They come to 20 N m on the pump and 44 on the turbine.
    step(*l.sim, 2);
    // Velocity ratio 0: factor 0.002, multiplier 2.2.
    EXPECT_NEAR(converter->getPumpTorque(), -0.002 * 100 * 100, 1e-6);
    EXPECT_NEAR(converter->getTurbineTorque(), 2.2 * 0.002 * 100 * 100, 1e-6);
    EXPECT_NEAR(brake->getCurrentTorque(), -converter->getTurbineTorque(), 1e-6);
    // Velocity ratio 0.25: factor 0.0015, multiplier 1.9.
    brake->setTargetVelocity(25.0);
    // A quarter of the way from 0.002 to 0 is 0.0015, and halfway between 2.2 and 1.6 is 1.9, so
    // the torques are 15 and 28.5 N m.
    step(*l.sim, 2);
    EXPECT_NEAR(converter->getPumpTorque(), -0.0015 * 100 * 100, 1e-6);
    EXPECT_NEAR(converter->getTurbineTorque(), 1.9 * 0.0015 * 100 * 100, 1e-6);
}

TEST(PowerLineScenario, ConnectedUnitsTurnTogether) {
    Line l;
    auto a = l.unit(1.0);
    ref_ptr<RotationalUnit> b = new RotationalUnit();
    b->setInertia(3.0);
    ASSERT_TRUE(a->connect(b.get()));
    l.push(a.get(), 8.0, 30);
    // The second unit is not added to the line and is reached through the connection alone. The
    // torque moves both inertias, 8 / (1 + 3) = 2 rad/s2, for half a second.
    EXPECT_NEAR(a->getAngularVelocity(), 2.0 * 30 * kStep, 1e-6);
    EXPECT_NEAR(b->getAngularVelocity(), a->getAngularVelocity(), 1e-9);
}

// A box on a hinge to the world about the vertical axis through its centre.
struct HingedBox {
    ref_ptr<zan::RigidBody> body;
    ref_ptr<zan::Hinge> hinge;
    double inertia;  // about the hinge axis

    explicit HingedBox(zanSDK::Simulation& sim) {
        body = zanTest::box(sim, {0.5, 0.1, 0.1}, {0, 0, 1});
        // Taken about z, the hinge's axis. Since that axis runs through the box's centre, there is
        // no offset term to add and gravity has no lever arm.
        inertia = body->getMassProperties()->getInertiaTensor().getDiagonal().z();
        hinge = new zan::Hinge(body.get(), nullptr, nullptr, nullptr);
        sim.add(hinge.get());
    }
};

TEST(PowerLineScenario, HingeDrivenThroughAnActuatorTurnsAtTheShaftsSpeed) {
    Line l;
    HingedBox box(*l.sim);
    ref_ptr<RotationalActuator> actuator = new RotationalActuator(box.hinge.get());
    // Kept tiny next to the box so that the shaft's own inertia hardly counts.
    actuator->getInputShaft()->setInertia(1e-4);
    l.line->add(actuator.get());
    auto motor = l.drive(actuator->getInputShaft(), 2.0);
    step(*l.sim, 60);
    EXPECT_NEAR(box.hinge->getCurrentSpeed(), 2.0, 1e-4);
    EXPECT_NEAR(actuator->getAngularVelocity(), box.hinge->getCurrentSpeed(), 1e-6);
    EXPECT_NEAR(box.hinge->getAngle(), actuator->getAngle(), 0.05);
    // Turning steadily about its centre the box loads the shaft with nothing.
    EXPECT_NEAR(motor->getCurrentTorque(), 0, 1e-3);
}

TEST(PowerLineScenario, ShaftTorqueAcceleratesTheShaftAndTheJointTogether) {
    Line l;
    HingedBox box(*l.sim);
    ref_ptr<RotationalActuator> actuator = new RotationalActuator(box.hinge.get());
    actuator->setInertia(0.1);
    l.line->add(actuator.get());
    l.push(actuator.get(), 1.0, 60);
    // Shaft and box turn as one, so their inertias add. The shaft keeps 0.1 * alpha of the 1 N m
    // and the box takes the rest, which the shaft feels as a load of opposite sign.
    double alpha = 1.0 / (0.1 + box.inertia);
    EXPECT_NEAR(box.hinge->getCurrentSpeed(), alpha * 60 * kStep, 0.01 * alpha * 60 * kStep);
    EXPECT_NEAR(actuator->getAngularVelocity(), box.hinge->getCurrentSpeed(), 1e-6);
    // The joint's load is what accelerates the box.
    EXPECT_NEAR(actuator->getJointLoad(), -box.inertia * alpha, 0.02 * box.inertia * alpha);
}

TEST(PowerLineScenario, ShaftHeldStillHoldsAnArmAgainstGravity) {
    Line l;
    // An arm along x, hinged at its end about the y axis.
    auto arm = zanTest::box(*l.sim, {0.5, 0.05, 0.05}, {0.5, 0, 1});
    // The rotation takes the frame's z axis, about which the hinge turns, onto y. The offset moves
    // the hinge from the arm's centre at x = 0.5 to its end at x = 0.
    ref_ptr<zan::Frame> at = new zan::Frame(zan::AffineMatrix4x4(zan::Quat(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS()),
                                                                 zan::Vec3(-0.5, 0, 0)));
    ref_ptr<zan::Hinge> hinge = new zan::Hinge(arm.get(), at.get(), nullptr, nullptr);
    l.sim->add(hinge.get());
    ref_ptr<RotationalActuator> actuator = new RotationalActuator(hinge.get());
    actuator->setInertia(1e-4);
    l.line->add(actuator.get());
    auto brake = l.drive(actuator.get(), 0.0);
    step(*l.sim, 120);
    EXPECT_NEAR(arm->getPosition().z(), 1.0, 1e-3);
    // The weight acts at the arm's centre, 0.5 m from the hinge, and the arm stays level, so the
    // full lever counts.
    double holding = arm->getMassProperties()->getMass() * 9.80665 * 0.5;
    // Compared without sign, because the sign depends only on which way the hinge axis points.
    EXPECT_NEAR(std::fabs(brake->getCurrentTorque()), holding, 0.01 * holding);
}

TEST(PowerLineScenario, PrismaticJointDrivenThroughAnActuatorSlidesWithTheRod) {
    Line l;
    auto body = zanTest::box(*l.sim, {0.1, 0.1, 0.1}, {0, 0, 1});
    // Turns the frame's z axis onto x, so the body slides horizontally and gravity has no part in
    // its motion along the joint.
    ref_ptr<zan::Frame> along = new zan::Frame(zan::AffineMatrix4x4(zan::Quat(zan::Vec3::Z_AXIS(), zan::Vec3::X_AXIS()),
                                                                    zan::Vec3()));
    ref_ptr<zan::Prismatic> slider = new zan::Prismatic(body.get(), along.get(), nullptr, nullptr);
    l.sim->add(slider.get());
    ref_ptr<TranslationalActuator> actuator = new TranslationalActuator(slider.get());
    actuator->getInputRod()->setMass(1e-4);
    l.line->add(actuator.get());
    // Written out because push() takes a rotational unit. The load, a force here, is again renewed
    // before each step.
    for (int i = 0; i < 60; ++i) {
        actuator->addLoad(2.0);
        l.sim->stepForward();
    }
    double m = body->getMassProperties()->getMass();
    // Rod and body move as one mass, and the 60 steps last 1 s, so the speed is 2 N over the total
    // mass.
    EXPECT_NEAR(body->getVelocity().x(), 2.0 / (m + 1e-4) * 60 * kStep, 1e-3);
    EXPECT_NEAR(actuator->getVelocity(), slider->getCurrentSpeed(), 1e-6);
}

TEST(PowerLineScenario, ActuatorOnAJointThatDoesNotFitIsAPlainUnit) {
    Line l;
    HingedBox box(*l.sim);
    // A hinge has no sliding motion to drive, so the actuator is left without a coupling. A null
    // joint, tried next, ends the same way.
    ref_ptr<TranslationalActuator> actuator = new TranslationalActuator(box.hinge.get());
    EXPECT_EQ(actuator->getJointCoupling(), nullptr);
    ref_ptr<RotationalActuator> none = new RotationalActuator(nullptr);
    EXPECT_EQ(none->getJointCoupling(), nullptr);
    l.line->add(actuator.get());
    l.line->add(none.get());
    none->addLoad(1.0);
    step(*l.sim, 1);
    // Without a joint the actuator still obeys torque over inertia: 1 N m on the default inertia
    // of 1 for one step.
    EXPECT_NEAR(none->getAngularVelocity(), kStep, 1e-12);
    EXPECT_EQ(box.hinge->getCurrentSpeed(), 0);
}

} // namespace
