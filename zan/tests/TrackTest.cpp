// A track builds its nodes as bodies linked in a closed loop around its
// wheels and reports every node once, in order.

#include "Scene.h"
#include "zan/Hinge.h"
#include "zanCollide/Cylinder.h"
#include "zanVehicle/Track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zanVehicle;
using zan::AffineMatrix4x4;
using zan::Quat;
using zan::ref_ptr;
using zan::Vec3;

const double radius = 0.3;

// A wheel body at x along the world x axis whose axle is the world y axis:
// a cylinder, which runs along its body's y axis.
ref_ptr<zan::RigidBody> wheelBody(double x) {
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(new zanCollide::Geometry(new zanCollide::Cylinder(radius, 0.4)));
    body->setLocalTransform(AffineMatrix4x4::translate(Vec3(x, 0, 1)));
    body->setMotionControl(zan::RigidBody::KINEMATICS);
    return body;
}

// A track of `count` nodes around two wheels 2 m apart.
ref_ptr<Track> trackAroundTwoWheels(std::uint64_t count, std::vector<ref_ptr<zan::RigidBody>>& bodies) {
    ref_ptr<Track> track = new Track(count, 0.4, 0.05, 0.0);
    track->setName("left_track");
    for (double x : {-1.0, 1.0}) {
        bodies.push_back(wheelBody(x));
        track->add(new TrackWheel(x < 0 ? TrackWheel::IDLER : TrackWheel::SPROCKET, radius, bodies.back().get(),
                                  AffineMatrix4x4()));
    }
    return track;
}

Vec3 nodeEnd(const TrackNode& node) {
    return node.getRigidBody()->getFrame()->transformPointToWorld(Vec3(0, 0, node.getLength()));
}

TEST(Track, CallsTheNodeCallbackOncePerNodeInNodeOrder) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(40, wheels);
    std::vector<std::size_t> seen;
    EXPECT_TRUE(track->initialize([&](const TrackNode& node) { seen.push_back(node.getIndex()); }));
    ASSERT_EQ(seen.size(), 40u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(track->nodes()[i]->getIndex(), i);
    // A second initialisation reports the same nodes again.
    seen.clear();
    track->initialize([&](const TrackNode& node) { seen.push_back(node.getIndex()); });
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(track->nodes().size(), 40u);
}

TEST(Track, NodesFormAClosedLoopAroundTheWheels) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(40, wheels);
    track->initialize(nullptr);
    const auto& nodes = track->nodes();
    const auto& hinges = track->getHinges();
    ASSERT_EQ(hinges.size(), nodes.size());
    // Around each wheel the loop runs wide enough that a node's chord has
    // its middle on the pitch circle (the radius plus half the thickness).
    const double pitch = radius + 0.025;
    const double length = nodes[0]->getLength();
    const double loopRadius = std::sqrt(pitch * pitch + length * length / 4);
    EXPECT_NEAR(length * 40, 2 * 2.0 + 2 * M_PI * loopRadius, 0.01);
    EXPECT_EQ(nodes[0]->getHalfExtents(), Vec3(0.025, 0.2, length / 2));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TrackNode& next = *nodes[(i + 1) % nodes.size()];
        EXPECT_EQ(hinges[i]->getBodyAt(0), nodes[i]->getRigidBody());
        EXPECT_EQ(hinges[i]->getBodyAt(1), next.getRigidBody());
        EXPECT_LT((nodeEnd(*nodes[i]) - next.getRigidBody()->getPosition()).length(), 0.02 * length);
        // Every node lies on the loop: its start is the loop's radius off
        // the wheel centres' line, or from a centre; and no node's middle
        // comes nearer a wheel's centre than the pitch circle, but for the
        // loop's sampling of its arcs (a chord on the pitch circle itself
        // would cut 9 mm into the wheel).
        const auto off = [](const Vec3& p) {
            return std::abs(p.x()) <= 1.0 ? std::abs(p.z() - 1) : (p - Vec3(p.x() < 0 ? -1 : 1, 0, 1)).length();
        };
        EXPECT_NEAR(off(nodes[i]->getRigidBody()->getPosition()), loopRadius, 1e-3);
        const Vec3 middle = nodes[i]->getRigidBody()->getFrame()->transformPointToWorld(Vec3(0, 0, length / 2));
        EXPECT_GE(off(middle), pitch - 5e-4);
        // The node's y axis runs along the axles.
        EXPECT_NEAR(std::abs(nodes[i]->getRigidBody()->getRotation().rotate(Vec3::Y_AXIS()).y()), 1, 1e-9);
    }
}

TEST(Track, LoopHoldsTogetherInASimulation) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(30, wheels);
    track->initialize([](const TrackNode& node) {
        zan::Vec3 e = node.getHalfExtents();
        node.getRigidBody()->add(new zanCollide::Geometry(new zanCollide::Box(e),
                                                           AffineMatrix4x4::translate(Vec3(0, 0, e.z()))));
    });
    auto sim = zanTest::simulation();
    for (const auto& w : wheels) sim->add(w.get());
    sim->add(track.get());
    zanTest::step(*sim, 120);
    const auto& nodes = track->nodes();
    // The iterative solver leaves the joints of a closed loop hanging over
    // its wheels up to about 6% of a node apart while it settles.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TrackNode& next = *nodes[(i + 1) % nodes.size()];
        EXPECT_LT((nodeEnd(*nodes[i]) - next.getRigidBody()->getPosition()).length(), 0.08 * nodes[i]->getLength());
    }
}

TEST(Track, NodesArePlacedAroundTheWheelsWhereTheTrackJoinsASimulation) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(20, wheels);
    track->initialize(nullptr);
    ref_ptr<zanSDK::Assembly> vehicle = new zanSDK::Assembly("vehicle");
    for (const auto& w : wheels) vehicle->add(w.get());
    vehicle->add(track.get());
    vehicle->getFrame()->setLocalTranslate(Vec3(5, 0, 0));
    auto sim = zanTest::simulation();
    sim->add(vehicle.get());
    double x = track->nodes()[10]->getRigidBody()->getPosition().x();
    EXPECT_GT(x, 5 - 1 - radius - 0.1);
    EXPECT_LT(x, 5 + 1 + radius + 0.1);
}

TEST(Track, HingePropertiesReachEveryHinge) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(10, wheels);
    track->initialize(nullptr);
    TrackProperties* p = track->getProperties();
    p->setHingeCompliance(1e-6);
    p->setHingeDamping(0.1);
    p->setEnableHingeRange(true);
    p->setHingeRangeRange(-0.2, 0.1);
    for (const auto& hinge : track->getHinges()) {
        EXPECT_EQ(hinge->getCompliance(0), 1e-6);
        EXPECT_EQ(hinge->getDamping(4), 0.1);
        EXPECT_TRUE(hinge->getRange1D()->getEnable());
        EXPECT_EQ(hinge->getRange1D()->getRange(), zan::RangeReal(-0.2, 0.1));
    }
}

TEST(Track, MaterialGoesToNodeGeometriesWithoutOne) {
    std::vector<ref_ptr<zan::RigidBody>> wheels;
    auto track = trackAroundTwoWheels(4, wheels);
    ref_ptr<zan::Material> rubber = new zan::Material("rubber");
    ref_ptr<zan::Material> steel = new zan::Material("steel");
    track->setMaterial(rubber.get());
    track->initialize([&](const TrackNode& node) {
        zanCollide::Geometry* g = new zanCollide::Geometry(new zanCollide::Box(node.getHalfExtents()));
        if (node.getIndex() == 0) g->setMaterial(steel.get());
        node.getRigidBody()->add(g);
    });
    EXPECT_EQ(track->nodes()[0]->getRigidBody()->getGeometries()[0]->getMaterial(), steel.get());
    EXPECT_EQ(track->nodes()[1]->getRigidBody()->getGeometries()[0]->getMaterial(), rubber.get());
}

TEST(Track, TrackWithoutWheelsOrNodesBuildsNothing) {
    struct Case {
        std::uint64_t count;
        double width;
        bool wheel;
    };
    for (Case c : {Case{10, 0.4, false}, Case{0, 0.4, true}, Case{10, -1, true}}) {
        ref_ptr<Track> track = new Track(c.count, c.width, 0.05, 0);
        ref_ptr<zan::RigidBody> body = wheelBody(0);
        if (c.wheel) track->add(new TrackWheel(TrackWheel::ROLLER, radius, body.get(), AffineMatrix4x4()));
        int calls = 0;
        EXPECT_FALSE(track->initialize([&](const TrackNode&) { ++calls; }));
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(track->nodes().empty());
    }
    ref_ptr<Track> track = new Track(3, 0.4, 0.05, 0);
    EXPECT_FALSE(track->add(new TrackWheel(TrackWheel::ROLLER, 0, nullptr, AffineMatrix4x4())));
    EXPECT_FALSE(track->add(zan::ref_ptr<TrackWheel>()));
}

} // namespace
