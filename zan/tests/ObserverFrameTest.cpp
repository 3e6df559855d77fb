// What an observer frame reports of the body it follows.

#include "Scene.h"
#include "zan/ObserverFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace zan;

void expectNear(const Vec3& a, const Vec3& b, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << i;
}

// A body spinning at 2 rad/s about world z, in no gravity, with a frame one
// metre out along its x axis.
struct Spinner {
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<RigidBody> body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
    ref_ptr<ObserverFrame> rim = new ObserverFrame(Name("rim"), body.get(), AffineMatrix4x4::translate({1, 0, 0}));
    ref_ptr<ObserverFrame> still = new ObserverFrame(Name("still"), nullptr, AffineMatrix4x4::translate({0, 3, 0}));

    Spinner() {
        sim->setUniformGravity({0, 0, 0});
        body->setAngularVelocity({0, 0, 2});
        zanTest::step(*sim, 1);
        zanTest::step(*sim, 44);
    }
};

TEST(ObserverFrame, ReportsThePointsMotionInTheWorld) {
    Spinner s;
    Vec3 r = s.rim->getPosition();
    EXPECT_NEAR(r.length(), 1, 1e-9);
    expectNear(s.rim->getVelocity(), Vec3(0, 0, 2) ^ r, 1e-9);
    expectNear(s.rim->getAngularVelocity(), Vec3(0, 0, 2), 1e-12);
    // Centripetal: -w^2 r.
    expectNear(s.rim->getAcceleration(), r * -4, 1e-9);
    EXPECT_NEAR(s.rim->getRotation().rotate(Vec3::X_AXIS()) * r, 1, 1e-9);
}

TEST(ObserverFrame, ReportsMotionRelativeToAnotherFrameInItsAxes) {
    Spinner s;
    // Seen from the spinning rim, the still frame circles the other way.
    Vec3 p = s.still->getRelativePosition(s.rim.get());
    Vec3 world = s.still->getPosition() - s.rim->getPosition();
    expectNear(s.rim->getRotation().rotate(p), world, 1e-9);
    expectNear(s.still->getRelativeAngularVelocity(s.rim.get()), Vec3(0, 0, -2), 1e-9);
    // The rim moves too: the still point's velocity seen from it is -w x P.
    Vec3 v = s.still->getRelativeVelocity(s.rim.get());
    Vec3 expected = -(Vec3(0, 0, 2) ^ s.still->getPosition());
    expectNear(s.rim->getRotation().rotate(v), expected, 1e-9);
    expectNear(s.rim->getRelativePosition(nullptr), s.rim->getPosition(), 0);
}

TEST(ObserverFrame, StaticFrameSitsInItsAssembly) {
    ref_ptr<zanSDK::Assembly> a = new zanSDK::Assembly();
    a->getFrame()->setLocalTranslate({1, 1, 1});
    ref_ptr<ObserverFrame> f = new ObserverFrame(nullptr, AffineMatrix4x4::translate({0, 0, 1}));
    a->add(f.get());
    EXPECT_EQ(f->getPosition(), Vec3(1, 1, 2));
    EXPECT_EQ(f->getVelocity(), Vec3());
}

} // namespace
