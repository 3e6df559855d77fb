// What Physics3D_register_factories enters into a context: 104 factories in
// key order, the inertia tensor builder right after its class, and no member
// natives.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/tests/KeysOf.h"

namespace {

using Korvo::Core::EvaluatorContext;
using KorvoBundleTest::keysOf;

// The order is that of std::string, byte by byte, so nested namespaces and plain classes mix:
// everything under Signals comes before StructuralComponent because "i" sorts before "t". A
// shorter key precedes a longer one that starts with it, as RigidBody does RigidBodyKinematics. A
// new class has to go in at its sorted place, not at the end, and the count of 104 below must grow
// with it.
const std::vector<std::string> kFactories{
    "Physics3D::Bodies::Body",
    "Physics3D::Bodies::Inertia",
    "Physics3D::Bodies::Kinematics",
    "Physics3D::Bodies::RigidBody",
    "Physics3D::Bodies::RigidBodyKinematics",
    "Physics3D::Charges::AdaptiveMateConnector",
    "Physics3D::Charges::Box",
    "Physics3D::Charges::Capsule",
    "Physics3D::Charges::ContactGeometry",
    "Physics3D::Charges::ConvexMesh",
    "Physics3D::Charges::Cylinder",
    "Physics3D::Charges::ExternalTriMeshGeometry",
    "Physics3D::Charges::MateConnector",
    "Physics3D::Charges::RedirectedMateConnector",
    "Physics3D::Charges::Sphere",
    "Physics3D::Charges::StructuralPlanarConnector",
    "Physics3D::Charges::TriMesh",
    "Physics3D::Charges::TriMeshGeometry",
    "Physics3D::Charges::World",
    "Physics3D::Interactions::Breakableness::CylindricalLimitStressBreakablenessBreakableness",
    "Physics3D::Interactions::Breakableness::DefaultCylindricalBreakableness",
    "Physics3D::Interactions::Breakableness::DefaultHingeBreakableness",
    "Physics3D::Interactions::Breakableness::DefaultLockBreakableness",
    "Physics3D::Interactions::Breakableness::DefaultMateBreakableness",
    "Physics3D::Interactions::Breakableness::DefaultPrismaticBreakableness",
    "Physics3D::Interactions::Breakableness::HingeLimitStressBreakablenessBreakableness",
    "Physics3D::Interactions::Breakableness::LockLimitStressBreakableness",
    "Physics3D::Interactions::Breakableness::PrismaticLimitStressBreakablenessBreakableness",
    "Physics3D::Interactions::Cylindrical",
    "Physics3D::Interactions::DampedElasticHinge",
    "Physics3D::Interactions::DampedElasticPrismatic",
    "Physics3D::Interactions::Damping::CylindricalMechanicalDamping",
    "Physics3D::Interactions::Damping::DefaultCylindricalDamping",
    "Physics3D::Interactions::Damping::DefaultHingeDamping",
    "Physics3D::Interactions::Damping::DefaultLockDamping",
    "Physics3D::Interactions::Damping::DefaultMateDamping",
    "Physics3D::Interactions::Damping::DefaultPrismaticDamping",
    "Physics3D::Interactions::Damping::HingeMechanicalDamping",
    "Physics3D::Interactions::Damping::LockMechanicalDamping",
    "Physics3D::Interactions::Damping::PrismaticMechanicalDamping",
    "Physics3D::Interactions::Deformation::CylindricalElasticityDeformation",
    "Physics3D::Interactions::Deformation::DefaultCylindricalDeformation",
    "Physics3D::Interactions::Deformation::DefaultHingeDeformation",
    "Physics3D::Interactions::Deformation::DefaultLockDeformation",
    "Physics3D::Interactions::Deformation::DefaultMateDeformation",
    "Physics3D::Interactions::Deformation::DefaultPrismaticDeformation",
    "Physics3D::Interactions::Deformation::HingeElasticityDeformation",
    "Physics3D::Interactions::Deformation::LockElasticityDeformation",
    "Physics3D::Interactions::Deformation::PrismaticElasticityDeformation",
    "Physics3D::Interactions::ElasticHinge",
    "Physics3D::Interactions::ElasticPrismatic",
    "Physics3D::Interactions::ForceMotor",
    "Physics3D::Interactions::Friction::BodyOrientedDryConeFriction",
    "Physics3D::Interactions::Friction::BodyOrientedDryScaleBoxFriction",
    "Physics3D::Interactions::Friction::DefaultBodyOrientedDryFriction",
    "Physics3D::Interactions::Friction::DefaultGeometryOrientedDryFriction",
    "Physics3D::Interactions::Friction::DefaultOrientedDryFriction",
    "Physics3D::Interactions::Friction::GeometryOrientedDryConeFriction",
    "Physics3D::Interactions::Friction::GeometryOrientedDryScaleBoxFriction",
    "Physics3D::Interactions::Hinge",
    "Physics3D::Interactions::LinearRange",
    "Physics3D::Interactions::LinearSpring",
    "Physics3D::Interactions::LinearVelocityMotor",
    "Physics3D::Interactions::Lock",
    "Physics3D::Interactions::Mate",
    "Physics3D::Interactions::Prismatic",
    "Physics3D::Interactions::RangeInteraction1DOF",
    "Physics3D::Interactions::RotationalRange",
    "Physics3D::Interactions::RotationalVelocityMotor",
    "Physics3D::Interactions::Slack::ConstantCylindricalSlack",
    "Physics3D::Interactions::Slack::ConstantHingeSlack",
    "Physics3D::Interactions::Slack::ConstantLockSlack",
    "Physics3D::Interactions::Slack::ConstantPrismaticSlack",
    "Physics3D::Interactions::Slack::DefaultMateSlack",
    "Physics3D::Interactions::SpringInteraction1DOF",
    "Physics3D::Interactions::SurfaceContact::PatchElasticityDryFrictionModel",
    "Physics3D::Interactions::SurfaceContact::PointwiseElasticityDryFrictionModel",
    "Physics3D::Interactions::TorqueMotor",
    "Physics3D::Interactions::TorsionSpring",
    "Physics3D::Interactions::VelocityMotor",
    "Physics3D::Signals::ForceMotorForceInput",
    "Physics3D::Signals::HingeAngleOutput",
    "Physics3D::Signals::HingeAngularVelocityOutput",
    "Physics3D::Signals::LinearSpringPositionInput",
    "Physics3D::Signals::LinearVelocityMotorVelocityInput",
    "Physics3D::Signals::MateConnector::Acceleration3DOutput",
    "Physics3D::Signals::MateConnector::AngularAcceleration3DOutput",
    "Physics3D::Signals::MateConnector::AngularVelocity3DOutput",
    "Physics3D::Signals::MateConnector::Output",
    "Physics3D::Signals::MateConnector::PositionOutput",
    "Physics3D::Signals::MateConnector::RPYOutput",
    "Physics3D::Signals::MateConnector::Velocity3DOutput",
    "Physics3D::Signals::PrismaticPositionOutput",
    "Physics3D::Signals::PrismaticVelocityOutput",
    "Physics3D::Signals::RigidBodyPositionOutput",
    "Physics3D::Signals::RigidBodyRPYOutput",
    "Physics3D::Signals::RigidBodyVelocityOutput",
    "Physics3D::Signals::RotationalVelocityMotorVelocityInput",
    "Physics3D::Signals::TorqueMotorTorqueInput",
    "Physics3D::Signals::TorsionSpringAngleInput",
    "Physics3D::StructuralComponent",
    "Physics3D::StructuralPlane",
    "Physics3D::System",
    "Physics3D::Transform"};

// The one static method the bundle registers. It is kept apart from the factory keys because it is
// recorded with a different prefix and lands in a different table of the context.
const std::string kTensor = "Physics3D::Bodies::Inertia::symmetric_tensor";

TEST(Physics3DRegistration, RegistersTheFactoriesInKeyOrderWithTheTensorAfterItsClass) {
    // The size and order checks are about the table above, not the bundle. They come first because
    // the expected sequence is built by walking that table, so a slip in it is reported as such
    // rather than as a wrong registration.
    ASSERT_EQ(kFactories.size(), 104u);
    EXPECT_TRUE(std::is_sorted(kFactories.begin(), kFactories.end()));
    // Rebuilds the whole registration log: one "factory" entry for a key, with the "static" entry
    // slipped in directly after the Inertia class. The result has 104 + 1 = 105 entries, and
    // comparing complete vectors catches missing, extra, repeated and misplaced ones alike.
    std::vector<std::string> expected;
    for (const auto& key : kFactories) {
        expected.push_back("factory " + key);
        if (key == "Physics3D::Bodies::Inertia") {
            expected.push_back("static " + kTensor);
        }
    }
    EXPECT_EQ(Physics3D_registration_order(), expected);
    // Fixed positions confirm the result without relying on the loop: Body is at 0, Inertia at 1,
    // its tensor builder at 2, and Kinematics moves on to 3.
    EXPECT_EQ(Physics3D_registration_order()[2], "static " + kTensor);
    EXPECT_EQ(Physics3D_registration_order()[3], "factory Physics3D::Bodies::Kinematics");
}

TEST(Physics3DRegistration, FillsTheContextWithTheseKeysOnlyAndTwiceChangesNothing) {
    // A fresh context holding no other bundle, so whatever is found in it afterwards was put there
    // by Physics3D alone.
    EvaluatorContext context;
    Physics3D_register_factories(&context);
    // Comparing complete sets works in both directions: a key that is missing fails, and so does
    // one that was not expected. Order plays no part here; the test above covers it.
    EXPECT_EQ(keysOf(context.factories), std::set<std::string>(kFactories.begin(), kFactories.end()));
    EXPECT_EQ(keysOf(context.staticMethods), std::set<std::string>{kTensor});
    // The bundle defines no operators on its types, so both operator tables must stay as empty as
    // they were in the new context.
    EXPECT_TRUE(context.binaryOperatorMethods.empty());
    EXPECT_TRUE(context.unaryOperatorMethods.empty());
    // Member natives are kept per class and not in the context, so they need a look at each
    // class's own method table. The key in the message names the class that gained one.
    for (const auto& info : Physics3D_generated_classes()) {
        EXPECT_TRUE(info.methods->empty()) << info.key;
    }

    // These are copies, not references, so the second registration cannot alter what it is
    // compared with.
    auto factories = context.factories;
    auto statics = context.staticMethods;
    Physics3D_register_factories(&context);
    // Equality covers the registered values as well as the keys. Registering again must put the
    // same factory back under its key, so a context may be handed to the function more than once.
    EXPECT_EQ(context.factories, factories);
    EXPECT_EQ(context.staticMethods, statics);
}

TEST(Physics3DRegistration, FactoriesMakeObjectsOfTheClassTheirKeyNames) {
    EvaluatorContext context;
    // Math and Physics are not registered here, so making these objects must not depend on their
    // factories being in the context.
    Physics3D_register_factories(&context);
    for (const auto& key : kFactories) {
        // The type list runs from the base to the class itself, so its last entry names what the
        // factory really made. For the key "Physics3D::Bodies::Body" that is
        // "Korvo::Physics3D::Bodies::Body". A factory entered under a neighbour's key would pass
        // the key checks above and fail here. A key that is absent makes at() throw, which also
        // fails the test.
        EXPECT_EQ(context.factories.at(key)()->getTypeList().back(), "Korvo::" + key);
    }
}

}  // namespace
