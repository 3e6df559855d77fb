// Writing scene files: what the writer writes, the reader reads back into
// the same objects and values.

#include "TempDir.h"
#include "zan/ContactMaterial.h"
#include "zan/CylindricalJoint.h"
#include "zan/FrictionController.h"
#include "zan/Hinge.h"
#include "zan/LockController.h"
#include "zan/LockJoint.h"
#include "zan/ObserverFrame.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/Prismatic.h"
#include "zan/RangeController.h"
#include "zan/RigidBody.h"
#include "zan/TargetSpeedController.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Space.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanIO/ReadFile.h"
#include "zanIO/SceneReader.h"
#include "zanIO/SceneWriter.h"
#include "zanIO/WriteFile.h"
#include "zanSDK/MaterialManager.h"
#include "zanSDK/Simulation.h"
#include "zanUtil/ConvexReaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <typeinfo>

namespace {

using zan::Vec3;

// JSON has no literal for infinity, so a force range with this bound also tests how the writer
// spells it and how the reader takes it back.
const double inf = std::numeric_limits<double>::infinity();

// Builds a placement from a turn of angle radians about axis and a position. With angle 0 the axis
// has no effect and only the translation remains.
zan::AffineMatrix4x4 placed(double angle, const Vec3& axis, const Vec3& position) {
    return zan::AffineMatrix4x4(zan::Quat(angle, axis), position);
}

// A scene with every kind of object and many values away from their defaults.
struct FullScene {
    // The order matters in one place: the contact material is made first, but its friction model
    // needs the frame of the mesh and is set only after the mesh exists. Values are mostly unequal
    // to each other, so that two swapped fields show up in a comparison.
    FullScene() {
        steel = new zan::Material("steel");
        steel->getBulkMaterial()->setDensity(7800);
        steel->getBulkMaterial()->setYoungsModulus(2e11);
        // wood is a local reference, so after the constructor it lives on only through the objects
        // in the simulation that hold it. steel is a member because a test compares its uuid
        // later.
        zan::MaterialRef wood = new zan::Material("wood");
        simulation->getMaterialManager()->add(steel.get());
        simulation->getMaterialManager()->add(wood.get());
        // A borrowed pointer to the contact material of the pair, used again further down when the
        // friction model is set.
        zan::ContactMaterial* contact = simulation->getMaterialManager()->getOrCreateContactMaterial(steel.get(), wood.get());
        contact->setFrictionCoefficient(0.4, zan::ContactMaterial::PRIMARY_DIRECTION);
        contact->setFrictionCoefficient(0.2, zan::ContactMaterial::SECONDARY_DIRECTION);
        contact->setRestitution(0.1);
        contact->setAdhesion(2, 0.01);
        contact->setUseContactAreaApproach(true);
        // One pair is disabled by name and one by number, because the two kinds are stored and
        // written separately.
        simulation->getSpace()->setEnablePair(zan::Name("feet"), zan::Name("floor"), false);
        simulation->getSpace()->setEnablePair(1, 2, false);

        assembly->getFrame()->setLocalMatrix(placed(0.3, Vec3(0, 0, 1), Vec3(0, 0, 1)));
        base = new zan::RigidBody("base");
        base->setMotionControl(zan::RigidBody::STATIC);
        zanCollide::GeometryRef floor = new zanCollide::Geometry(new zanCollide::Box(Vec3(1, 1, 0.1)));
        floor->setName("floor");
        floor->setMaterial(steel.get());
        floor->addGroup(zan::Name("floor"));
        floor->addGroup(2);
        // Switched off here so that the flag differs between the geometries of the scene.
        floor->setEnableCollisions(false);
        base->add(floor.get());
        assembly->add(base.get());

        arm = new zan::RigidBody("arm");
        arm->setLocalTransform(placed(0.7, Vec3(1, 1, 0), Vec3(0, 0, 0.5)));
        arm->setVelocity(Vec3(1, 2, 3));
        arm->setAngularVelocity(Vec3(0.1, 0, 0));
        // This geometry holds three shapes of different types, two of them without a placement of
        // their own, so both the order of the shapes and the pairing of shape and placement are
        // tested.
        zanCollide::GeometryRef hull = new zanCollide::Geometry(new zanCollide::Capsule(0.05, 0.4));
        hull->setName("hull");
        hull->add(new zanCollide::Cylinder(0.1, 0.2), placed(0.2, Vec3(1, 0, 0), Vec3(0, 0, 0.3)));
        // createConvex returns a temporary reference that lasts until the end of this statement.
        // The raw pointer is valid for the call, and the geometry has to take its own reference in
        // that time.
        hull->add(zanUtil::ConvexReaderWriter::createConvex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}).get());
        hull->setSensor(true);
        arm->add(hull.get());
        // Two placements lie on top of each other here: the sphere sits 1 along y inside the
        // composite, and the composite itself sits 2 along x. Both must survive the file; dropping
        // either one moves the sphere.
        zan::ref_ptr<zanCollide::CompositeShape> nested = new zanCollide::CompositeShape();
        nested->add(new zanCollide::Sphere(0.25), placed(0, Vec3(0, 0, 1), Vec3(0, 1, 0)));
        nested->setLocalTransform(placed(0, Vec3(0, 0, 1), Vec3(2, 0, 0)));
        arm->add(new zanCollide::Geometry(nested.get()));
        // Mass, inertia and centre of mass are set after the last geometry has been added, so
        // adding a geometry cannot replace them with values of its own.
        arm->getMassProperties()->setMass(3);
        // The six numbers are the upper triangle row by row, with the diagonal 1, 2, 3 at the
        // first, fourth and sixth place. As all six differ, a mistake in their order cannot go
        // unseen.
        arm->getMassProperties()->setInertiaTensor(zan::SPDMatrix3x3(1, 0.1, 0.2, 2, 0.3, 3));
        arm->getCmFrame()->setLocalTranslate(Vec3(0, 0, 0.1));
        assembly->add(arm.get());

        // The mesh is added to the assembly directly, without a body, which is the other place
        // where a geometry can live.
        zanCollide::GeometryRef mesh = new zanCollide::Geometry(
            new zanCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
        mesh->setName("ramp");
        assembly->add(mesh.get());
        // The reference frame is that of a geometry without a body, so the writer cannot describe
        // it by naming a body, as the scene text of the reader's test does.
        contact->setFrictionModel(new zan::OrientedIterativeProjectedConeFrictionModel(mesh->getFrame(), Vec3(0, 1, 0),
                                                                                       zan::FrictionModel::ITERATIVE));

        // Only the frame on the side of the arm is moved and turned. If the two attachments were
        // exchanged on the way, the comparison of each side would show it.
        zan::HingeRef elbow = new zan::Hinge(arm.get(), new zan::Frame(placed(0.5, Vec3(0, 1, 0), Vec3(0, 0, -0.5))),
                                             base.get(), new zan::Frame());
        elbow->setName("elbow");
        elbow->setSolveType(zan::Constraint::ITERATIVE);
        // The compliance is set for row 3 alone, the damping below for all rows. Reading back must
        // keep one row different from its neighbours.
        elbow->setCompliance(1e-6, 3);
        elbow->setDamping(0.2);
        elbow->getMotor1D()->setEnable(true);
        elbow->getMotor1D()->setSpeed(1.5);
        // The range is bounded on one side only, so the finite and the infinite bound both pass
        // through the file.
        elbow->getMotor1D()->setForceRange(-10, inf);
        // The range and the friction coefficient are given values without the controllers being
        // enabled here, so a writer that left out controllers that are off would lose them.
        elbow->getRange1D()->setRange(zan::RangeReal(-1, 2));
        elbow->getFrictionController()->setFrictionCoefficient(0.3);
        assembly->add(elbow.get());
        // The second body is null while its frame is still given, so the file has to express a
        // joint with one body and two attachments.
        zan::CylindricalJointRef piston = new zan::CylindricalJoint(arm.get(), new zan::Frame(), nullptr, new zan::Frame());
        piston->setName("piston");
        // Only the second degree of freedom is locked. The test checks that the first stays
        // unlocked, which fails if the two are mixed up.
        piston->getLock1D(zan::Constraint2DOF::SECOND)->setEnable(true);
        piston->getLock1D(zan::Constraint2DOF::SECOND)->setPosition(0.4);
        // The joint is off while its lock is on; these are two separate flags and must not be
        // merged.
        piston->setEnable(false);
        assembly->add(piston.get());
        zan::ref_ptr<zan::LockJoint> weld = new zan::LockJoint(base.get(), new zan::Frame(), nullptr, new zan::Frame());
        weld->setName("weld");
        assembly->add(weld.get());
        assembly->add(new zan::ObserverFrame("tip", arm.get(), placed(0.1, Vec3(0, 0, 1), Vec3(0, 0, 0.2))));

        zanSDK::AssemblyRef tool = new zanSDK::Assembly("tool");
        // The gripper sits one level down, so it must come back inside tool and not among the
        // bodies of the robot.
        tool->add(new zan::RigidBody("gripper"));
        assembly->add(tool.get());
    }

    // Default member initialisers run before the body of the constructor, so the simulation and
    // the assembly already exist when the constructor starts to fill them.
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly("robot");
    zan::MaterialRef steel;
    zan::RigidBodyRef base, arm;
};

// Writes the scene to text and reads that text into a new simulation and assembly, with no file in
// between. All the work happens in the constructor, and the copies are held by this object, so
// pointers taken from them are valid only while it lives.
struct ReadBack {
    explicit ReadBack(const FullScene& scene) {
        zanIO::SceneReader(".").read(zanIO::SceneWriter().write(scene.simulation.get(), scene.assembly.get()),
                                     simulation.get(), assembly.get(), zanIO::SELECT_ALL);
    }
    // Both start out empty and the assembly has no name, so what a test finds in them came out of
    // the text.
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
};

// Compares all 16 entries. Near 1, neighbouring doubles lie about 2e-16 apart, so 1e-15 forgives a
// few roundings when a turn is converted and nothing more. The text in what tells which placement
// differed.
void expectSamePlacement(const zan::AffineMatrix4x4& actual, const zan::AffineMatrix4x4& expected, const std::string& what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.ptr()[i], expected.ptr()[i], 1e-15) << what;
}

// Walks the original scene and looks for the counterpart of each body. Plain numbers are compared
// for exact equality, so the text must carry enough digits to give back the same double; 0.1 cut
// to a few digits passes, but a computed value would not.
TEST(SceneWriter, BodiesGeometriesAndShapesReadBackAsTheyWere) {
    FullScene scene;
    ReadBack again(scene);
    EXPECT_EQ(again.assembly->getName(), zan::Name("robot"));
    // The uuid is written and restored, so a read object keeps the identity of the one that was
    // saved instead of getting a new one.
    EXPECT_EQ(again.assembly->getUuid(), scene.assembly->getUuid());
    expectSamePlacement(again.assembly->getFrame()->getLocalMatrix(), scene.assembly->getFrame()->getLocalMatrix(),
                        "assembly");
    // The count covers base and arm only; the gripper belongs to the nested assembly, whose own
    // body is counted two lines further down.
    ASSERT_EQ(again.assembly->getRigidBodies().size(), 2u);
    ASSERT_EQ(again.assembly->getAssemblies().size(), 1u);
    EXPECT_EQ(again.assembly->getAssemblies()[0]->getRigidBodies().size(), 1u);
    for (const auto& original : scene.assembly->getRigidBodies()) {
        // The bodies are matched by name and not by index. With false the search stays on the top
        // level, so a body that slipped into a nested assembly counts as missing.
        zan::RigidBody* body = again.assembly->getRigidBody(original->getName(), false);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getUuid(), original->getUuid());
        EXPECT_EQ(body->getMotionControl(), original->getMotionControl());
        expectSamePlacement(body->getLocalTransform(), original->getLocalTransform(), "body");
        expectSamePlacement(body->getCmFrame()->getLocalMatrix(), original->getCmFrame()->getLocalMatrix(), "cm");
        EXPECT_EQ(body->getVelocity(), original->getVelocity());
        EXPECT_EQ(body->getAngularVelocity(), original->getAngularVelocity());
        EXPECT_EQ(body->getMassProperties()->getMass(), original->getMassProperties()->getMass());
        EXPECT_EQ(body->getMassProperties()->getInertiaTensor(), original->getMassProperties()->getInertiaTensor());
        EXPECT_EQ(body->getMassProperties()->getAutoGenerateMask(), original->getMassProperties()->getAutoGenerateMask());
        // The sizes must agree before the loop, which uses one index for both lists. The same
        // holds for the shapes below.
        ASSERT_EQ(body->getGeometries().size(), original->getGeometries().size());
        for (std::size_t g = 0; g < body->getGeometries().size(); ++g) {
            const zanCollide::Geometry& a = *body->getGeometries()[g];
            const zanCollide::Geometry& b = *original->getGeometries()[g];
            EXPECT_EQ(a.getName(), b.getName());
            EXPECT_EQ(a.getEnableCollisions(), b.getEnableCollisions());
            EXPECT_EQ(a.isSensor(), b.isSensor());
            EXPECT_EQ(a.getGroupSet()->getIds(), b.getGroupSet()->getIds());
            EXPECT_EQ(a.getGroupSet()->getNames(), b.getGroupSet()->getNames());
            // A geometry may have no material, as hull does. The name "-" stands for that, so null
            // on both sides is equal and null on one side is a plain mismatch instead of a crash.
            EXPECT_EQ(a.getMaterial() ? a.getMaterial()->getName() : zan::Name("-"),
                      b.getMaterial() ? b.getMaterial()->getName() : zan::Name("-"));
            ASSERT_EQ(a.getShapes().size(), b.getShapes().size());
            for (std::size_t s = 0; s < a.getShapes().size(); ++s) {
                // Type names are C strings, so their text is compared; comparing the pointers
                // would say nothing about the content.
                EXPECT_STREQ(a.getShapes()[s]->getTypeName(), b.getShapes()[s]->getTypeName());
                EXPECT_EQ(a.getShapes()[s]->getUuid(), b.getShapes()[s]->getUuid());
                // The volume checks the dimensions without a cast to each shape type. A sphere of
                // radius 0.25 has about 0.0654, and a changed radius would change that.
                EXPECT_NEAR(a.getShapes()[s]->getVolume(), b.getShapes()[s]->getVolume(), 1e-15);
                expectSamePlacement(a.getShapes()[s]->getLocalTransform(), b.getShapes()[s]->getLocalTransform(), "shape");
            }
            // The shape that holds the others has a placement of its own, which is not contained
            // in theirs and so is compared apart.
            expectSamePlacement(a.getShape()->getLocalTransform(), b.getShape()->getLocalTransform(), "composite");
        }
    }
    ASSERT_EQ(again.assembly->getGeometries().size(), 1u);
    EXPECT_EQ(again.assembly->getGeometries()[0]->getName(), zan::Name("ramp"));
    ASSERT_EQ(again.assembly->getObserverFrames().size(), 1u);
    // The pointer must be the arm of the new assembly: the reference is written as a name and tied
    // to the body that was read.
    EXPECT_EQ(again.assembly->getObserverFrames()[0]->getRigidBody(), again.assembly->getRigidBody("arm"));
    expectSamePlacement(again.assembly->getObserverFrames()[0]->getLocalTransform(),
                        scene.assembly->getObserverFrames()[0]->getLocalTransform(), "observer");
}

// Controllers act on one degree of freedom and have a single row, so row 0 covers them. What is
// special to one kind, such as the speed of a motor, is left to the caller.
template <typename Controller>
void expectSameController(const Controller& a, const Controller& b) {
    EXPECT_EQ(a.getEnable(), b.getEnable());
    EXPECT_EQ(a.getForceRange(0), b.getForceRange(0));
    EXPECT_EQ(a.getCompliance(0), b.getCompliance(0));
    EXPECT_EQ(a.getDamping(0), b.getDamping(0));
}

// Constraints are matched by index, in the order in which the scene added them: elbow, piston,
// weld.
TEST(SceneWriter, JointsReadBackWithTheirRowsAndControllers) {
    FullScene scene;
    ReadBack again(scene);
    ASSERT_EQ(again.assembly->getConstraints().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const zan::Constraint& a = *again.assembly->getConstraints()[i];
        const zan::Constraint& b = *scene.assembly->getConstraints()[i];
        // typeid of a reference to a polymorphic object gives its real class, so a hinge read back
        // as some other joint fails here even if all its values agree.
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(a.getName(), b.getName());
        EXPECT_EQ(a.getEnable(), b.getEnable());
        EXPECT_EQ(a.getSolveType(), b.getSolveType());
        for (std::size_t side = 0; side < 2; ++side) {
            // piston and weld have no second body; as with the materials, "-" stands for null.
            EXPECT_EQ(a.getBodyAt(side) ? a.getBodyAt(side)->getName() : zan::Name("-"),
                      b.getBodyAt(side) ? b.getBodyAt(side)->getName() : zan::Name("-"));
            expectSamePlacement(a.getAttachment(side)->getFrame()->getLocalMatrix(),
                                b.getAttachment(side)->getFrame()->getLocalMatrix(), "attachment");
        }
        // Going through all rows shows both the row that was set alone and that its neighbours
        // were left as they were.
        for (std::size_t row = 0; row < b.getNumRows(); ++row) {
            EXPECT_EQ(a.getCompliance(row), b.getCompliance(row)) << b.getName() << row;
            EXPECT_EQ(a.getDamping(row), b.getDamping(row)) << b.getName() << row;
        }
    }
    auto* elbow = dynamic_cast<zan::Hinge*>(again.assembly->getConstraints()[0].get());
    auto* original = dynamic_cast<zan::Hinge*>(scene.assembly->getConstraints()[0].get());
    // This includes the force range from -10 to infinity, so the infinite bound has to come back
    // as infinity and not as a large number.
    expectSameController(*elbow->getMotor1D(), *original->getMotor1D());
    EXPECT_EQ(elbow->getMotor1D()->getSpeed(), 1.5);
    EXPECT_EQ(elbow->getRange1D()->getRange(), zan::RangeReal(-1, 2));
    EXPECT_EQ(elbow->getFrictionController()->getFrictionCoefficient(), 0.3);
    auto* piston = dynamic_cast<zan::CylindricalJoint*>(again.assembly->getConstraints()[1].get());
    EXPECT_TRUE(piston->getLock1D(zan::Constraint2DOF::SECOND)->getEnable());
    EXPECT_EQ(piston->getLock1D(zan::Constraint2DOF::SECOND)->getPosition(), 0.4);
    EXPECT_FALSE(piston->getLock1D(zan::Constraint2DOF::FIRST)->getEnable());
}

TEST(SceneWriter, MaterialsContactsAndDisabledPairsReadBack) {
    FullScene scene;
    ReadBack again(scene);
    const auto& materials = again.simulation->getMaterialManager()->getMaterialVector();
    ASSERT_EQ(materials.size(), 2u);
    // The order of the materials is kept, so index 0 is steel, the first one added.
    EXPECT_EQ(materials[0]->getBulkMaterial()->getDensity(), 7800);
    EXPECT_EQ(materials[0]->getUuid(), scene.steel->getUuid());
    const auto& contacts = again.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 1u);
    const zan::ContactMaterial& c = *contacts[0];
    EXPECT_EQ(c.getFrictionCoefficient(zan::ContactMaterial::SECONDARY_DIRECTION), 0.2);
    EXPECT_EQ(c.getRestitution(), 0.1);
    EXPECT_EQ(c.getAdhesiveOverlap(), 0.01);
    EXPECT_TRUE(c.getUseContactAreaApproach());
    auto* oriented = dynamic_cast<const zan::OrientedIterativeProjectedConeFrictionModel*>(c.getFrictionModel());
    ASSERT_NE(oriented, nullptr);
    // The friction model must point at the frame of the mesh that was read, not at that of the
    // original mesh, which is still alive in scene.
    EXPECT_EQ(oriented->getReferenceFrame(), again.assembly->getGeometries()[0]->getFrame());
    EXPECT_EQ(oriented->getPrimaryDirection(), Vec3(0, 1, 0));
    EXPECT_EQ(oriented->getSolveType(), zan::FrictionModel::ITERATIVE);
    const zanCollide::DisabledCollisionsState state = again.simulation->getSpace()->findDisabledCollisionsState();
    EXPECT_EQ(state.getDisabledIds().size(), 1u);
    EXPECT_EQ(state.getDisabledNames().size(), 1u);
}

// Covers the way through a real file, which the other tests of the writer leave out. Here it is
// enough that the bodies arrive; their values are compared elsewhere.
TEST(SceneWriter, AFileIsWrittenAndReadAndAnUnwritablePathIsRefused) {
    zanTest::TempDir dir;
    FullScene scene;
    const std::string path = dir.path("scene.zan").string();
    EXPECT_TRUE(zanIO::writeFile(path, scene.simulation.get(), scene.assembly.get()));
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
    EXPECT_TRUE(zanIO::readFile(path, simulation.get(), assembly.get()));
    EXPECT_EQ(assembly->getRigidBodies().size(), 2u);
    // The directory missing is never created, so the file cannot be opened. The failure is
    // reported by the return value.
    EXPECT_FALSE(zanIO::writeFile((dir.path("missing") / "scene.zan").string(), nullptr, scene.assembly.get()));
}

} // namespace
