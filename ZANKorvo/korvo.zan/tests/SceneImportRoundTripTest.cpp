// Round trips through a scene file: a model loaded onto the engine, its
// scene written with the engine's scene writer, imported into a model
// through the scene plugin and loaded onto the engine again gives the same
// bodies, poses, shapes, joints and materials, which move alike.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>

#include "korvo.zan/tests/SceneExportFixture.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/EnsureUniqueId.h"
#include "korvo.zan/export/ZanPlugin.h"
#include "zan/Constraint.h"
#include "zan/Material.h"
#include "zan/RigidBody.h"
#include "zanIO/WriteFile.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;
using KorvoZanTest::expectNear;
using KorvoZanTest::roundTripTolerance;

// A model on the engine, and the engine scene of a model that imports its
// scene file. `digits` sets the import's precision; 0 leaves the plugin's.
class ImportRoundTrip {
public:
    // Does the whole round trip: load, write the scene, import it through a small model and load
    // that. Failures are recorded without leaving the constructor, so a test goes on to its own
    // checks.
    ImportRoundTrip(const std::string& model_file, int digits = 0) {
        first.emplace(KorvoZan::load_korvo_file(firstSimulation.get(), model_file, bundles));
        EXPECT_TRUE(first->errors().empty());
        firstAssembly = first->assembly();
        // Done before the scene is written, because the writer is given both the simulation and
        // the assembly.
        firstSimulation->add(firstAssembly.get());
        const std::string scene = (files / "scene.zan").string();
        EXPECT_TRUE(zanIO::writeFile(scene, firstSimulation.get(), firstAssembly.get()));
        // The import gets the alias Imported and World is declared as that model, so the bodies of
        // the second assembly are named with "World." in front.
        const auto world = files.write("world.korvo", "import \"" + scene + "\" as Imported\nWorld is Imported\n");
        if (digits == 0) {
            second.emplace(KorvoZan::load_korvo_file(secondSimulation.get(), world.string(), bundles));
            // Lists every error with its code and line, so that a failed import can be understood
            // from the test's output.
            for (const auto& error : second->errors()) {
                ADD_FAILURE() << "load error " << error->getErrorCode() << " at " << error->getLine();
            }
            secondAssembly = second->assembly();
        } else {
            secondAssembly = loadWithPrecision(world.string(), digits);
        }
        secondSimulation->add(secondAssembly.get());
    }

    // The second scene's body for a body of the first.
    const zan::RigidBody* again(const zan::RigidBody& body) const {
        // The import turns engine names into identifiers, so a name such as "a.b" has to go
        // through the same replacement before the lookup. Callers check the result for null.
        return secondAssembly->getRigidBody("World." + KorvoZan::sanitizedName(body.getName().str()));
    }

    // Both simulations take the same number of steps, so their poses belong to the same moment.
    void step(int steps) {
        for (int i = 0; i < steps; ++i) {
            firstSimulation->stepForward();
            secondSimulation->stepForward();
        }
    }

    KorvoTest::TempTree files;
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> firstSimulation = new zanSDK::Simulation();
    zan::ref_ptr<zanSDK::Simulation> secondSimulation = new zanSDK::Simulation();
    // Optional because the loading happens in the constructor's body. The second one stays empty
    // when a precision is given, so tests use secondAssembly, which is set either way.
    std::optional<KorvoZan::Result> first;
    std::optional<KorvoZan::Result> second;
    zanSDK::AssemblyRef firstAssembly;
    zanSDK::AssemblyRef secondAssembly;

private:
    // The loading API's steps, with a scene plugin of the given precision.
    zanSDK::AssemblyRef loadWithPrecision(const std::string& model_file, int digits) {
        // Takes the place of load_korvo_file, so that the plugin can be configured before anything
        // is imported.
        Korvo::Core::Api::KorvoContext context(KorvoZan::Internal::resolve_bundle_paths(bundles));
        KorvoZan::register_bundles(context);
        // Shared by the plugin, which imports the scene, and the mapper, which builds engine
        // objects from the model. Both must be given the same one.
        cache = std::make_shared<KorvoZan::ZanCache>();
        auto plugin = std::make_shared<KorvoZan::ZanPlugin>(cache);
        // Has to be set before the model is loaded, since loading it runs the import.
        plugin->setPrecision(digits);
        Korvo::Core::Api::registerPlugin(plugin, context);
        auto root = Korvo::Core::Api::loadModelFromFile(model_file, std::nullopt, context);
        // Checked before the mapping, so an error in the model is reported even if the mapping
        // then goes wrong.
        EXPECT_FALSE(context.hasErrors());
        mapper = std::make_shared<KorvoZan::KorvoToZanMapper>(secondSimulation.get(), model_file, cache);
        return mapper->mapObject(root);
    }

    std::shared_ptr<KorvoZan::ZanCache> cache;
    std::shared_ptr<KorvoZan::KorvoToZanMapper> mapper;
};

// Every body again, at the same pose, with the same mass and shapes.
void expectSameBodies(const ImportRoundTrip& trip) {
    const auto& bodies = trip.firstAssembly->getRigidBodies();
    // Leaves this function but not the test that called it. The same number of bodies, together
    // with the lookup by name below, rules out bodies that are extra in the second scene.
    ASSERT_EQ(trip.secondAssembly->getRigidBodies().size(), bodies.size());
    for (const auto& body : bodies) {
        const std::string name = body->getName().str();
        const zan::RigidBody* again = trip.again(*body);
        ASSERT_NE(again, nullptr) << name;
        expectNear(again->getTransform(), body->getTransform(), name);
        expectNear(again->getCmFrame()->getLocalMatrix(), body->getCmFrame()->getLocalMatrix(), name + " cm");
        EXPECT_NEAR(again->getMassProperties()->getMass(), body->getMassProperties()->getMass(), roundTripTolerance) << name;
        // Compares whether both bodies are moved by the dynamics; two different ways of not being
        // dynamic would count as equal.
        EXPECT_EQ(again->getMotionControl() == zan::RigidBody::DYNAMICS,
                  body->getMotionControl() == zan::RigidBody::DYNAMICS)
            << name;
        ASSERT_EQ(again->getGeometries().size(), body->getGeometries().size()) << name;
        // Geometries are matched by position, so their order within a body must survive the trip
        // as well.
        for (std::size_t g = 0; g < body->getGeometries().size(); ++g) {
            const zanCollide::Geometry& a = *again->getGeometries()[g];
            const zanCollide::Geometry& b = *body->getGeometries()[g];
            ASSERT_NE(a.getShape(), nullptr) << name;
            EXPECT_STREQ(a.getShape()->getTypeName(), b.getShape()->getTypeName()) << name;
            EXPECT_NEAR(a.getShape()->getVolume(), b.getShape()->getVolume(), roundTripTolerance) << name;
            // The shape's and the geometry's placement are compared as a product. An exported
            // model has one transform for both, so an offset may move from the shape to the
            // geometry without the shape changing its place.
            expectNear(a.getShape()->getLocalTransform() * a.getLocalTransform(),
                       b.getShape()->getLocalTransform() * b.getLocalTransform(), name + " shape");
            // A geometry without a material counts as -1, which no real density equals, so a
            // material lost or gained on the way is noticed.
            EXPECT_EQ(a.getMaterial() ? a.getMaterial()->getBulkMaterial()->getDensity() : -1.0,
                      b.getMaterial() ? b.getMaterial()->getBulkMaterial()->getDensity() : -1.0)
                << name;
        }
    }
}

void expectSamePoses(const ImportRoundTrip& trip, double within) {
    for (const auto& body : trip.firstAssembly->getRigidBodies()) {
        const zan::RigidBody* again = trip.again(*body);
        ASSERT_NE(again, nullptr);
        // All sixteen entries of the matrix, rotation and translation alike, are held to the same
        // absolute bound.
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(again->getTransform().ptr()[i], body->getTransform().ptr()[i], within) << body->getName();
        }
    }
}

// One piece for each kind of shape, at different places above a kinematic ground so that they fall
// without starting in contact. The can has an offset shape, the ball a material, and the ramp is a
// geometry of the system itself, with no body.
const char* const shapesModel = R"(Ground is Physics3D.Bodies.RigidBody:
    kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)
    shape is Physics3D.Charges.Box:
        size: Math.Vec3.fromXYZ(8, 8, 0.2)
Piece is Physics3D.Bodies.RigidBody:
    inertia.mass: 1.0
const Steel is Physics.Charges.ElasticMaterial:
    density: 7800
    youngs_modulus: 2e11
Shapes is Physics3D.System:
    ground is Ground
    kinematically_controlled: [ground]
    ball is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)
        shape is Physics3D.Charges.Sphere:
            radius: 0.2
            material: Steel
    can is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(1, 0, 1)
        shape is Physics3D.Charges.Cylinder:
            radius: 0.1
            height: 0.4
            local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.05)
    pill is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(-1, 0, 1)
        shape is Physics3D.Charges.Capsule:
            radius: 0.1
            height: 0.3
    rock is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 1, 1)
        shape is Physics3D.Charges.ConvexMesh:
            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(0.3, 0, 0), Math.Vec3.fromXYZ(0, 0.3, 0), Math.Vec3.fromXYZ(0, 0, 0.3)]
    mesh is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, -1, 1)
        shape is Physics3D.Charges.TriMesh:
            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(0.3, 0, 0), Math.Vec3.fromXYZ(0, 0.3, 0), Math.Vec3.fromXYZ(0, 0, 0.3)]
            indices: [0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]
    file is Piece:
        kinematics.local_transform.position: Math.Vec3.fromXYZ(1, 1, 1)
        shape is Physics3D.Charges.ExternalTriMeshGeometry:
            path: @"tetrahedron.obj"
    ramp is Physics3D.Charges.TriMesh:
        local_transform.position: Math.Vec3.fromXYZ(3, 3, 0)
        vertices: [Math.Vec3.fromXYZ(-1, -1, 0), Math.Vec3.fromXYZ(1, -1, 0), Math.Vec3.fromXYZ(0, 1, 0)]
        indices: [0, 1, 2]
)";

TEST(SceneImportRoundTrip, EveryKindOfShapeComesBackFromTheSceneFile) {
    KorvoTest::TempTree model;
    // The same tetrahedron as the piece "mesh". Face indices in an OBJ file start at 1, so "f 1 3
    // 2" is the triangle 0, 2, 1 of the model.
    model.write("tetrahedron.obj", "v 0 0 0\nv 0.3 0 0\nv 0 0.3 0\nv 0 0 0.3\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    ImportRoundTrip trip(model.write("shapes.korvo", shapesModel).string());
    expectSameBodies(trip);
    // The ramp belongs to no body, so expectSameBodies does not see it. The count is fatal because
    // the first element is used next.
    ASSERT_EQ(trip.secondAssembly->getGeometries().size(), 1u);
    const zanCollide::Geometry& ramp = *trip.secondAssembly->getGeometries()[0];
    EXPECT_STREQ(ramp.getShape()->getTypeName(), "Trimesh");
    expectNear(ramp.getLocalTransform(), trip.firstAssembly->getGeometries()[0]->getLocalTransform(), "ramp");
    trip.step(100);
    // The rock's hull is built again from the scene's points, and its
    // contacts may come in another order: the solver's sums then differ in
    // their last digits, which its tumble on landing magnifies.
    expectSamePoses(trip, 1e-3);
}

// The example arm; at the plugin's ten digits its poses agree to within
// them, and with enough digits to carry every bit of them, the two arms
// move alike.
TEST(SceneImportRoundTrip, TheExampleArmComesBackAndMovesAlike) {
    const std::string arm = std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo";
    // 0 keeps the plugin's own precision; 40 goes through loadWithPrecision.
    for (int digits : {0, 40}) {
        ImportRoundTrip trip(arm, digits);
        expectSameBodies(trip);
        const auto& joints = trip.firstAssembly->getConstraints();
        ASSERT_EQ(trip.secondAssembly->getConstraints().size(), joints.size());
        // Joints are paired by position, so the import must keep their order.
        for (std::size_t i = 0; i < joints.size(); ++i) {
            const zan::Constraint& a = *trip.secondAssembly->getConstraints()[i];
            const zan::Constraint& b = *joints[i];
            // Applied to references, typeid gives the type of the actual joint and not the common
            // base class.
            EXPECT_EQ(typeid(a), typeid(b));
            for (std::size_t side = 0; side < 2; ++side) {
                // A joint may have no body on one side; the imported one must then have none there
                // either. Otherwise it must hold the matching body of the second scene, not one of
                // the first.
                EXPECT_EQ(a.getBodyAt(side), b.getBodyAt(side) ? trip.again(*b.getBodyAt(side)) : nullptr);
                expectNear(a.getAttachment(side)->getFrame()->getLocalMatrix(),
                           b.getAttachment(side)->getFrame()->getLocalMatrix(), b.getName().str());
            }
            for (std::size_t row = 0; row < b.getNumRows(); ++row) {
                // Compared as a ratio, because compliances can be far smaller than the tolerance,
                // and a difference would then pass whatever the values were.
                EXPECT_NEAR(a.getCompliance(row) / b.getCompliance(row), 1, roundTripTolerance);
                EXPECT_NEAR(a.getDamping(row), b.getDamping(row), roundTripTolerance);
            }
        }
        // At the default precision the comparison ends with the loaded state, since rounded poses
        // would drift apart while the arms move.
        if (digits == 40) {
            trip.step(100);
            expectSamePoses(trip, roundTripTolerance);
        }
    }
}

}  // namespace
