// What Physics_register_factories and Physics1D_register_factories enter into
// a context and into the process-wide method tables, and in which order.

#include <gtest/gtest.h>

#include <set>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/tests/KeysOf.h"

namespace {

using Korvo::Core::EvaluatorContext;
using KorvoBundleTest::keysOf;

// Compares what registration really does with lists written out by hand. The key lists feed
// expectedPhysicsOrder(), which rebuilds the expected log, and staticKeys() filters that log for
// the static entries. Tests then check the log, the maps of a fresh context, and the method
// tables, which belong to the classes and outlive a single context. A new class or native has to
// be entered in the matching list at its place in the order, and the pinned counts have to follow.
const std::vector<std::string> kPhysicsFactories{
    "Physics::Bodies::Body", "Physics::Bodies::Inertia", "Physics::Bodies::Kinematics", "Physics::Charges::Charge",
    "Physics::Charges::ContactGeometry", "Physics::Charges::ElasticMaterial",
    "Physics::Charges::ElastoPlasticDeformationMaterial", "Physics::Charges::Material",
    "Physics::Interactions::Adhesion::ConstantForceAdhesion", "Physics::Interactions::Adhesion::DefaultAdhesion",
    "Physics::Interactions::Breakableness::DefaultBreakableness",
    "Physics::Interactions::Breakableness::LimitStressBreakableness",
    "Physics::Interactions::Breakableness::Unbreakable",
    "Physics::Interactions::Damping::ConstraintRelaxationTimeDamping", "Physics::Interactions::Damping::DefaultDamping",
    "Physics::Interactions::Damping::MechanicalDamping", "Physics::Interactions::Deformation::DefaultDeformation",
    "Physics::Interactions::Deformation::ElasticDeformation",
    "Physics::Interactions::Deformation::ElastoPlasticDeformation",
    "Physics::Interactions::Deformation::RigidDeformation", "Physics::Interactions::Friction::AsymmetricLimitFriction",
    "Physics::Interactions::Friction::ConstantLimitFriction", "Physics::Interactions::Friction::DefaultDryFriction",
    "Physics::Interactions::Friction::DefaultFriction", "Physics::Interactions::Friction::DefaultViscous",
    "Physics::Interactions::Friction::DryBoxFriction", "Physics::Interactions::Friction::DryConeFriction",
    "Physics::Interactions::Friction::DryScaleBoxFriction", "Physics::Interactions::Interaction",
    "Physics::Interactions::Interaction1DOF", "Physics::Interactions::Slack::ConstantAngleSlack",
    "Physics::Interactions::Slack::ConstantDistanceSlack", "Physics::Interactions::Slack::DefaultSlack",
    "Physics::Interactions::SurfaceContact::Model", "Physics::Interactions::SurfaceContact::PatchElasticity",
    "Physics::Interactions::SurfaceContact::PointwiseElasticity", "Physics::KinematicLock",
    "Physics::Signals::Acceleration3DValue", "Physics::Signals::AngleValue",
    "Physics::Signals::AngularAcceleration3DValue", "Physics::Signals::AngularVelocity1DValue",
    "Physics::Signals::AngularVelocity3DValue", "Physics::Signals::BoolInputSignal", "Physics::Signals::DistanceValue",
    "Physics::Signals::Force1DValue", "Physics::Signals::Force3DValue", "Physics::Signals::Input",
    "Physics::Signals::InputOutputType", "Physics::Signals::InputSignal", "Physics::Signals::Output",
    "Physics::Signals::OutputSignal", "Physics::Signals::Position3DValue", "Physics::Signals::RPYvalue",
    "Physics::Signals::RealInputSignal", "Physics::Signals::RealValue", "Physics::Signals::Torque1DValue",
    "Physics::Signals::Torque3DValue", "Physics::Signals::Value", "Physics::Signals::ValueOutputSignal",
    "Physics::Signals::Vec3Value", "Physics::Signals::Velocity1DValue", "Physics::Signals::Velocity3DValue",
    "Physics::System"};

// The classes with a static create, in key order.
const std::set<std::string> kCreators{
    "Physics::Signals::Acceleration3DValue", "Physics::Signals::AngleValue",
    "Physics::Signals::AngularAcceleration3DValue", "Physics::Signals::AngularVelocity1DValue",
    "Physics::Signals::AngularVelocity3DValue", "Physics::Signals::BoolInputSignal", "Physics::Signals::DistanceValue",
    "Physics::Signals::Force1DValue", "Physics::Signals::Force3DValue", "Physics::Signals::Position3DValue",
    "Physics::Signals::RPYvalue", "Physics::Signals::RealInputSignal", "Physics::Signals::Torque1DValue",
    "Physics::Signals::Torque3DValue", "Physics::Signals::Velocity1DValue", "Physics::Signals::Velocity3DValue"};

// Value output signal natives in declaration order, which is not alphabetical.
const std::vector<std::string> kSignalStatics{
    "create", "fromAngle", "fromAngularVelocity", "fromDistance", "fromForce1D", "fromVelocity1D", "fromTorque1D",
    "fromAcceleration3D", "fromAngularAcceleration3D", "fromAngularVelocity3D", "fromForce3D", "fromTorque3D",
    "fromVelocity3D", "fromPosition3D", "fromRPY"};
// Members are looked up in the class's own method table, not in the context, so they appear in the
// log but not among the static keys. The order here is the order of the log.
const std::vector<std::string> kSignalMembers{
    "isReal", "asReal", "asVec3", "asAngle", "asAngularVelocity1D", "asDistance", "asForce1D", "asVelocity1D",
    "asTorque1D", "asAcceleration3D", "asAngularAcceleration3D", "asAngularVelocity3D", "asForce3D", "asTorque3D",
    "asVelocity3D", "asPosition3D", "asRPY"};

// These classes bring factories only, so the expected log is this list with "factory " before each
// key.
const std::vector<std::string> kPhysics1DFactories{
    "Physics1D::Bodies::Body",
    "Physics1D::Bodies::Inertia",
    "Physics1D::Bodies::Kinematics",
    "Physics1D::Bodies::LinearBody",
    "Physics1D::Bodies::LinearKinematics",
    "Physics1D::Bodies::RotationalBody",
    "Physics1D::Bodies::RotationalKinematics",
    "Physics1D::Charges::LinearConnector",
    "Physics1D::Charges::MateConnector",
    "Physics1D::Charges::RotationalConnector",
    "Physics1D::Interactions::Mate",
    "Physics1D::Interactions::RotationalVelocityMotor",
    "Physics1D::Interactions::VelocityMotor",
    "Physics1D::Signals::RotationalBodyAngleOutput",
    "Physics1D::Signals::RotationalBodyAngularVelocityOutput",
    "Physics1D::Signals::RotationalVelocityMotor1DTorqueOutput",
    "Physics1D::Signals::RotationalVelocityMotor1DVelocityInput"};

// The one class with both static and member natives. Its create stands in kSignalStatics and not
// in kCreators; listing it in both would put it into the expected log twice.
const std::string kSignal = "Physics::Signals::ValueOutputSignal";

// Natives follow directly after the factory of their class, before the next key. For AngleValue
// that gives "factory Physics::Signals::AngleValue" and then "static
// Physics::Signals::AngleValue::create". The whole log has 63 factories, 16 creates, 15 signal
// statics and 17 signal members, 111 lines.
std::vector<std::string> expectedPhysicsOrder() {
    std::vector<std::string> order;
    for (const auto& key : kPhysicsFactories) {
        order.push_back("factory " + key);
        if (kCreators.count(key)) {
            order.push_back("static " + key + "::create");
        }
        if (key == kSignal) {
            for (const auto& name : kSignalStatics) {
                order.push_back("static " + key + "::" + name);
            }
            for (const auto& name : kSignalMembers) {
                order.push_back("member " + key + "::" + name);
            }
        }
    }
    return order;
}

std::set<std::string> staticKeys() {
    std::set<std::string> keys;
    for (const auto& entry : expectedPhysicsOrder()) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The 7 below
        // is the length of "static " with its blank, leaving the bare key as the context stores
        // it.
        if (entry.rfind("static ", 0) == 0) {
            keys.insert(entry.substr(7));
        }
    }
    return keys;
}

TEST(PhysicsRegistration, RegistersEveryFactoryAndNativeInTheirOrder) {
    auto expected = expectedPhysicsOrder();
    // The counts pin the hand-written lists themselves, so a line lost from a list and from the
    // registration together is still noticed. The 31 statics are 16 creates plus 15 signal
    // statics; as they are counted in a set, a repeated key would lower the number.
    EXPECT_EQ(kPhysicsFactories.size(), 63u);
    EXPECT_EQ(staticKeys().size(), 31u);
    EXPECT_EQ(kSignalMembers.size(), 17u);
    EXPECT_EQ(expected.size(), 111u);
    // A vector comparison, so a swapped pair fails even when the same entries are present. The set
    // comparisons in the next test do not see order.
    EXPECT_EQ(Physics_registration_order(), expected);
}

TEST(PhysicsRegistration, FillsTheContextAndOnlyTheValueOutputSignalTable) {
    EvaluatorContext context;
    Physics_register_factories(&context);
    EXPECT_EQ(keysOf(context.factories), std::set<std::string>(kPhysicsFactories.begin(), kPhysicsFactories.end()));
    EXPECT_EQ(keysOf(context.staticMethods), staticKeys());
    EXPECT_TRUE(context.binaryOperatorMethods.empty());
    EXPECT_TRUE(context.unaryOperatorMethods.empty());
    // The table is reached through the class and not through the context, because registration
    // fills it for the whole process.
    EXPECT_EQ(keysOf(Korvo::Physics::Signals::ValueOutputSignal::methodTable()),
              std::set<std::string>(kSignalMembers.begin(), kSignalMembers.end()));
    for (const auto& info : Physics_generated_classes()) {
        // ValueOutputSignal is left out because its table was just compared in full; the other 62
        // classes must have none.
        if (info.key != kSignal) {
            EXPECT_TRUE(info.methods->empty()) << info.key;
        }
    }
}

TEST(PhysicsRegistration, SecondContextGetsTheSameEntriesAndTheFirstKeepsItsOwn) {
    EvaluatorContext first;
    Physics_register_factories(&first);
    // These are copies, taken before the second registration. References would change along with
    // the originals and the comparisons below would prove nothing.
    auto factories = first.factories;
    auto statics = first.staticMethods;
    auto table = Korvo::Physics::Signals::ValueOutputSignal::methodTable();
    EvaluatorContext second;
    Physics_register_factories(&second);
    // Map equality covers the values as well as the keys, so a factory replaced by another under
    // the same key would fail here.
    EXPECT_EQ(first.factories, factories);
    EXPECT_EQ(first.staticMethods, statics);
    EXPECT_EQ(second.factories, factories);
    EXPECT_EQ(second.staticMethods, statics);
    EXPECT_EQ(Korvo::Physics::Signals::ValueOutputSignal::methodTable(), table);
    // The table is shared by both contexts, so registering again must leave 17 members and not add
    // them a second time.
    EXPECT_EQ(table.size(), 17u);
}

TEST(PhysicsRegistration, FactoriesMakeObjectsOfTheClassTheirKeyNames) {
    EvaluatorContext context;
    Physics_register_factories(&context);
    Physics1D_register_factories(&context);
    for (const auto* keys : {&kPhysicsFactories, &kPhysics1DFactories}) {
        for (const auto& key : *keys) {
            // The type list runs from the base to the object's own class, so its last name tells
            // what the factory made. The key "Physics::System" must give "Korvo::Physics::System";
            // a factory entered under a neighbour's key would show up here.
            EXPECT_EQ(context.factories.at(key)()->getTypeList().back(), "Korvo::" + key);
        }
    }
}

TEST(Physics1DRegistration, RegistersSeventeenFactoriesInKeyOrderAndNothingElse) {
    std::vector<std::string> expected;
    for (const auto& key : kPhysics1DFactories) {
        expected.push_back("factory " + key);
    }
    EXPECT_EQ(Physics1D_registration_order(), expected);

    EvaluatorContext context;
    Math_register_factories(&context);
    Physics_register_factories(&context);
    // A full copy of the context as it stands before Physics1D is added, used as the baseline for
    // the comparisons below.
    auto before = context;
    Physics1D_register_factories(&context);
    auto added = keysOf(context.factories);
    for (const auto& key : keysOf(before.factories)) {
        // Taking away the keys that were there before leaves what Physics1D added, which must be
        // its 17 keys and no others.
        added.erase(key);
    }
    EXPECT_EQ(added, std::set<std::string>(kPhysics1DFactories.begin(), kPhysics1DFactories.end()));
    // The static and operator maps must be equal to the baseline, values included, since this
    // bundle registers factories alone.
    EXPECT_EQ(context.staticMethods, before.staticMethods);
    EXPECT_EQ(context.binaryOperatorMethods, before.binaryOperatorMethods);
    EXPECT_EQ(context.unaryOperatorMethods, before.unaryOperatorMethods);
    for (const auto& info : Physics1D_generated_classes()) {
        EXPECT_TRUE(info.methods->empty()) << info.key;
    }

    auto factories = context.factories;
    // Registering into the same context again must be harmless: same keys, same factories, and a
    // factory that still makes its own class.
    Physics1D_register_factories(&context);
    EXPECT_EQ(context.factories, factories);
    EXPECT_EQ(context.factories.at("Physics1D::Bodies::LinearBody")()->getTypeList().back(),
              "Korvo::Physics1D::Bodies::LinearBody");
}

}  // namespace
