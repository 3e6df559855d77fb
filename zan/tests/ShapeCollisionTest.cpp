// Every shape kind collides: each rests on a floor at the height its size
// and axis give.

#include "Scene.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zan::Vec3;

zan::Vec3Vector cubeCorners(double half) {
    zan::Vec3Vector corners;
    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    return corners;
}

// Height at which a body with `shape` settles on a floor whose top is z = 0.
double restingHeight(zanCollide::Shape* shape, const zan::Quat& rotation = zan::Quat()) {
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(new zanCollide::Geometry(shape));
    body->setLocalTransform(zan::AffineMatrix4x4(rotation, Vec3(0, 0, 1)));
    sim->add(body.get());
    zanTest::step(*sim, 180);
    return body->getPosition().z();
}

TEST(ShapeCollision, EachShapeRestsOnTheFloor) {
    struct Case {
        const char* name;
        std::function<zan::ref_ptr<zanCollide::Shape>()> make;
        double height;
        double tolerance;
    };
    // ODE's capsule-box and convex-box contacts let the body sink by up to a
    // centimetre; the others settle within two millimetres.
    const Case cases[] = {
        {"box", [] { return new zanCollide::Box(Vec3(0.2, 0.3, 0.4)); }, 0.4, 2e-3},
        {"sphere", [] { return new zanCollide::Sphere(0.25); }, 0.25, 2e-3},
        // Cylinders and capsules lie on their axis, the local y axis.
        {"cylinder", [] { return new zanCollide::Cylinder(0.2, 0.6); }, 0.2, 2e-3},
        {"capsule", [] { return new zanCollide::Capsule(0.1, 0.5); }, 0.1, 1.5e-2},
        {"convex", [] { return zanUtil::ConvexReaderWriter::createConvex(cubeCorners(0.3)); }, 0.3, 1.5e-2},
    };
    for (const Case& c : cases) EXPECT_NEAR(restingHeight(c.make().get()), c.height, c.tolerance) << c.name;
}

TEST(ShapeCollision, CylinderTurnedUprightRestsOnItsEnd) {
    zan::Quat upright(Vec3::Y_AXIS(), Vec3::Z_AXIS());
    EXPECT_NEAR(restingHeight(new zanCollide::Cylinder(0.2, 0.6), upright), 0.3, 2e-3);
}

// Vertices that no triangle uses, more than three per triangle, are no
// matter to the collider.
TEST(ShapeCollision, SphereRestsOnTriangleMeshFloor) {
    zan::Vec3Vector corners{{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    zan::Vec3Vector withUnused = corners;
    for (int i = 0; i < 9; ++i) withUnused.push_back({double(i), 7, -3});
    for (const zan::Vec3Vector& vertices : {corners, withUnused}) {
        auto sim = zanTest::simulation();
        zan::ref_ptr<zan::RigidBody> floor = new zan::RigidBody();
        floor->setMotionControl(zan::RigidBody::STATIC);
        floor->add(new zanCollide::Geometry(
            zanUtil::TrimeshReaderWriter::createTrimesh(vertices, zan::UInt32Vector{0, 1, 2, 0, 2, 3}).get()));
        EXPECT_NO_THROW(sim->add(floor.get()));
        zan::ref_ptr<zan::RigidBody> ball = new zan::RigidBody();
        ball->add(new zanCollide::Geometry(new zanCollide::Sphere(0.25)));
        ball->setPosition({0.3, 0.2, 1});
        sim->add(ball.get());
        zanTest::step(*sim, 180);
        EXPECT_NEAR(ball->getPosition().z(), 0.25, 2e-3) << vertices.size() << " vertices";
    }
}

TEST(ShapeCollision, SecondShapeMakesACompositeThatCollidesWithBothParts) {
    zan::ref_ptr<zanCollide::Geometry> g = new zanCollide::Geometry(new zanCollide::Box(Vec3(0.1, 0.1, 0.1)));
    zan::ref_ptr<zanCollide::Sphere> foot = new zanCollide::Sphere(0.1);
    g->add(foot.get(), zan::AffineMatrix4x4::translate({0, 0, -0.5}));
    ASSERT_EQ(g->getShape()->getType(), zanCollide::Shape::COMPOSITE);
    EXPECT_EQ(g->getShapes().size(), 2u);
    EXPECT_EQ(foot->getGeometry(), g.get());
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(g.get());
    body->setPosition({0, 0, 1});
    sim->add(body.get());
    zanTest::step(*sim, 120);
    EXPECT_NEAR(body->getPosition().z(), 0.6, 2e-3);
    EXPECT_TRUE(g->remove(foot.get()));
    EXPECT_EQ(foot->getGeometry(), nullptr);
    zanTest::step(*sim, 120);
    EXPECT_NEAR(body->getPosition().z(), 0.1, 2e-3);
}

TEST(ShapeCollision, ShapeHeldByOneGeometryIsRefusedByAnother) {
    zan::ref_ptr<zanCollide::Box> shape = new zanCollide::Box();
    zan::ref_ptr<zanCollide::Geometry> first = new zanCollide::Geometry(shape.get());
    zan::ref_ptr<zanCollide::Geometry> second = new zanCollide::Geometry();
    EXPECT_FALSE(second->add(shape.get()));
    EXPECT_EQ(shape->getGeometry(), first.get());
    auto copy = shape->clone();
    EXPECT_TRUE(second->add(copy.get()));
    EXPECT_NE(copy->getUuid(), shape->getUuid());
}

TEST(ShapeCollision, DisabledGeometryTouchesNothing) {
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    auto crate = zanTest::box(*sim, {0.2, 0.2, 0.2}, {0, 0, 1});
    crate->getGeometries()[0]->setEnableCollisions(false);
    zanTest::step(*sim, 60);
    EXPECT_LT(crate->getPosition().z(), -1);
}

// While one of the two geometries does not collide, nothing can touch and
// the collision detection is left out; enabled again, it touches from the
// next step: the crate lands on the ground, whichever of the two was off.
TEST(ShapeCollision, GeometryEnabledAgainTouchesFromTheNextStep) {
    for (const bool groundOff : {false, true}) {
        SCOPED_TRACE(groundOff ? "ground off" : "crate off");
        auto sim = zanTest::simulation();
        auto ground = zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
        auto crate = zanTest::box(*sim, {0.2, 0.2, 0.2}, {0, 0, 0.3});
        zanCollide::Geometry* off = (groundOff ? ground : crate)->getGeometries()[0].get();
        off->setEnableCollisions(false);
        zanTest::step(*sim, 3);
        EXPECT_LT(crate->getVelocity().z(), -0.4) << "it falls freely";
        off->setEnableCollisions(true);
        zanTest::step(*sim, 120);
        EXPECT_NEAR(crate->getPosition().z(), 0.2, 2e-3);
        EXPECT_LT(crate->getVelocity().length(), 1e-3);
    }
}

} // namespace
