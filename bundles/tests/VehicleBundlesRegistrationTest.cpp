// What the registration functions of the DriveTrain, Simulation, Vehicles,
// Terrain and Visuals bundles enter into a context, and in which order.

#include <gtest/gtest.h>

#include <set>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Terrain/Terrain.h"
#include "bundles/Vehicles/Vehicles.h"
#include "bundles/Visuals/Visuals.h"
#include "bundles/tests/KeysOf.h"

namespace {

using Korvo::Core::EvaluatorContext;
using KorvoBundleTest::keysOf;

// One row per bundle, holding the functions to call beside the keys they are expected to produce.
// Both tests walk the same rows, so a class added to a bundle needs its key entered just once
// here.
struct BundleRegistration {
    std::string bundle;
    void (*registerFactories)(EvaluatorContext*);
    // Yields strings of the form "factory " plus key, not bare keys, so the first test has to add
    // that prefix before comparing.
    const std::vector<std::string>& (*order)();
    const std::vector<Korvo::Bundles::ClassInfo>& (*classes)();
    std::vector<std::string> keys;  // in registration order
};

// The table is a function-local static, built on the first call and then shared by reference. Keys
// are compared position by position with the bundle's own order, so a new key belongs at its
// alphabetical place, not at the end of its list.
const std::vector<BundleRegistration>& bundles() {
    static const std::vector<BundleRegistration> table{
        {"DriveTrain",
         DriveTrain_register_factories,
         DriveTrain_registration_order,
         DriveTrain_generated_classes,
         {"DriveTrain::Actuator", "DriveTrain::CombustionEngine", "DriveTrain::Differential",
          "DriveTrain::EmpiricalTorqueConverter", "DriveTrain::Gear", "DriveTrain::HingeActuator",
          "DriveTrain::PrismaticActuator", "DriveTrain::Shaft", "DriveTrain::Signals::CombustionEngineThrottleInput",
          "DriveTrain::Signals::CombustionEngineTorqueOutput", "DriveTrain::Signals::GearTorqueOutput",
          "DriveTrain::Signals::TorqueConverterLockUpStateInput",
          "DriveTrain::Signals::TorqueConverterPumpTorqueOutput",
          "DriveTrain::Signals::TorqueConverterTurbineTorqueOutput", "DriveTrain::Signals::TorqueMotorInput",
          "DriveTrain::TorqueLimitedSlipDifferential", "DriveTrain::TorqueMotor",
          "DriveTrain::VelocityRatioGeometryFactorPair", "DriveTrain::VelocityRatioTorqueMultiplicationPair"}},
        {"Simulation",
         Simulation_register_factories,
         Simulation_registration_order,
         Simulation_generated_classes,
         {"Simulation::CollisionGroup", "Simulation::DisableCollisionPair"}},
        {"Vehicles",
         Vehicles_register_factories,
         Vehicles_registration_order,
         Vehicles_generated_classes,
         {"Vehicles::Tracks::Belt", "Vehicles::Tracks::BoxLinkDescription", "Vehicles::Tracks::BoxLinkVariation",
          "Vehicles::Tracks::ContactGeometryLinkDescription", "Vehicles::Tracks::CyclicVariation",
          "Vehicles::Tracks::CylindricalIdler", "Vehicles::Tracks::CylindricalRoadWheel",
          "Vehicles::Tracks::CylindricalRoller", "Vehicles::Tracks::CylindricalSprocket",
          "Vehicles::Tracks::DefaultLinkDescription", "Vehicles::Tracks::DefaultLinkVariation",
          "Vehicles::Tracks::DiscretePulseVariation", "Vehicles::Tracks::FixedLinkCountBelt",
          "Vehicles::Tracks::IntertialRoadWheel", "Vehicles::Tracks::RigidCylindricalIdler",
          "Vehicles::Tracks::RigidCylindricalRoadWheelBody", "Vehicles::Tracks::RigidCylindricalRoller",
          "Vehicles::Tracks::RigidCylindricalSprocket", "Vehicles::Tracks::RoadWheel",
          "Vehicles::Tracks::SinusoidalVariation", "Vehicles::Tracks::System"}},
        {"Terrain",
         Terrain_register_factories,
         Terrain_registration_order,
         Terrain_generated_classes,
         {"Terrain::Shovel", "Terrain::Terrain"}},
        {"Visuals",
         Visuals_register_factories,
         Visuals_registration_order,
         Visuals_generated_classes,
         {"Visuals::Geometries::Box", "Visuals::Geometries::ConvexMesh", "Visuals::Geometries::Cylinder",
          "Visuals::Geometries::ExternalTriMeshGeometry", "Visuals::Geometries::Geometry",
          "Visuals::Geometries::Sphere", "Visuals::Geometries::TriMeshGeometry", "Visuals::Materials::Material"}},
    };
    return table;
}

// Checks each bundle from two sides: the order it reports, and the difference its registration
// makes to a context that already holds the base bundles.
TEST(VehicleBundlesRegistration, RegistersOneFactoryPerClassInKeyOrderAndNothingElse) {
    for (const auto& bundle : bundles()) {
        // All bundles run through the same assertions, so without this trace a failure would not
        // tell which bundle caused it.
        SCOPED_TRACE(bundle.bundle);
        std::vector<std::string> expected;
        for (const auto& key : bundle.keys) {
            // For the Terrain row this gives "factory Terrain::Shovel", then "factory
            // Terrain::Terrain".
            expected.push_back("factory " + key);
        }
        // Comparing whole vectors makes order, duplicates and extra entries count; the set
        // comparison further down can't see the first two.
        EXPECT_EQ(bundle.order(), expected);

        EvaluatorContext context;
        // The four base bundles go in before the snapshot, so that their entries cancel out and
        // only those of the bundle under test remain.
        Math_register_factories(&context);
        Physics_register_factories(&context);
        Physics1D_register_factories(&context);
        Physics3D_register_factories(&context);
        // This must be a copy, not a reference: it keeps the state before registration, while the
        // next call changes the context.
        auto before = context;
        bundle.registerFactories(&context);
        auto added = keysOf(context.factories);
        for (const auto& key : keysOf(before.factories)) {
            // Erasing a key that is absent does nothing, so this loop leaves the set difference:
            // keys present now but not before.
            added.erase(key);
        }
        EXPECT_EQ(added, std::set<std::string>(bundle.keys.begin(), bundle.keys.end()));
        // The tables are compared whole, so a changed or removed entry fails just as a new one
        // does.
        EXPECT_EQ(context.staticMethods, before.staticMethods);
        EXPECT_EQ(context.binaryOperatorMethods, before.binaryOperatorMethods);
        EXPECT_EQ(context.unaryOperatorMethods, before.unaryOperatorMethods);
        for (const auto& info : bundle.classes()) {
            // The classes of these bundles list no methods of their own, which agrees with the
            // unchanged method tables above. The key is printed to tell which class broke this.
            EXPECT_TRUE(info.methods->empty()) << info.key;
        }

        // Taken after the first registration, so the comparison shows whether repeating the call
        // adds, drops or alters anything.
        auto factories = context.factories;
        bundle.registerFactories(&context);
        EXPECT_EQ(context.factories, factories) << "a second registration keeps one entry per key";
    }
}

TEST(VehicleBundlesRegistration, EveryFactoryMakesTheClassItsKeyNames) {
    for (const auto& bundle : bundles()) {
        // A fresh context without the base bundles: creating these objects does not depend on the
        // others having been registered in it.
        EvaluatorContext context;
        bundle.registerFactories(&context);
        for (const auto& key : bundle.keys) {
            // The lookup with at throws for a missing key, so an unregistered class can't slip
            // through as an empty entry.
            auto object = context.factories.at(key)();
            // The type list ends with the object's most derived class, so the key
            // "Terrain::Shovel" must give "Korvo::Terrain::Shovel". A factory wired to a base
            // class or a sibling fails here.
            EXPECT_EQ(object->getTypeList().back(), "Korvo::" + key);
            // A factory only constructs; initialisation is a separate step that the caller
            // triggers later.
            EXPECT_FALSE(object->isInitialized());
        }
    }
}

}  // namespace
