// Two runs of a scene with a drive train, actuators, a track and a suction
// cup give the same bits.

#include "Scene.h"
#include "zan/Hinge.h"
#include "zanCollide/Cylinder.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Differential.h"
#include "zanDriveTrain/Gear.h"
#include "zanModel/SuctionGripper.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalActuator.h"
#include "zanVehicle/Track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zanPowerLine;
using zan::AffineMatrix4x4;
using zan::ref_ptr;
using zan::Vec3;

// Builds the whole scene in its constructor, so two instances go through the same calls in the
// same order. bodies and units collect what state() reads, and their order of insertion lets the
// two results line up entry by entry.
struct Vehicle {
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<PowerLine> line = new PowerLine();
    std::vector<ref_ptr<zan::RigidBody>> bodies;
    std::vector<ref_ptr<Unit>> units;

    Vehicle() {
        bodies.push_back(zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC));
        ref_ptr<zanDriveTrain::CombustionEngine> engine =
            new zanDriveTrain::CombustionEngine({2, 100, 2000, 30000, 5000, 800, 0.5});
        engine->setThrottle(0.3);
        ref_ptr<zanDriveTrain::Differential> diff = new zanDriveTrain::Differential(3.0);
        // Power comes in from the engine on the differential's input side and leaves through its
        // output side to the two actuators connected in the loop below.
        diff->connect(INPUT, OUTPUT, engine.get());
        for (double y : {-1.0, 1.0}) {
            // A wheel arm on a hinge to the world, swinging into the ground.
            auto arm = zanTest::box(*sim, {0.5, 0.05, 0.05}, {0.5, y, 0.3});
            // The frame sits at -0.5 along an arm of half length 0.5, so the hinge is at the arm's
            // end, at x = 0 and height 0.3. The rotation takes z to y, which makes the arm swing
            // in the vertical x-z plane.
            ref_ptr<zan::Hinge> hinge = new zan::Hinge(
                arm.get(), new zan::Frame(AffineMatrix4x4(zan::Quat(Vec3::Z_AXIS(), Vec3::Y_AXIS()), {-0.5, 0, 0})));
            sim->add(hinge.get());
            ref_ptr<RotationalActuator> actuator = new RotationalActuator(hinge.get());
            actuator->setInertia(0.01);
            line->add(actuator.get());
            diff->connect(OUTPUT, INPUT, actuator.get());
            bodies.push_back(arm);
            units.push_back(actuator);
        }
        line->add(engine.get());
        // The engine goes in last because the test reads it back with units.back().
        units.push_back(engine);
        sim->add(line.get());
        addTrack();
        addCup();
    }

    void addTrack() {
        ref_ptr<zanVehicle::Track> track = new zanVehicle::Track(16, 0.2, 0.04, 0);
        for (double x : {2.0, 3.0}) {
            ref_ptr<zan::RigidBody> wheel = new zan::RigidBody();
            wheel->add(new zanCollide::Geometry(new zanCollide::Cylinder(0.2, 0.3)));
            wheel->setPosition(Vec3(x, 0, 0.6));
            // Kinematic wheels keep the angular velocity set here whatever the track's load, so
            // they drive the track steadily.
            wheel->setMotionControl(zan::RigidBody::KINEMATICS);
            wheel->setAngularVelocity(Vec3(0, 1, 0));
            sim->add(wheel.get());
            track->add(new zanVehicle::TrackWheel(zanVehicle::TrackWheel::SPROCKET, 0.2, wheel.get(), AffineMatrix4x4()));
        }
        // Gives each node its collision box. The box is shifted by half the node's length along z,
        // since the node's origin lies at one end of the link and not in its middle.
        track->initialize([](const zanVehicle::TrackNode& node) {
            node.getRigidBody()->add(new zanCollide::Geometry(
                new zanCollide::Box(node.getHalfExtents()), AffineMatrix4x4::translate(Vec3(0, 0, node.getLength() / 2))));
        });
        sim->add(track.get());
        // The nodes are collected after initialize() has run; the wheels are left out of the
        // compared bodies, as their motion is prescribed.
        for (const auto& node : track->nodes()) bodies.push_back(node->getRigidBody());
    }

    void addCup() {
        auto box = zanTest::box(*sim, {0.1, 0.1, 0.1}, {-2, 0, 0.1});
        ref_ptr<zan::RigidBody> cupBody = new zan::RigidBody();
        // The box below is 0.2 high and rests on the ground, so the cup's body starts 0.05 above
        // its top, with the cup pointing down.
        cupBody->setPosition(Vec3(-2, 0, 0.25));
        cupBody->setMotionControl(zan::RigidBody::KINEMATICS);
        // The body rises at a set speed, so the box is lifted only by what the suction does; that
        // is why the box is recorded and this body is not.
        cupBody->setVelocity(Vec3(0, 0, 0.2));
        sim->add(cupBody.get());
        ref_ptr<zanModel::SuctionGripper> gripper = new zanModel::SuctionGripper(cupBody.get());
        gripper->addSuctionCup(new zanModel::SuctionCup(cupBody.get(), 0.03, 0.05, 8, Vec3(0, 0, -1), 0.01));
        gripper->getVacuumSystem()->setEnablePump(true);
        sim->add(gripper.get());
        bodies.push_back(box);
    }

    // Body states come first, then a coordinate and a rate for each unit.
    std::vector<double> state() const {
        std::vector<double> s = zanTest::bodyStates(bodies);
        for (const auto& u : units) {
            s.push_back(u->getCoordinate());
            s.push_back(u->getRate());
        }
        return s;
    }
};

TEST(VehicleDeterminism, TwoRunsSteppedInTurnGiveTheSameBits) {
    Vehicle a;
    Vehicle b;
    // Stepping the two scenes alternately, not one after the other, would also expose state that
    // leaks from one simulation into the other.
    zanTest::stepInTurn(*a.sim, *b.sim, 240);
    // Compares doubles with no tolerance, so a difference in the last digit of one value fails the
    // test.
    EXPECT_EQ(a.state(), b.state());
    // The scene did move.
    EXPECT_NE(a.units.back()->getRate(), 0);
}

} // namespace
