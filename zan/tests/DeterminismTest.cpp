// Two runs of one scene give the same bits.

#include "Scene.h"
#include "zan/Hinge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zan::Vec3;

struct Pile {
    zan::ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    std::vector<zan::ref_ptr<zan::RigidBody>> bodies;

    Pile() {
        zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
        // Every box is shifted from the one below it, because the y offset flips between 0 and
        // 0.03 at each step while x cycles through 0, 0.05 and 0.1. Heights run from 0.3 to 8.85.
        for (int i = 0; i < 20; ++i)
            bodies.push_back(zanTest::box(*sim, {0.2, 0.2, 0.2}, {0.05 * (i % 3), 0.03 * (i % 2), 0.3 + 0.45 * i}));
        auto arm = zanTest::box(*sim, {0.5, 0.05, 0.05}, {2, 0, 1});
        zan::ref_ptr<zan::Hinge> hinge =
            new zan::Hinge(arm.get(), new zan::Frame(zan::AffineMatrix4x4::translate({-0.5, 0, 0})), nullptr, nullptr);
        hinge->getMotor1D()->setEnable(true);
        hinge->getMotor1D()->setSpeed(2);
        hinge->getMotor1D()->setForceRange(-20, 30);
        sim->add(hinge.get());
        bodies.push_back(arm);
    }

    std::vector<double> state() const { return zanTest::bodyStates(bodies); }
};

TEST(Determinism, TwoRunsOneAfterTheOtherGiveTheSameBits) {
    Pile first;
    zanTest::step(*first.sim, 300);
    Pile second;
    zanTest::step(*second.sim, 300);
    // The vectors compare element by element with ==, without tolerance, so a difference in the
    // last digit fails, and so does a NaN.
    EXPECT_EQ(first.state(), second.state());
}

TEST(Determinism, TwoRunsSteppedInTurnGiveTheSameBits) {
    Pile a;
    Pile b;
    // Both piles are alive and advance together, so state shared between two simulations would
    // show here.
    zanTest::stepInTurn(*a.sim, *b.sim, 300);
    EXPECT_EQ(a.state(), b.state());
}

} // namespace
