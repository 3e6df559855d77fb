// What the engine does to simple scenes, each checked against the physics
// it should follow.

#include "Scene.h"
#include "zan/ContactMaterial.h"
#include "zan/Hinge.h"
#include "zan/Material.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/Prismatic.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zan::AffineMatrix4x4;
using zan::Quat;
using zan::Vec3;
using zanTest::box;
using zanTest::step;

const double g = 9.80665;
const double h = 1.0 / 60.0;

TEST(PhysicsScenario, FreeFallFollowsTheIntegratorsClosedForm) {
    auto sim = zanTest::simulation();
    auto body = box(*sim, {0.1, 0.1, 0.1}, {0, 0, 10});
    const int n = 90;
    step(*sim, n);
    // Semi-implicit Euler: velocity first, then position with the new velocity.
    EXPECT_NEAR(body->getPosition().z(), 10 - g * h * h * n * (n + 1) / 2, 1e-9);
    EXPECT_NEAR(body->getVelocity().z(), -g * h * n, 1e-9);
}

TEST(PhysicsScenario, BoxDroppedOnStaticBoxComesToRestAtContactHeight) {
    auto sim = zanTest::simulation();
    box(*sim, {1, 1, 0.5}, {0, 0, 0}, zan::RigidBody::STATIC);
    auto body = box(*sim, {0.25, 0.25, 0.25}, {0, 0, 1.5});
    step(*sim, 240);
    EXPECT_NEAR(body->getPosition().z(), 0.75, 1e-4);
}

// Boxes of a tonne and of a thousand tonnes on a kinematic ground rest
// where their four contact points carry them on the contact's stiffness
// (the default 4e8 N/m each), m g / (4 k) deep, without a word. One of 1e8
// kg, which no such contact holds, sinks past half its size, and the log
// says so once, naming both bodies.
TEST(PhysicsScenario, HeavyBoxesRestAtTheirContactsDepthAndOneTheGroundCannotHoldIsNamed) {
    const double stiffness = 4e8;
    for (const double mass : {1e3, 1e6, 1e8}) {
        std::ostringstream log;
        auto previous = spdlog::default_logger();
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
        sink->set_pattern("%l|%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
        auto sim = zanTest::simulation();
        auto ground = box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::KINEMATICS);
        ground->setName("ground");
        auto heavy = box(*sim, {0.5, 0.5, 0.5}, {0, 0, 0.5});
        heavy->setName("heavy");
        heavy->getMassProperties()->setMass(mass);
        step(*sim, 240);
        spdlog::set_default_logger(previous);
        const std::string warned = log.str();
        if (mass < 1e7) {
            const double depth = mass * g / (4 * stiffness);
            EXPECT_NEAR(0.5 - heavy->getPosition().z(), depth, 0.05 * depth + 1e-7) << mass;
            EXPECT_EQ(warned.find("overlap by"), std::string::npos) << warned;
        } else {
            EXPECT_LT(heavy->getPosition().z(), 0.0) << mass;
            const std::string expected = "warning|ground and heavy overlap by ";
            ASSERT_NE(warned.find(expected), std::string::npos) << warned;
            EXPECT_EQ(warned.find(expected), warned.rfind(expected)) << "once: " << warned;
            EXPECT_NE(warned.find("more than half the size of the smaller (0.5 m)"), std::string::npos) << warned;
        }
    }
}

// A box turning about the vertical axis of a hinge to the world, its centre
// of mass on the axis.
zan::ref_ptr<zan::Hinge> hingedBox(zanSDK::Simulation& sim, const Vec3& axis, const Vec3& offset) {
    auto body = box(sim, {0.2, 0.1, 0.05}, offset);
    zan::ref_ptr<zan::Frame> frame = new zan::Frame(AffineMatrix4x4(Quat(Vec3::Z_AXIS(), axis), -offset));
    zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(body.get(), frame.get(), nullptr, nullptr);
    sim.add(hinge.get());
    return hinge;
}

TEST(PhysicsScenario, HingeMotorTurnsByStepsTimesStepLength) {
    auto sim = zanTest::simulation();
    auto hinge = hingedBox(*sim, Vec3::Z_AXIS(), {0, 0, 0});
    hinge->getMotor1D()->setEnable(true);
    hinge->getMotor1D()->setSpeed(1);
    const int n = 100;
    step(*sim, n);
    EXPECT_NEAR(hinge->getAngle(), n * h, 1e-6);
}

TEST(PhysicsScenario, RangeStopsMotorDrivenHingeAtItsLimit) {
    auto sim = zanTest::simulation();
    auto hinge = hingedBox(*sim, Vec3::Z_AXIS(), {0, 0, 0});
    hinge->getMotor1D()->setEnable(true);
    hinge->getMotor1D()->setSpeed(1);
    hinge->getMotor1D()->setForceRange(-5, 5);
    hinge->getRange1D()->setEnable(true);
    hinge->getRange1D()->setRange(-0.5, 0.5);
    step(*sim, 120);
    EXPECT_NEAR(hinge->getAngle(), 0.5, 1e-3);
}

TEST(PhysicsScenario, LockHoldsPendulumAgainstGravity) {
    auto sim = zanTest::simulation();
    auto hinge = hingedBox(*sim, Vec3::Y_AXIS(), {0.5, 0, 0});
    hinge->getLock1D()->setEnable(true);
    hinge->getLock1D()->setPosition(0);
    step(*sim, 120);
    // The iterative solver leaves a jitter of about 1e-4 rad; unlocked, the
    // pendulum would have swung a full radian away.
    EXPECT_NEAR(hinge->getAngle(), 0, 1e-3);
}

TEST(PhysicsScenario, PrismaticMotorSlidesAtItsSpeed) {
    auto sim = zanTest::simulation();
    auto body = box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
    zan::ref_ptr<zan::Prismatic> slider = new zan::Prismatic(body.get(), nullptr, nullptr, nullptr);
    sim->add(slider.get());
    slider->getMotor1D()->setEnable(true);
    slider->getMotor1D()->setSpeed(0.5);
    const int n = 100;
    step(*sim, n);
    EXPECT_NEAR(slider->getAngle(), 0.5 * n * h, 1e-6);
}

// A box resting on a slope of 30 degrees; returns its acceleration down the
// slope once sliding has settled.
double slopeAcceleration(double friction) {
    auto sim = zanTest::simulation();
    Quat tilt(M_PI / 6, Vec3::Y_AXIS());
    box(*sim, {5, 5, 0.5}, {0, 0, 0}, zan::RigidBody::STATIC, tilt);
    Vec3 up = tilt.rotate(Vec3::Z_AXIS());
    auto crate = box(*sim, {0.2, 0.2, 0.2}, up * 0.7, zan::RigidBody::DYNAMICS, tilt);
    zan::ContactMaterial* defaults = sim->getMaterialManager()->getDefaultContactMaterial();
    defaults->setFrictionCoefficient(friction);
    Vec3 down = tilt.rotate(Vec3::X_AXIS());
    step(*sim, 30);
    double v0 = crate->getVelocity() * down;
    step(*sim, 30);
    return (crate->getVelocity() * down - v0) / (30 * h);
}

TEST(PhysicsScenario, BoxOnSlopeStaysWithHighFrictionAndSlidesWithLow) {
    EXPECT_NEAR(slopeAcceleration(0.7), 0, 1e-4);
    EXPECT_NEAR(slopeAcceleration(0.3), g * (0.5 - 0.3 * std::cos(M_PI / 6)), 1e-3);
}

TEST(PhysicsScenario, GeometriesOfDisabledGroupPairPassThroughEachOther) {
    auto sim = zanTest::simulation();
    auto floor = box(*sim, {2, 2, 0.5}, {0, 0, 0}, zan::RigidBody::STATIC);
    auto crate = box(*sim, {0.2, 0.2, 0.2}, {0, 0, 1});
    floor->getGeometries()[0]->addGroup(zan::Name("floor"));
    crate->getGeometries()[0]->addGroup(zan::Name("crate"));
    sim->getSpace()->setEnablePair(zan::Name("floor"), zan::Name("crate"), false);
    step(*sim, 60);
    EXPECT_LT(crate->getPosition().z(), -1);
}

// Speed lost by a box sliding along `direction` over a floor whose contact
// friction is 0.2 along world x and 0.8 along y.
double slidingSlowdown(const Vec3& direction) {
    auto sim = zanTest::simulation();
    box(*sim, {5, 5, 0.5}, {0, 0, 0}, zan::RigidBody::STATIC);
    auto crate = box(*sim, {0.2, 0.2, 0.2}, {0, 0, 0.7});
    step(*sim, 30);
    crate->setVelocity(direction * 4);
    zan::ContactMaterial* contact = sim->getMaterialManager()->getDefaultContactMaterial();
    contact->setFrictionCoefficient(0.2, zan::ContactMaterial::PRIMARY_DIRECTION);
    contact->setFrictionCoefficient(0.8, zan::ContactMaterial::SECONDARY_DIRECTION);
    contact->setFrictionModel(new zan::OrientedIterativeProjectedConeFrictionModel(nullptr, Vec3::X_AXIS()));
    step(*sim, 12);
    return 4 - crate->getVelocity().length();
}

TEST(PhysicsScenario, OrientedFrictionDiffersAlongItsTwoDirections) {
    struct Case {
        Vec3 direction;
        double coefficient;
    };
    for (const Case& c : {Case{Vec3::X_AXIS(), 0.2}, Case{Vec3::Y_AXIS(), 0.8}})
        EXPECT_NEAR(slidingSlowdown(c.direction), c.coefficient * g * 12 * h, 1e-3) << c.coefficient;
}

// Crates of three materials slide side by side over one floor of steel,
// each pair with its own friction (the third, of the default material,
// meets the steel through the default contact material): every crate slows
// by its own coefficient times g, whichever pair of materials the step met
// before.
TEST(PhysicsScenario, CratesOfDifferentMaterialsSlideEachWithItsOwnFriction) {
    auto sim = zanTest::simulation();
    auto floor = box(*sim, {5, 5, 0.5}, {0, 0, 0}, zan::RigidBody::STATIC);
    zan::ref_ptr<zan::Material> steel = new zan::Material(zan::Name("steel"));
    floor->getGeometries()[0]->setMaterial(steel.get());
    zanSDK::MaterialManager& materials = *sim->getMaterialManager();
    materials.getDefaultContactMaterial()->setFrictionCoefficient(0.3);
    struct Crate {
        const char* material;
        double friction;
        zan::ref_ptr<zan::RigidBody> body;
    };
    std::vector<Crate> crates = {{"wood", 0.6, nullptr}, {"ice", 0.1, nullptr}, {nullptr, 0.3, nullptr}};
    for (std::size_t i = 0; i < crates.size(); ++i) {
        Crate& c = crates[i];
        c.body = box(*sim, {0.2, 0.2, 0.2}, {-3, 1.0 * i - 1, 0.7});
        if (!c.material) continue;
        zan::ref_ptr<zan::Material> own = new zan::Material(zan::Name(c.material));
        c.body->getGeometries()[0]->setMaterial(own.get());
        materials.getOrCreateContactMaterial(steel.get(), own.get())->setFrictionCoefficient(c.friction);
    }
    step(*sim, 30);
    for (Crate& c : crates) c.body->setVelocity({4, 0, 0});
    step(*sim, 12);
    for (const Crate& c : crates)
        EXPECT_NEAR(4 - c.body->getVelocity().length(), c.friction * g * 12 * h, 1e-3) << c.friction;
}

TEST(PhysicsScenario, KinematicBodyMovesAtItsVelocityAndPushesDynamicOne) {
    auto sim = zanTest::simulation();
    sim->setUniformGravity({0, 0, 0});
    auto pusher = box(*sim, {0.5, 0.5, 0.5}, {0, 0, 0}, zan::RigidBody::KINEMATICS);
    pusher->setVelocity({1, 0, 0});
    auto pushed = box(*sim, {0.25, 0.25, 0.25}, {1, 0, 0});
    step(*sim, 120);
    EXPECT_NEAR(pusher->getPosition().x(), 2, 1e-9);
    EXPECT_GT(pushed->getPosition().x(), 2.7);
}

} // namespace
