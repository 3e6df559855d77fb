// Rigid bodies from model text: mass properties and what the engine is left
// to generate, velocities, falling under gravity, kinematic locks and
// kinematic motion control. Their errors are in ErrorReportTest.cpp.

#include <algorithm>
#include <cmath>

#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "korvo.zan/tests/SteppedModel.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
namespace Bodies = Korvo::Physics3D::Bodies;

struct MassCase {
    const char* name;
    const char* members;  // lines of the body "Test", indented by four blanks
    unsigned mask;
    double mass;  // the engine mass after mapping
};

class MassProperties : public MapperFixture, public ::testing::WithParamInterface<MassCase> {};

TEST_P(MassProperties, SetWhatTheModelGivesAndGenerateTheRest) {
    load(std::string("Test is Physics3D.Bodies.RigidBody:\n"
                     "    box is Physics3D.Charges.Box\n") +
         GetParam().members);
    auto body = std::dynamic_pointer_cast<Bodies::RigidBody>(root);
    zan::RigidBodyRef engineBody = mapper->mapBody(*body);
    ASSERT_TRUE(engineBody);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(engineBody->getName().str(), "Test");
    EXPECT_EQ(engineBody->getMassProperties()->getAutoGenerateMask(), GetParam().mask);
    EXPECT_DOUBLE_EQ(engineBody->getMassProperties()->getMass(), GetParam().mass);
}

// The box has volume 1 and the default density 1000, so a generated mass is 1000.
INSTANTIATE_TEST_SUITE_P(
    AutoGenerateBits, MassProperties,
    ::testing::Values(
        MassCase{"NothingGivenGeneratesAll", "", 7, 1000},
        MassCase{"AZeroMassAndTensorAreGenerated",
                 "    inertia.mass: 0\n    inertia.tensor: Math.Matrix3x3.diag(0, 0, 0)\n", 7, 1000},
        MassCase{"AGivenMassScalesTheShapesTensor", "    inertia.mass: 10\n", 6, 10},
        MassCase{"MassAndTensorGivenGenerateTheCentreOfMass",
                 "    inertia.mass: 10\n    inertia.tensor: Math.Matrix3x3.diag(1, 1, 1)\n", 2, 10},
        MassCase{"AnAssignedTensorEntryCountsAsGiven", "    inertia.tensor.e00: 2\n", 2, 1},
        MassCase{"AnAssignedCentreOfMassIsKept",
                 "    inertia.mass: 10\n    kinematics.local_cm_transform.position.x: 0.1\n", 4, 10},
        MassCase{"AnAssignedCentreOfMassRotationIsKept",
                 "    inertia.mass: 10\n    kinematics.local_cm_transform.rotation.w: 1.0\n", 4, 10},
        MassCase{"ZeroMassIsGenerated", "    inertia.mass: 0\n", 7, 1000},
        MassCase{"AZeroTensorIsGenerated", "    inertia.mass: 2\n    inertia.tensor: Math.Matrix3x3.diag(0, 0, 0)\n",
                 6, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class BodyMapping : public MapperFixture {};

TEST_F(BodyMapping, AGivenTensorReachesTheEngine) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    inertia.mass: 3\n"
         "    inertia.tensor: Physics3D.Bodies.Inertia.symmetric_tensor(Math.Vec3.fromXYZ(2, 3, 4), 0.1, 0.2, 0.3)\n");
    zan::RigidBodyRef engineBody = mapper->mapBody(*std::dynamic_pointer_cast<Bodies::RigidBody>(root));
    ASSERT_TRUE(engineBody);
    const zan::SPDMatrix3x3 tensor = engineBody->getMassProperties()->getInertiaTensor();
    EXPECT_EQ(tensor, zan::SPDMatrix3x3(2, 0.1, 0.2, 3, 0.3, 4));
    EXPECT_EQ(engineBody->getMassProperties()->getAutoGenerateMask(), 2u);
}

// The engine's dynamics would go on with mass properties from before in
// place of what they cannot take: the mass, or the tensor, is an error.
TEST_F(BodyMapping, MassPropertiesTheEngineCannotTakeAreErrorsAtTheirMember) {
    struct Case {
        const char* members;
        const char* error;
    };
    const Case cases[] = {
        // A tensor passes the body's check; nothing gives a mass.
        {"    inertia.mass: 0\n", "2:13 Invalid value Test.inertia.mass = 0: it must be a positive number"},
        // A flat mesh holds no volume: no tensor to scale to the mass.
        {"    inertia.mass: 2\n    flat is Physics3D.Charges.TriMesh:\n        vertices: [Math.Vec3.fromXYZ(0, 0, 0), "
         "Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0)]\n        indices: [0, 1, 2]\n",
         "1:1 A rigid body's inertia tensor must be positive definite"},
    };
    for (const Case& c : cases) {
        load(std::string("Test is Physics3D.Bodies.RigidBody:\n") + c.members);
        zan::RigidBodyRef engineBody = mapper->mapBody(*std::dynamic_pointer_cast<Bodies::RigidBody>(root));
        EXPECT_TRUE(engineBody) << c.members;
        KorvoZan::ZanKorvoErrorFormatter formatter;
        ASSERT_EQ(errors().size(), 1u) << c.members;
        const std::string text = formatter.format(*errors()[0]);
        EXPECT_EQ(text.substr(text.find(':') + 1), c.error);
    }
}

TEST_F(BodyMapping, VelocitiesTurnWithTheBodysOwnRotationOnly) {
    // The system is turned too, but only the body's own rotation counts:
    // a quarter turn about z takes x onto y.
    load("Body is Physics3D.Bodies.RigidBody:\n"
         "    kinematics.linear_velocity: Math.Vec3.fromXYZ(1, 0, 0)\n"
         "    kinematics.angular_velocity: Math.Vec3.fromXYZ(0, 2, 0)\n"
         "Test is Physics3D.System:\n"
         "    local_transform.rotation: Math.Quat.angleAxis(1.0, Math.Vec3.fromXYZ(1, 0, 0))\n"
         "    plain is Body\n"
         "    turned is Body:\n"
         "        kinematics.local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS())\n");
    zan::RigidBodyRef plain = mapper->mapBody(*get<Bodies::RigidBody>("plain"));
    zan::RigidBodyRef turned = mapper->mapBody(*get<Bodies::RigidBody>("turned"));
    EXPECT_EQ(plain->getVelocity(), zan::Vec3(1, 0, 0));
    EXPECT_EQ(plain->getAngularVelocity(), zan::Vec3(0, 2, 0));
    EXPECT_NEAR(turned->getVelocity().x(), 0, 1e-12);
    EXPECT_NEAR(turned->getVelocity().y(), 1, 1e-12);
    EXPECT_NEAR(turned->getAngularVelocity().x(), -2, 1e-12);
    EXPECT_NEAR(turned->getAngularVelocity().y(), 0, 1e-12);
}

TEST_F(BodyMapping, ABodyWithAGivenMassFallsFreely) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    inertia.mass: 5\n"
         "    kinematics.local_transform.position.z: 10\n"
         "    ball is Physics3D.Charges.Sphere:\n"
         "        radius: 0.2\n");
    zan::RigidBodyRef body = mapAndRecordBody(std::dynamic_pointer_cast<Bodies::RigidBody>(root));
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(body->getMassProperties()->getMass(), 5);
    step(60);
    const double h = simulation->getTimeStep();
    EXPECT_NEAR(body->getVelocity().z(), -9.80665 * 60 * h, 1e-9);
    // Semi-implicit Euler: the fall after n steps is g h^2 n (n + 1) / 2.
    EXPECT_NEAR(body->getPosition().z(), 10 - 9.80665 * h * h * 60 * 61 / 2, 1e-9);
    EXPECT_NEAR(body->getPosition().x(), 0, 1e-12);
}

const char* kThreeBodies =
    "Block is Physics3D.Bodies.RigidBody:\n"
    "    box is Physics3D.Charges.Box\n"
    "Test is Physics3D.System:\n"
    "    a is Block\n"
    "    b is Block\n"
    "    c is Block\n"
    "    kinematically_controlled: [b, c]\n"
    "    all is Physics.KinematicLock:\n"
    "        bodies: [a, b, c]\n";

TEST_F(BodyMapping, AKinematicLockIsAStarAroundItsFirstBody) {
    load(kThreeBodies);
    auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(root);
    mapSystemTree(system);
    zan::MergedBodyRef merged = mapper->mapKinematicLock(*get<Korvo::Physics::KinematicLock>("all"));
    ASSERT_TRUE(merged);
    const auto& edges = merged->getEdgeInteractions();
    ASSERT_EQ(edges.size(), 2u);
    zan::RigidBody* a = mapper->lookupZanRigidBody(get<Bodies::RigidBody>("a")).get();
    EXPECT_EQ(edges[0]->getRigidBody1(), a);
    EXPECT_EQ(edges[0]->getRigidBody2(), mapper->lookupZanRigidBody(get<Bodies::RigidBody>("b")).get());
    EXPECT_EQ(edges[1]->getRigidBody1(), a);
    EXPECT_EQ(edges[1]->getRigidBody2(), mapper->lookupZanRigidBody(get<Bodies::RigidBody>("c")).get());
}

TEST_F(BodyMapping, AKinematicLockWithAnUnmappedBodyGivesNothing) {
    load(kThreeBodies);
    mapAndRecordBody(get<Bodies::RigidBody>("a"));
    mapAndRecordBody(get<Bodies::RigidBody>("b"));
    EXPECT_FALSE(mapper->mapKinematicLock(*get<Korvo::Physics::KinematicLock>("all")));
    EXPECT_TRUE(errors().empty());
}

TEST_F(BodyMapping, KinematicallyControlledBodiesBecomeKinematic) {
    load(kThreeBodies);
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    const Korvo::Core::Any controlled = root->getDynamic("kinematically_controlled");
    for (const auto& entry : controlled.asArray()) {
        mapper->setMotionControl(entry);
    }
    mapper->setMotionControl(Korvo::Core::Any(2.0));
    EXPECT_EQ(mapper->lookupZanRigidBody(get<Bodies::RigidBody>("a"))->getMotionControl(), zan::RigidBody::DYNAMICS);
    EXPECT_EQ(mapper->lookupZanRigidBody(get<Bodies::RigidBody>("b"))->getMotionControl(), zan::RigidBody::KINEMATICS);
    EXPECT_EQ(mapper->lookupZanRigidBody(get<Bodies::RigidBody>("c"))->getMotionControl(), zan::RigidBody::KINEMATICS);
}

TEST_F(BodyMapping, LookupsOfUnmappedObjectsFindNothingAndAddNothing) {
    load(kThreeBodies);
    mapAndRecordBody(get<Bodies::RigidBody>("a"));
    ASSERT_EQ(Access::bodyCount(*mapper), 1u);
    EXPECT_FALSE(mapper->lookupZanRigidBody(get<Bodies::RigidBody>("b")));
    mapper->setMotionControl(Korvo::Core::Any(root->getObject("c")));
    EXPECT_FALSE(mapper->mapKinematicLock(*get<Korvo::Physics::KinematicLock>("all")));
    EXPECT_EQ(Access::bodyCount(*mapper), 1u);
    // A body recorded after a failed lookup is found: no empty entry stands in its way.
    mapAndRecordBody(get<Bodies::RigidBody>("b"));
    EXPECT_TRUE(mapper->lookupZanRigidBody(get<Bodies::RigidBody>("b")));
}

}  // namespace

namespace CentreOfMass {

// A bar of 2 kg and a tensor of 0.1 kg m^2 about its centre of mass hangs on
// a horizontal hinge (along y) to the world at its origin. With its centre
// of mass a distance d along x from the hinge, gravity turns it from rest
// at m g d / (I + m d^2); with the centre of mass on the hinge it stays.
struct CentreCase {
    const char* name;
    double d;
};

class CentreOfMassOffset : public testing::TestWithParam<CentreCase> {};

TEST_P(CentreOfMassOffset, TurnsTheBodyAboutItsHingeAsTheLeverOfItsWeightSays) {
    const double d = GetParam().d;
    KorvoZanTest::SteppedModel model(
        "T is Physics3D.System:\n"
        "    post is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "        main_axis: Math.Vec3.Y_AXIS()\n"
        "    bar is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "        kinematics.local_cm_transform.position: Math.Vec3.fromXYZ(" +
        KorvoZanTest::number(d) +
        ", 0, 0)\n"
        "        inertia.mass: 2\n"
        "        inertia.tensor: Math.Matrix3x3.diag(0.1, 0.1, 0.1)\n"
        "        leaf is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
        "            enable_collisions: false\n"
        "        pin is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.Y_AXIS()\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [post, bar.pin]\n");
    model.steps(1);
    const double alpha = 2 * KorvoZanTest::G * d / (0.1 + 2 * d * d);
    EXPECT_NEAR(model.body("bar").getAngularVelocity().y(), alpha * model.step(), 1e-2 * std::max(alpha, 1.0) * model.step());
}

INSTANTIATE_TEST_SUITE_P(Table, CentreOfMassOffset,
                         testing::Values(CentreCase{"OnTheHinge", 0.0}, CentreCase{"ATenthOfAMetreOut", 0.1},
                                         CentreCase{"ThreeTenthsOut", 0.3}, CentreCase{"ThreeTenthsBack", -0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace CentreOfMass
