// A step hook that bounds the ODE step makes the simulation take each longer
// step in equal parts, while its listeners, its time and its bodies'
// accelerations see one step.

#include "Scene.h"

#include "zan/Frame.h"
#include "zan/Hinge.h"
#include "zanSDK/StepEventListener.h"
#include "zanSDK/StepHook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace StepParts {

using zan::Vec3;
using Log = std::vector<std::string>;

constexpr double kStep = 1.0 / 60;
constexpr double kG = 9.80665;

// Records each call with the time it was given and the length of the ODE
// step under way.
class BoundingHook : public zanSDK::StepHook {
public:
    BoundingHook(zan::Real longest, zanSDK::Simulation& simulation, Log& log)
        : longest_(longest), simulation_(simulation), log_(log) {}
    zan::Real getLongestStep() const override { return longest_; }
    void beforeCollide(const zan::TimeStamp& time) override { note("collide", time); }
    void preIntegrate(const zan::TimeStamp& time) override { note("pre", time); }
    void postIntegrate(const zan::TimeStamp& time) override { note("post", time); }

private:
    // Times and lengths in 1/25200 s (a 420th of the step), rounded, so
    // that the log reads plainly.
    void note(const std::string& what, zan::TimeStamp time) {
        log_.push_back("hook." + what + " " + std::to_string(std::lround(time * 25200)) + " " +
                       std::to_string(std::lround(simulation_.getIntegrationStep() * 25200)));
    }
    zan::Real longest_;
    zanSDK::Simulation& simulation_;
    Log& log_;
};

class Listener : public zanSDK::StepEventListener {
public:
    Listener(zanSDK::Simulation& simulation, Log& log) : simulation_(simulation), log_(log) {}
    void preCollide(const zan::TimeStamp& time) override { note("preCollide", time); }
    void pre(const zan::TimeStamp& time) override { note("pre", time); }
    void post(const zan::TimeStamp& time) override { note("post", time); }
    void last(const zan::TimeStamp& time) override { note("last", time); }

private:
    void note(const std::string& what, zan::TimeStamp time) {
        log_.push_back(what + " " + std::to_string(std::lround(time * 25200)) + " " +
                       std::to_string(std::lround(simulation_.getTimeStep() * 25200)));
    }
    zanSDK::Simulation& simulation_;
    Log& log_;
};

// The hook's calls in one step of 1/60 s (420/25200 s) taken in `parts`.
Log hookCalls(int parts) {
    Log log;
    const int length = 420 / parts;
    for (int part = 0; part < parts; ++part) {
        const std::string from = std::to_string(part * length) + " " + std::to_string(length);
        const std::string to = std::to_string((part + 1) * length) + " " + std::to_string(length);
        log.push_back("hook.collide " + from);
        if (part == 0) log.push_back("pre 0 420");
        log.push_back("hook.pre " + from);
        log.push_back("hook.post " + to);
    }
    return log;
}

struct Bound {
    const char* name;
    double longest;
    int parts;
};

class StepBound : public testing::TestWithParam<Bound> {};

// Listeners see one step of 1/60 s at its start and end; the hook sees
// each part, at its own start and end, and the length of the part.
TEST_P(StepBound, TakesTheStepInTheFewestPartsNoLongerThanTheBound) {
    Log log;
    auto sim = zanTest::simulation();
    sim->setTimeStep(kStep);
    sim->add(new Listener(*sim, log));
    sim->add(new BoundingHook(GetParam().longest, *sim, log));
    sim->stepForward();
    Log expected = {"preCollide 0 420"};
    for (const std::string& call : hookCalls(GetParam().parts)) expected.push_back(call);
    expected.insert(expected.end(), {"post 420 420", "last 420 420"});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(sim->getTimeStamp(), kStep) << "the time moves by the step once";
    EXPECT_EQ(sim->getIntegrationStep(), kStep) << "between steps";
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, StepBound,
    testing::Values(Bound{"None", std::numeric_limits<double>::infinity(), 1}, Bound{"TheStep", kStep, 1},
                    Bound{"Half", kStep / 2, 2}, Bound{"AThird", kStep / 3, 3},
                    Bound{"ASeventhThatDividesToJustOverSeven", kStep / 7, 7},
                    Bound{"JustUnderAThird", kStep / 3 * 0.99, 4}, Bound{"JustOverAQuarter", kStep / 4 * 1.01, 4},
                    Bound{"FiveMilliseconds", 5e-3, 4}, Bound{"Zero", 0, 1},
                    Bound{"Negative", -1, 1}, Bound{"NotANumber", std::nan(""), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A body that falls from rest for n steps of h, each taken in p parts, is
// where the engine's semi-implicit Euler puts it after n p steps of h / p:
// g (h / p)^2 n p (n p + 1) / 2 below its start, at the speed g n h, and
// its acceleration over each step is g.
TEST(StepParts, AFallingBodyMovesAsInStepsOfAPart) {
    for (const int parts : {1, 2, 4}) {
        Log log;
        auto sim = zanTest::simulation();
        sim->setTimeStep(kStep);
        sim->add(new BoundingHook(kStep / parts, *sim, log));
        auto body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 10});
        const int n = 30;
        const double k = n * parts, h = kStep / parts;
        zanTest::step(*sim, n);
        EXPECT_NEAR(body->getPosition().z(), 10 - kG * h * h * k * (k + 1) / 2, 1e-9) << parts;
        EXPECT_NEAR(body->getVelocity().z(), -kG * n * kStep, 1e-9) << parts;
        EXPECT_NEAR(body->getAcceleration().z(), -kG, 1e-6) << parts;
    }
}

// A pendulum's acceleration changes within a step: what a body reports
// after a step taken in parts is its velocity's change over the whole step,
// not over the last part, as after a step taken whole.
TEST(StepParts, AccelerationIsTheVelocitysChangeOverTheWholeStep) {
    Log log;
    auto sim = zanTest::simulation();
    sim->setTimeStep(kStep);
    sim->add(new BoundingHook(kStep / 4, *sim, log));
    const Vec3 offset(1, 0, 0);
    auto body = zanTest::box(*sim, {0.05, 0.05, 0.05}, offset);
    // The hinge's frame on the body, about y through the world's origin.
    zan::ref_ptr<zan::Frame> pivot =
        new zan::Frame(zan::AffineMatrix4x4(zan::Quat(Vec3::Z_AXIS(), Vec3::Y_AXIS()), -offset));
    sim->add(new zan::Hinge(body.get(), pivot.get(), nullptr, nullptr));
    double largestChange = 0;
    for (int i = 0; i < 30; ++i) {
        const Vec3 before = body->getVelocity();
        const Vec3 spinBefore = body->getAngularVelocity();
        const Vec3 acceleration = body->getAcceleration();
        sim->stepForward();
        const Vec3 mean = (body->getVelocity() - before) * (1 / kStep);
        const Vec3 angularMean = (body->getAngularVelocity() - spinBefore) * (1 / kStep);
        EXPECT_NEAR((body->getAcceleration() - mean).length(), 0, 1e-9 * (1 + mean.length())) << i;
        EXPECT_NEAR((body->getAngularAcceleration() - angularMean).length(), 0, 1e-9 * (1 + angularMean.length()))
            << i;
        if (i > 0) largestChange = std::max(largestChange, (body->getAcceleration() - acceleration).length());
    }
    EXPECT_GT(largestChange, 0.1) << "the acceleration changes from step to step";
}

} // namespace StepParts
