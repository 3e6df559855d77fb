// Every pair of shape kinds collides soundly: a body of each kind, resting
// on or dropped onto a support of each kind, stays within its own size of
// where it landed, settled or rolling gently in place, and nothing crashes,
// explodes or sinks through. Most bodies settle to below 2 cm/s; a
// cylinder or capsule lying on the flat end of a cylinder keeps rolling at
// some 7 cm/s, as ODE's cylinder contacts give it small pushes and nothing
// stops a body that rolls without slipping; the cylinder turns at up to
// 0.7 rad/s.

#include "Scene.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/HeightField.h"
#include "zanCollide/Sphere.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zan::Quat;
using zan::Vec3;

// The eight corners of a box of the given half extents.
zan::Vec3Vector corners(const Vec3& half) {
    zan::Vec3Vector points;
    for (int i = 0; i < 8; ++i)
        points.push_back({i & 1 ? half[0] : -half[0], i & 2 ? half[1] : -half[1], i & 4 ? half[2] : -half[2]});
    return points;
}

// A closed box of twelve triangles, wound counter-clockwise from outside.
zan::ref_ptr<zanCollide::Shape> boxMesh(const Vec3& half) {
    const zan::UInt32Vector triangles{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return zanUtil::TrimeshReaderWriter::createTrimesh(corners(half), triangles);
}

// A shape, the turn it is placed with, and the distance from its origin
// down to its lowest point (for a support: from its top down to its origin).
struct ShapeKind {
    std::string name;
    std::function<zan::ref_ptr<zanCollide::Shape>()> make;
    Quat rotation;
    double extent;
};

// Cylinders and capsules run along their y axis: upright supports stand on
// end, bodies lie on their side.
const Quat upright(Vec3::Y_AXIS(), Vec3::Z_AXIS());

// Wide supports whose top is at z = 0; the round ones are large enough that
// a flat-bottomed body rests stably on them.
const ShapeKind supports[] = {
    {"box", [] { return new zanCollide::Box(Vec3(3, 3, 0.5)); }, Quat(), 0.5},
    {"sphere", [] { return new zanCollide::Sphere(20); }, Quat(), 20},
    {"cylinder", [] { return new zanCollide::Cylinder(3, 1); }, upright, 0.5},
    {"capsule", [] { return new zanCollide::Capsule(20, 1); }, upright, 20.5},
    {"convex", [] { return zanUtil::ConvexReaderWriter::createConvex(corners(Vec3(3, 3, 0.5))); }, Quat(), 0.5},
    {"trimesh", [] { return boxMesh(Vec3(3, 3, 0.5)); }, Quat(), 0.5},
    {"heightfield", [] { return new zanCollide::HeightField(25, 25, 0.25, 1); }, Quat(), 0},
};

// Bodies of about half a metre.
const ShapeKind bodies[] = {
    {"box", [] { return new zanCollide::Box(Vec3(0.25, 0.25, 0.25)); }, Quat(), 0.25},
    {"sphere", [] { return new zanCollide::Sphere(0.25); }, Quat(), 0.25},
    {"cylinder", [] { return new zanCollide::Cylinder(0.25, 0.5); }, Quat(), 0.25},
    {"capsule", [] { return new zanCollide::Capsule(0.2, 0.3); }, Quat(), 0.2},
    {"convex", [] { return zanUtil::ConvexReaderWriter::createConvex(corners(Vec3(0.25, 0.25, 0.25))); }, Quat(),
     0.25},
    {"trimesh", [] { return boxMesh(Vec3(0.25, 0.25, 0.25)); }, Quat(), 0.25},
};

struct Pair {
    const ShapeKind* support;
    const ShapeKind* body;
    double drop;  // the gap below the body at the start
};

class CollisionTable : public testing::TestWithParam<Pair> {};

// ODE's contact of two cylinders is one point, on which a cylinder lying on
// the other's flat end keeps turning, at some 0.68 rad/s under the direct
// solver that takes such an island.
double spinBound(const Pair& pair) {
    return pair.support->name == "cylinder" && pair.body->name == "cylinder" ? 0.7 : 0.6;
}

TEST_P(CollisionTable, BodyComesToRestWhereItLanded) {
    const Pair& pair = GetParam();
    auto sim = zanTest::simulation();
    zan::ref_ptr<zan::RigidBody> support = new zan::RigidBody();
    support->setMotionControl(zan::RigidBody::STATIC);
    support->add(new zanCollide::Geometry(pair.support->make().get()));
    support->setLocalTransform(zan::AffineMatrix4x4(pair.support->rotation, Vec3(0, 0, -pair.support->extent)));
    sim->add(support.get());
    zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(new zanCollide::Geometry(pair.body->make().get()));
    // Above the support's top: round supports have their apex there.
    const Vec3 landing(0, 0, pair.body->extent);
    body->setLocalTransform(zan::AffineMatrix4x4(pair.body->rotation, landing + Vec3(0, 0, pair.drop)));
    sim->add(body.get());
    bool sound = true;
    for (int i = 0; i < 180; ++i) sound = sim->stepForward() && sound;
    const double size = 2 * pair.body->extent;
    EXPECT_TRUE(sound) << "a step reported a failure";
    EXPECT_LT((body->getPosition() - landing).length(), size) << "position " << body->getPosition()[0] << " "
                                                               << body->getPosition()[1] << " "
                                                               << body->getPosition()[2];
    EXPECT_LT(body->getVelocity().length(), 0.1);
    EXPECT_LT(body->getAngularVelocity().length(), spinBound(pair));
}

std::vector<Pair> allPairs() {
    std::vector<Pair> pairs;
    for (const ShapeKind& support : supports)
        for (const ShapeKind& body : bodies)
            for (double drop : {0.0, 1.0}) pairs.push_back({&support, &body, drop});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, CollisionTable, testing::ValuesIn(allPairs()),
                         [](const testing::TestParamInfo<Pair>& info) {
                             const Pair& p = info.param;
                             return p.body->name + "On" + p.support->name + (p.drop > 0 ? "Dropped" : "Resting");
                         });

} // namespace
