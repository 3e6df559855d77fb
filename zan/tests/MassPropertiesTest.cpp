// Mass, centre of mass and inertia: set, or generated from the geometries as
// the auto-generate mask says.

#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Sphere.h"
#include "zanSDK/Simulation.h"

#include <gtest/gtest.h>

namespace {

using namespace zan;

// A body with a 1 x 2 x 3 box of density 500 centred at (1, 0, 0).
ref_ptr<RigidBody> boxBody() {
    ref_ptr<RigidBody> body = new RigidBody();
    // Box takes half edge lengths, so (0.5, 1, 1.5) makes the 1 x 2 x 3 box, a volume of 6.
    zanCollide::GeometryRef g = new zanCollide::Geometry(new zanCollide::Box(Vec3(0.5, 1, 1.5)));
    g->setLocalTransform(AffineMatrix4x4::translate({1, 0, 0}));
    MaterialRef m = new Material("light");
    m->getBulkMaterial()->setDensity(500);
    g->setMaterial(m.get());
    body->add(g.get());
    return body;
}

const double boxMass = 500 * 6;
// Each entry is m / 12 times the sum of the squares of the other two edges; with m = 3000 that
// gives (3250, 2500, 1250). The offset of 1 along x does not enter, because the tensor is expected
// about the centre of mass, not the body's origin.
const Vec3 boxInertia(boxMass / 12 * (4 + 9), boxMass / 12 * (1 + 9), boxMass / 12 * (1 + 4));

TEST(MassProperties, EverythingGeneratedByDefault) {
    auto body = boxBody();
    MassProperties* m = body->getMassProperties();
    EXPECT_EQ(m->getAutoGenerateMask(), 7u);
    EXPECT_NEAR(m->getMass(), boxMass, 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->getInertiaTensor().getDiagonal()[i], boxInertia[i], 1e-9);
    EXPECT_NEAR(body->getCmFrame()->getLocalTranslate().x(), 1, 1e-12);
}

TEST(MassProperties, SetMassScalesTheGeneratedInertia) {
    auto body = boxBody();
    MassProperties* m = body->getMassProperties();
    // A mass set by hand clears only its own bit, 7 to 6. The inertia is still generated and must
    // follow the new mass: 3250 becomes 1625 about x.
    m->setMass(boxMass / 2, false);
    EXPECT_EQ(m->getAutoGenerateMask(), 6u);
    EXPECT_EQ(m->getMass(), boxMass / 2);
    EXPECT_NEAR(m->getInertiaTensor().getDiagonal()[0], boxInertia[0] / 2, 1e-9);
}

TEST(MassProperties, MaskSelectsWhatIsGenerated) {
    auto body = boxBody();
    MassProperties* m = body->getMassProperties();
    m->setMass(10);
    m->setInertiaTensor(SPDMatrix3x3(Vec3(1, 2, 3)));
    body->getCmFrame()->setLocalTranslate({0, 0, 0.25});
    // With no bit set, nothing may be regenerated over the three values set by hand above.
    m->setAutoGenerateMask(0);
    EXPECT_EQ(m->getMass(), 10);
    EXPECT_EQ(m->getInertiaTensor(), SPDMatrix3x3(Vec3(1, 2, 3)));
    EXPECT_EQ(body->getCmFrame()->getLocalTranslate(), Vec3(0, 0, 0.25));
    // Switching the mass bit back on replaces 10 by 3000 at once. The inertia bit stays off, so
    // the tensor is neither regenerated nor scaled.
    m->setAutoGenerateMask(MassProperties::MASS);
    EXPECT_NEAR(m->getMass(), boxMass, 1e-9);
    EXPECT_EQ(m->getInertiaTensor(), SPDMatrix3x3(Vec3(1, 2, 3)));
}

TEST(MassProperties, MassThatIsNotPositiveIsRefused) {
    auto body = boxBody();
    MassProperties* m = body->getMassProperties();
    m->setMass(4);
    // NaN compares false with everything, so a plain "mass <= 0" test would let it through.
    for (Real bad : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(m->setMass(bad)) << bad;
    EXPECT_EQ(m->getMass(), 4);
}

TEST(MassProperties, SetMassActsInTheSimulation) {
    ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    sim->setUniformGravity({0, 0, 0});
    ref_ptr<RigidBody> heavy = new RigidBody();
    heavy->add(new zanCollide::Geometry(new zanCollide::Sphere(0.1)));
    heavy->getMassProperties()->setMass(100);
    sim->add(heavy.get());
    // A collision with a light sphere of the same size barely moves the heavy one.
    ref_ptr<RigidBody> light = new RigidBody();
    light->add(new zanCollide::Geometry(new zanCollide::Sphere(0.1)));
    light->getMassProperties()->setMass(1);
    // The centres start 0.5 apart and the radii add up to 0.2, so the spheres meet after 0.3 m, or
    // 0.15 s at 2 m/s.
    light->setPosition({-0.5, 0, 0});
    light->setVelocity({2, 0, 0});
    sim->add(light.get());
    for (int i = 0; i < 60; ++i) sim->stepForward();
    // Momentum 2 kg m/s is shared, whatever the contact did.
    EXPECT_NEAR(heavy->getVelocity().x() * 100 + light->getVelocity().x(), 2, 1e-9);
    // Sticking together gives 2 / 101, about 0.02, and a perfect bounce twice that, so the two
    // bounds admit either. Had the heavy sphere been simulated at 1 kg, it would leave at 1 to 2
    // m/s. The lower bound also shows that the spheres did meet.
    EXPECT_LT(heavy->getVelocity().x(), 0.05);
    EXPECT_GT(heavy->getVelocity().x(), 0.01);
}

TEST(MassProperties, SensorsAddNoMass) {
    auto body = boxBody();
    // Half edges of 5 enclose 1000 cubic metres against the solid box's 6.
    zanCollide::GeometryRef sensor = new zanCollide::Geometry(new zanCollide::Box(Vec3(5, 5, 5)));
    sensor->setSensor(true);
    body->add(sensor.get());
    EXPECT_NEAR(body->getMassProperties()->getMass(), boxMass, 1e-9);
}

} // namespace

namespace {

TEST(MassProperties, MovingAGeometryMovesTheGeneratedCentreOfMass) {
    auto body = boxBody();
    // The geometry already belongs to the body here, so the change has to reach the body's mass
    // properties without a further call.
    body->getGeometries()[0]->setLocalTransform(AffineMatrix4x4::translate({0, 2, 0}));
    EXPECT_NEAR(body->getMassProperties()->getGeneratedCenterOfMass().y(), 2, 1e-12);
    EXPECT_NEAR(body->getCmFrame()->getLocalTranslate().y(), 2, 1e-12);
}

} // namespace
