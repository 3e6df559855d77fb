// Exported scenes load again: the text of every scene parses, analyses and
// evaluates with the standard bundles, and mapping it onto a new simulation
// gives the same bodies, shapes, joints and settings, read through the
// engine's getters.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/ContactMaterial.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/LockController.h"
#include "zan/LockJoint.h"
#include "zan/Material.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/Prismatic.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/MaterialManager.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::namedBody;
using KorvoZanTest::namedGeometry;
using KorvoZanTest::ReloadedScene;

using KorvoZanTest::expectNear;
using KorvoZanTest::roundTripTolerance;

// Corners of a right-angled tetrahedron with legs of 0.3 along the axes, so its volume is 0.3 *
// 0.3 * 0.3 / 6 = 0.0045. The convex "rock" and the trimesh "mesh" are both built from them.
zan::Vec3Vector tetrahedronCorners() { return {{0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0}, {0, 0, 0.3}}; }
// Three indices into tetrahedronCorners() for each of the four faces. Each face runs
// counter-clockwise seen from outside: 0, 2, 1 crosses y with x and gives -z, the outward side of
// the bottom. Keep that order when changing a face, since the winding decides which side is out.
zan::UInt32Vector tetrahedronFaces() { return {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}; }

// Every kind of shape on bodies at turned poses, a free geometry, two
// materials and a contact material between them.
class ShapeScene : public testing::Test {
protected:
    // The order matters: the materials must exist before the bodies that take them, and the
    // assembly before the first add(), which counts its bodies. The assembly is never added to the
    // simulation, which serves here only for its material manager.
    ShapeScene() {
        steel = new zan::Material("steel");
        steel->getBulkMaterial()->setDensity(7800);
        steel->getBulkMaterial()->setYoungsModulus(2e11);
        wood = new zan::Material("wood");
        wood->getBulkMaterial()->setDensity(600);
        simulation->getMaterialManager()->add(steel.get());
        simulation->getMaterialManager()->add(wood.get());
        // This is the one pair of materials with a contact material of its own; the tests expect
        // exactly one in the reloaded simulation, so a second pair made here would break their
        // counts.
        zan::ContactMaterial* contact = simulation->getMaterialManager()->getOrCreateContactMaterial(steel.get(), wood.get());
        contact->setYoungsModulus(1e9);
        contact->setDamping(0.05);
        contact->setRestitution(0.25);
        contact->setFrictionCoefficient(0.4, zan::ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
        contact->setFrictionModel(new zan::IterativeProjectedConeFriction(zan::FrictionModel::DIRECT));

        assembly = KorvoZanTest::namedAssembly("scene");
        // Moves the assembly off the origin. The tests compare the assembly frame and the local
        // transforms of the bodies separately, so an export that folded this 0.5 into the bodies
        // would fail both comparisons.
        assembly->getFrame()->setLocalTranslate(zan::Vec3(0.5, 0, 0));
        // The only body in this scene that is not dynamic, so the motion control check has both
        // cases to tell apart.
        add("ground", new zanCollide::Box(zan::Vec3(2, 2, 0.1)), zan::Vec3(0, 0, -0.1), zan::RigidBody::STATIC)
            ->getGeometries()[0]
            ->setMaterial(steel.get());
        add("ball", new zanCollide::Sphere(0.2), zan::Vec3(0, 0, 1))->getGeometries()[0]->setMaterial(wood.get());
        add("can", new zanCollide::Cylinder(0.1, 0.4), zan::Vec3(1, 0, 1));
        add("pill", new zanCollide::Capsule(0.1, 0.3), zan::Vec3(-1, 0, 1));
        // The reference returned by createConvex() is a temporary that lives until the end of this
        // statement. The raw pointer from get() is therefore valid during add(), and the geometry
        // has to hold the shape by the time the statement ends. The same goes for the trimesh
        // below.
        add("rock", zanUtil::ConvexReaderWriter::createConvex(tetrahedronCorners()).get(), zan::Vec3(0, 1, 1));
        add("mesh",
            zanUtil::TrimeshReaderWriter::createTrimesh(tetrahedronCorners(), tetrahedronFaces(), 0).get(),
            zan::Vec3(0, -1, 1));
        zan::RigidBody* pair = add("pair", new zanCollide::Box(zan::Vec3(0.1, 0.1, 0.1)), zan::Vec3(2, 2, 1));
        // A second shape inside the same geometry, with its own offset of 0.15 along z. This is
        // the case where shape and geometry transforms both count, and where the order of the
        // shapes, box and then sphere, has to survive.
        pair->getGeometries()[0]->add(new zanCollide::Sphere(0.05),
                                      zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 0.15)));
        // Goes straight into the assembly without a body, so it does not add to getRigidBodies()
        // and is not reached by loops over the bodies.
        zanCollide::GeometryRef wall = namedGeometry("wall", new zanCollide::Box(zan::Vec3(0.1, 2, 1)));
        wall->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(3, 0, 1)));
        assembly->add(wall.get());
    }

    // A body with one geometry of the shape, placed at `position`, turned a
    // quarter about z and offset in its geometry.
    zan::RigidBody* add(const std::string& name, zanCollide::Shape* shape, const zan::Vec3& position,
                        zan::RigidBody::MotionControl motion = zan::RigidBody::DYNAMICS) {
        // The number rises with the bodies already in the assembly: 100 for "ground", 101 for
        // "ball", up to 106 for "pair". It stays distinct only because each body is added to the
        // assembly before the next call.
        zan::RigidBodyRef body = namedBody(name, 100 + unsigned(assembly->getRigidBodies().size()));
        zanCollide::GeometryRef geometry = namedGeometry(name + ".hull", shape);
        // A tilt of 0.3 radians about x and a lift of 0.05. With the quarter turn of the body
        // about z, the two rotations have different axes, so applying them in the wrong order or
        // dropping one shows up in the compared transforms.
        geometry->setLocalTransform(zan::AffineMatrix4x4(zan::Quat(0.3, zan::Vec3(1, 0, 0)), zan::Vec3(0, 0, 0.05)));
        body->add(geometry.get());
        body->setLocalTransform(zan::AffineMatrix4x4(zan::Quat(M_PI / 2, zan::Vec3(0, 0, 1)), position));
        body->setMotionControl(motion);
        assembly->add(body.get());
        // The local reference ends here, so the raw pointer stays usable only because the assembly
        // holds the body. Callers must not keep it longer than the assembly.
        return body.get();
    }

    // Hands the simulation to the mapper along with the assembly, because the contact materials
    // live in its material manager and not in the assembly. Tests that change a contact material
    // must do so before calling this.
    std::string exported(ZanToKorvoTrimeshMode mode) {
        ZanToKorvoMapper mapper(simulation.get(), mode, 17);
        return mapper.assemblyToKorvo(assembly);
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zan::MaterialRef steel;
    zan::MaterialRef wood;
    zanSDK::AssemblyRef assembly;
};

// Walks the original bodies and finds each partner by name, so the order of the reloaded bodies
// does not matter. The count is asserted first, which also rules out extra bodies that a lookup by
// name would miss.
TEST_F(ShapeScene, BodiesShapesAndMaterialsComeBackInline) {
    const std::string text = exported(ZanToKorvoTrimeshMode::INLINE);
    ReloadedScene reloaded(text);
    ASSERT_EQ(reloaded.assembly().getRigidBodies().size(), assembly->getRigidBodies().size()) << text;
    expectNear(reloaded.assembly().getFrame()->getLocalMatrix(), assembly->getFrame()->getLocalMatrix(), "assembly");
    for (const auto& original : assembly->getRigidBodies()) {
        const std::string name = original->getName().str();
        zan::RigidBody* body = reloaded.body(name);
        ASSERT_NE(body, nullptr) << name << "\n" << text;
        expectNear(body->getLocalTransform(), original->getLocalTransform(), name);
        expectNear(body->getCmFrame()->getLocalMatrix(), original->getCmFrame()->getLocalMatrix(), name + " cm");
        // Mass 2 and inertia 1, 2, 3 are expected of each body whatever its shape and material, so
        // the export has to carry them as explicit values. Worked out from density, the wooden
        // ball of radius 0.2 would weigh about 600 * 0.0335 = 20 instead.
        EXPECT_NEAR(body->getMassProperties()->getMass(), 2, roundTripTolerance) << name;
        expectNear(body->getMassProperties()->getInertiaTensor().getDiagonal(), zan::Vec3(1, 2, 3), name);
        // Only dynamic against not dynamic is compared, so a static body may come back with
        // another non-dynamic motion control and still pass.
        const bool kinematic = original->getMotionControl() != zan::RigidBody::DYNAMICS;
        EXPECT_EQ(body->getMotionControl() != zan::RigidBody::DYNAMICS, kinematic) << name;
        const auto originalShapes = original->getGeometries()[0]->getShapes();
        zanCollide::ShapeRefVector shapes;
        // Gathers the shapes of all geometries of the reloaded body into one list. The two shapes
        // of "pair" share one geometry in the original but may come back in a geometry each, so
        // only their order and total number are held to.
        for (const auto& geometry : body->getGeometries()) {
            for (const auto& shape : geometry->getShapes()) {
                shapes.push_back(shape);
            }
        }
        ASSERT_EQ(shapes.size(), originalShapes.size()) << name;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            // The type names are C strings, so they are compared by their characters; EXPECT_EQ
            // would compare the pointers.
            EXPECT_STREQ(shapes[i]->getTypeName(), originalShapes[i]->getTypeName()) << name;
            EXPECT_NEAR(shapes[i]->getVolume(), originalShapes[i]->getVolume(), roundTripTolerance) << name;
            const zanCollide::Geometry* geometry = shapes[i]->getGeometry();
            // Compares the shape's pose relative to the body, shape transform first and geometry
            // transform second, so it does not matter how the two are split after reloading. For
            // the sphere of "pair", 0.15 along z is tilted by 0.3 radians to about (0, -0.044,
            // 0.143), and the lift of 0.05 brings it to (0, -0.044, 0.193).
            expectNear(shapes[i]->getLocalTransform() * geometry->getLocalTransform(),
                       originalShapes[i]->getLocalTransform() * original->getGeometries()[0]->getLocalTransform(),
                       name + " shape");
        }
    }
    // The two densities differ, so these checks tell which material each geometry got back, not
    // just that it has one.
    EXPECT_EQ(reloaded.body("ground")->getGeometries()[0]->getMaterial()->getBulkMaterial()->getDensity(), 7800);
    EXPECT_EQ(reloaded.body("ball")->getGeometries()[0]->getMaterial()->getBulkMaterial()->getDensity(), 600);
    const auto& contacts = reloaded.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 1u) << text;
    // The bound scales with the value: 1e-9 * 1e9 allows a difference of 1 in a billion. A fixed
    // small tolerance suits the values near 1 below, but not one of this size.
    EXPECT_NEAR(contacts[0]->getYoungsModulus(), 1e9, 1e-9 * 1e9);
    EXPECT_NEAR(contacts[0]->getDamping(), 0.05, roundTripTolerance);
    EXPECT_NEAR(contacts[0]->getRestitution(), 0.25, roundTripTolerance);
    EXPECT_NEAR(contacts[0]->getFrictionCoefficient(), 0.4, roundTripTolerance);
}

// Bodies joined by every kind of joint, with controllers on and off and
// rows of their own softness.
class JointScene : public testing::Test {
protected:
    // The bodies come first, since the joints take them by pointer. In each joint the two
    // attachment frames meet at one point in the starting pose, which has to be kept when a body
    // or frame is moved.
    JointScene() {
        assembly = KorvoZanTest::namedAssembly("rig");
        base = body("base", zan::Vec3(0, 0, 0.5), zan::RigidBody::STATIC);
        arm = body("arm", zan::Vec3(0, 0, 2));
        slider = body("slider", zan::Vec3(2, 0, 1));
        rod = body("rod", zan::Vec3(-2, 0, 1));
        cap = body("cap", zan::Vec3(0, 0, 3));

        // The rotation that carries z onto y, used in both frames of the elbow so that they are
        // turned alike. The frames meet at height 1.25: the arm at 2 less 0.75, and the base at
        // 0.5 plus 0.75.
        const zan::Quat zToY(zan::Vec3(0, 0, 1), zan::Vec3(0, 1, 0));
        zan::HingeRef elbow = new zan::Hinge(arm.get(), new zan::Frame(zan::AffineMatrix4x4(zToY, zan::Vec3(0, 0, -0.75))),
                                             base.get(), new zan::Frame(zan::AffineMatrix4x4(zToY, zan::Vec3(0, 0, 0.75))));
        elbow->setName("elbow");
        // The elbow is the one joint given a solve type here; the others keep their default, so
        // the comparison covers both a chosen and an untouched one.
        elbow->setSolveType(zan::Constraint::ITERATIVE);
        elbow->getMotor1D()->setEnable(true);
        elbow->getMotor1D()->setSpeed(0.5);
        elbow->getMotor1D()->setForceRange(-10, 10);
        elbow->getMotor1D()->setCompliance(1e-6);
        elbow->getRange1D()->setEnable(true);
        elbow->getRange1D()->setRange(zan::RangeReal(-1, 1));
        elbow->getRange1D()->setCompliance(1e-8);
        elbow->getRange1D()->setDamping(0.1);
        // Only row 3 gets values of its own, while the other rows keep theirs. An export that
        // wrote a single compliance or damping for the whole joint would fail the comparison row
        // by row.
        elbow->setCompliance(1e-7, 3);
        elbow->setDamping(0.2, 3);
        assembly->add(elbow.get());

        // The null second body ties the slider to the world, so the second frame is given in world
        // coordinates: (2, 0, 1) is exactly where the slider stands.
        zan::PrismaticRef slide = new zan::Prismatic(slider.get(), new zan::Frame(), nullptr,
                                                     new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(2, 0, 1))));
        slide->setName("slide");
        slide->getLock1D()->setEnable(true);
        slide->getLock1D()->setPosition(0.25);
        slide->getLock1D()->setCompliance(1e-4);
        slide->getLock1D()->setDamping(0.3);
        slide->getLock1D()->setForceRange(-50, 50);
        assembly->add(slide.get());

        zan::CylindricalJointRef piston =
            new zan::CylindricalJoint(rod.get(), new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, -0.5))),
                                      nullptr, new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(-2, 0, 0.5))));
        piston->setName("piston");
        // The motor is enabled on the first degree of freedom and the range on the second, so a
        // mapping that swapped the two would show in the enable flags.
        piston->getMotor1D(zan::Constraint2DOF::FIRST)->setEnable(true);
        piston->getMotor1D(zan::Constraint2DOF::FIRST)->setSpeed(-0.1);
        piston->getMotor1D(zan::Constraint2DOF::FIRST)->setLockedAtZeroSpeed(true);
        piston->getRange1D(zan::Constraint2DOF::SECOND)->setEnable(true);
        piston->getRange1D(zan::Constraint2DOF::SECOND)->setRange(zan::RangeReal(-0.5, 2));
        assembly->add(piston.get());

        // The frames meet at height 2.5, the cap at 3 less 0.5 and the arm at 2 plus 0.5. The arm
        // is thus part of two joints, the elbow and this one.
        zan::LockJointRef weld = new zan::LockJoint(cap.get(), new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, -0.5))),
                                                    arm.get(), new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 0.5))));
        weld->setName("weld");
        weld->setCompliance(1e-9);
        assembly->add(weld.get());
    }

    zan::RigidBodyRef body(const std::string& name, const zan::Vec3& position,
                           zan::RigidBody::MotionControl motion = zan::RigidBody::DYNAMICS) {
        // Reads the assembly, so the constructor must have created it first. The number runs from
        // 200 for "base" to 204 for "cap", one more for each body already added.
        zan::RigidBodyRef b = namedBody(name, 200 + unsigned(assembly->getRigidBodies().size()));
        b->add(new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(0.1, 0.1, 0.5))));
        b->setLocalTransform(zan::AffineMatrix4x4::translate(position));
        b->setMotionControl(motion);
        assembly->add(b.get());
        return b;
    }

    zanSDK::AssemblyRef assembly;
    zan::RigidBodyRef base, arm, slider, rod, cap;
};

// The same joint in the reloaded scene: bodies by name, attachment points
// and axes, rows and controllers.
void expectSameJoint(const zan::Constraint& original, const zan::Constraint& reloaded, const ReloadedScene& scene) {
    const std::string name = original.getName().str();
    for (std::size_t side = 0; side < 2; ++side) {
        // A null body stands for the world and must come back as null. Any other body is looked up
        // under its sanitized name, because the scenes that were themselves loaded from a model
        // have names such as "Rig.slider".
        const zan::RigidBody* body = original.getBodyAt(side);
        EXPECT_EQ(reloaded.getBodyAt(side), body ? scene.body(KorvoZan::sanitizedName(body->getName().str())) : nullptr)
            << name << side;
        expectNear(reloaded.getAttachment(side)->getFrame()->getLocalMatrix(),
                   original.getAttachment(side)->getFrame()->getLocalMatrix(), name + " attachment");
    }
    EXPECT_EQ(reloaded.getSolveType(), original.getSolveType()) << name;
    // Guards the row loop below. A failed ASSERT leaves only this function, so the calling test
    // goes on with its next checks.
    ASSERT_EQ(reloaded.getNumRows(), original.getNumRows()) << name;
    for (std::size_t row = 0; row < original.getNumRows(); ++row) {
        // Compliances are compared as a ratio because they are tiny: 1e-9 and 2e-9 differ by only
        // 1e-9, which an absolute bound could let through, while their ratio is 2. The original
        // compliance must not be zero.
        EXPECT_NEAR(reloaded.getCompliance(row) / original.getCompliance(row), 1, roundTripTolerance) << name << row;
        EXPECT_NEAR(reloaded.getDamping(row), original.getDamping(row), roundTripTolerance) << name << row;
    }
}

// Compares what motors, ranges and locks have in common: enable flag, compliance, damping and
// force range. The values special to one kind, such as speed, range or position, are left to the
// caller.
template <typename Controller>
void expectSameController(const Controller& original, const Controller& reloaded, const std::string& what) {
    EXPECT_EQ(reloaded.getEnable(), original.getEnable()) << what;
    // The settings of a controller that is switched off are not compared, so the export is free to
    // leave them out. The flag itself has already been checked.
    if (!original.getEnable()) {
        return;
    }
    EXPECT_NEAR(reloaded.getCompliance(0) / original.getCompliance(0), 1, roundTripTolerance) << what;
    EXPECT_NEAR(reloaded.getDamping(0), original.getDamping(0), roundTripTolerance) << what;
    // The bounds are compared for equality, which also holds when a bound is infinite.
    const auto force = original.getForceRange(0);
    EXPECT_EQ(reloaded.getForceRange(0).lower(), force.lower()) << what;
    EXPECT_EQ(reloaded.getForceRange(0).upper(), force.upper()) << what;
}

TEST_F(JointScene, EveryJointComesBackWithItsControllersAndRows) {
    // The scene has no simulation, so the mapper gets none and works from the assembly alone.
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 17);
    const std::string text = mapper.assemblyToKorvo(assembly);
    ReloadedScene reloaded(text);
    ASSERT_EQ(reloaded.assembly().getConstraints().size(), 4u) << text;
    for (const auto& original : assembly->getConstraints()) {
        zan::Constraint* joint = nullptr;
        for (const auto& candidate : reloaded.assembly().getConstraints()) {
            // A joint matches when its reloaded name ends with the original one, as names may gain
            // a prefix: in "rig.elbow", the comparison starts at 9 - 5 = 4. The length test must
            // come first, or the unsigned subtraction would wrap for a shorter name. No joint name
            // in this scene may be the ending of another, since the last match wins.
            const std::string& name = candidate->getName().str();
            if (name.size() >= original->getName().size() &&
                name.compare(name.size() - original->getName().size(), std::string::npos, original->getName().str()) == 0) {
                joint = candidate.get();
            }
        }
        ASSERT_NE(joint, nullptr) << original->getName() << "\n" << text;
        expectSameJoint(*original, *joint, reloaded);
        // The original's concrete type picks the branch, and the reloaded joint must then cast to
        // the same type. Besides the comparison with the original, the literals set in the fixture
        // are checked again for what expectSameController leaves out.
        if (auto hinge = dynamic_cast<zan::Hinge*>(original.get())) {
            auto* again = dynamic_cast<zan::Hinge*>(joint);
            ASSERT_NE(again, nullptr);
            expectSameController(*hinge->getMotor1D(), *again->getMotor1D(), "elbow motor");
            EXPECT_EQ(again->getMotor1D()->getSpeed(), 0.5);
            expectSameController(*hinge->getRange1D(), *again->getRange1D(), "elbow range");
            EXPECT_EQ(again->getRange1D()->getRange(), zan::RangeReal(-1, 1));
            // The elbow's lock was never enabled, so this checks that it does not come back
            // switched on.
            expectSameController(*hinge->getLock1D(), *again->getLock1D(), "elbow lock");
        }
        if (auto slide = dynamic_cast<zan::Prismatic*>(original.get())) {
            auto* again = dynamic_cast<zan::Prismatic*>(joint);
            ASSERT_NE(again, nullptr);
            expectSameController(*slide->getLock1D(), *again->getLock1D(), "slide lock");
            EXPECT_EQ(again->getLock1D()->getPosition(), 0.25);
            expectSameController(*slide->getMotor1D(), *again->getMotor1D(), "slide motor");
        }
        if (auto piston = dynamic_cast<zan::CylindricalJoint*>(original.get())) {
            auto* again = dynamic_cast<zan::CylindricalJoint*>(joint);
            ASSERT_NE(again, nullptr);
            // Both degrees of freedom are visited, so the motor and range left off are checked as
            // well as the two that were enabled.
            for (auto dof : {zan::Constraint2DOF::FIRST, zan::Constraint2DOF::SECOND}) {
                expectSameController(*piston->getMotor1D(dof), *again->getMotor1D(dof), "piston motor");
                expectSameController(*piston->getRange1D(dof), *again->getRange1D(dof), "piston range");
            }
            EXPECT_TRUE(again->getMotor1D(zan::Constraint2DOF::FIRST)->getLockedAtZeroSpeed());
            EXPECT_EQ(again->getRange1D(zan::Constraint2DOF::SECOND)->getRange(), zan::RangeReal(-0.5, 2));
        }
        // The weld has no branch of its own above, so this makes sure that a lock joint comes back
        // as one and that no other joint turns into one.
        EXPECT_EQ(dynamic_cast<zan::LockJoint*>(joint) != nullptr, dynamic_cast<zan::LockJoint*>(original.get()) != nullptr);
    }
}

// The export writes each solve type as the word the mapping reads back.
template <typename SolveType>
struct RoundTripSolveType {
    // Becomes the last part of the test name through caseName(), so it has to be unique within its
    // suite and made of letters, digits or underscores, as GoogleTest requires.
    const char* name;
    SolveType type;
};

// Names each parameterised case after its name field instead of its index, so a failure reads
// ".../Direct" and not ".../1".
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// JointScene already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class JointSolveTypesRoundTrip : public JointScene,
                                 public testing::WithParamInterface<RoundTripSolveType<zan::Constraint::SolveType>> {};

TEST_P(JointSolveTypesRoundTrip, ComeBackOnEveryJoint) {
    // Overwrites the solve type of all four joints, the elbow's included, before the export, so
    // one expected value holds for every reloaded joint.
    for (const auto& joint : assembly->getConstraints()) {
        joint->setSolveType(GetParam().type);
    }
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 17);
    const std::string text = mapper.assemblyToKorvo(assembly);
    ReloadedScene reloaded(text);
    ASSERT_EQ(reloaded.assembly().getConstraints().size(), 4u) << text;
    for (const auto& joint : reloaded.assembly().getConstraints()) {
        EXPECT_EQ(joint->getSolveType(), GetParam().type) << joint->getName() << "\n" << text;
    }
}

using RoundTripJointCase = RoundTripSolveType<zan::Constraint::SolveType>;
INSTANTIATE_TEST_SUITE_P(SceneExportRoundTrip, JointSolveTypesRoundTrip,
                         testing::Values(RoundTripJointCase{"LeftToTheEngine", zan::Constraint::AUTOMATIC},
                                         RoundTripJointCase{"Direct", zan::Constraint::DIRECT},
                                         RoundTripJointCase{"Iterative", zan::Constraint::ITERATIVE},
                                         RoundTripJointCase{"DirectAndIterative", zan::Constraint::DIRECT_AND_ITERATIVE}),
                         caseName<RoundTripJointCase>);

// Friction models have an enum of their own, with SPLIT among its values, so they need a separate
// suite from the joints even though the case struct is shared.
class FrictionSolveTypesRoundTrip : public ShapeScene,
                                    public testing::WithParamInterface<RoundTripSolveType<zan::FrictionModel::SolveType>> {};

TEST_P(FrictionSolveTypesRoundTrip, ComeBackOnTheContactMaterial) {
    // Replaces the friction model on the contact material made by the fixture instead of creating
    // another, which keeps the expected count at one.
    simulation->getMaterialManager()
        ->getContactMaterial(steel.get(), wood.get())
        ->setFrictionModel(new zan::IterativeProjectedConeFriction(GetParam().type));
    const std::string text = exported(ZanToKorvoTrimeshMode::INLINE);
    ReloadedScene reloaded(text);
    const auto& contacts = reloaded.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 1u) << text;
    // Stops before the next line would follow a null pointer, in case the friction model was lost
    // on the way.
    ASSERT_NE(contacts[0]->getFrictionModel(), nullptr) << text;
    EXPECT_EQ(contacts[0]->getFrictionModel()->getSolveType(), GetParam().type) << text;
}

using RoundTripFrictionCase = RoundTripSolveType<zan::FrictionModel::SolveType>;
INSTANTIATE_TEST_SUITE_P(SceneExportRoundTrip, FrictionSolveTypesRoundTrip,
                         testing::Values(RoundTripFrictionCase{"Direct", zan::FrictionModel::DIRECT},
                                         RoundTripFrictionCase{"Iterative", zan::FrictionModel::ITERATIVE},
                                         RoundTripFrictionCase{"Split", zan::FrictionModel::SPLIT},
                                         RoundTripFrictionCase{"DirectAndIterative", zan::FrictionModel::DIRECT_AND_ITERATIVE}),
                         caseName<RoundTripFrictionCase>);

TEST_F(ShapeScene, AnOrientedFrictionModelFollowsItsBodyAgain) {
    zan::ContactMaterial* contact = simulation->getMaterialManager()->getContactMaterial(steel.get(), wood.get());
    // The direction belongs to the ball's frame, and the ball is turned a quarter about z. Its
    // local y therefore points along -x in the world, and an export that wrote the world direction
    // would fail the last check.
    contact->setFrictionModel(new zan::OrientedIterativeProjectedConeFrictionModel(
        assembly->getRigidBody("ball")->getFrame(), zan::Vec3(0, 1, 0), zan::FrictionModel::DIRECT));
    const std::string text = exported(ZanToKorvoTrimeshMode::INLINE);
    ReloadedScene reloaded(text);
    const auto& contacts = reloaded.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 1u);
    auto* oriented = dynamic_cast<const zan::OrientedIterativeProjectedConeFrictionModel*>(contacts[0]->getFrictionModel());
    ASSERT_NE(oriented, nullptr) << text;
    // Compares the pointers: the model has to refer to the very frame of the reloaded ball, so
    // that it turns with that body. A separate frame with equal values would not do.
    EXPECT_EQ(oriented->getReferenceFrame(), reloaded.body("ball")->getFrame());
    expectNear(oriented->getPrimaryDirection(), zan::Vec3(0, 1, 0), "primary direction");
}

// Into folders whose names a one-line string of model text cannot hold, too.
TEST_F(ShapeScene, MeshesWrittenToFilesComeBackFromThem) {
    const auto* original =
        dynamic_cast<const zanCollide::Trimesh*>(assembly->getRigidBody("mesh")->getGeometries()[0]->getShape());
    // One harmless name, one with a double quote and one with a line break. The last two would end
    // or break a quoted one-line string if the mesh path were written into the model unescaped.
    for (const std::string name : {"plain", "we\"ird", "two\nlines"}) {
        for (bool relative : {true, false}) {
            SCOPED_TRACE(name + (relative ? ", relative" : ", absolute"));
            // A fresh tree for each combination, so a mesh file left by an earlier round cannot
            // stand in for one that was not written.
            KorvoTest::TempTree tree;
            ZanToKorvoMapper mapper(tree.dir(name).string(), relative, 17);
            // The model is saved in the same folder the mapper was given for the meshes, so a
            // relative path can be found from beside the model file.
            const std::string model = tree.write(name + "/scene.korvo", mapper.assemblyToKorvo(assembly)).string();
            zan::ref_ptr<zanSDK::Simulation> again = new zanSDK::Simulation();
            KorvoZan::Result result =
                KorvoZan::load_korvo_file(again.get(), model, std::string(KORVO_SOURCE_DIR) + "/bundles");
            ASSERT_TRUE(result.errors().empty()) << KorvoZanTest::fileText(model);
            // The body name carries the assembly name as a prefix, so "mesh" in the assembly
            // "scene" is found as "scene.mesh".
            const zan::RigidBody* mesh = result.assembly()->getRigidBody("scene.mesh");
            ASSERT_NE(mesh, nullptr);
            const auto* trimesh = dynamic_cast<const zanCollide::Trimesh*>(mesh->getGeometries()[0]->getShape());
            ASSERT_NE(trimesh, nullptr);
            // Asserted before the loop, which uses the original's count to index the reloaded
            // vertices. Equal indices further down also require the vertices to keep their order.
            ASSERT_EQ(trimesh->getVertices().size(), original->getVertices().size());
            for (std::size_t i = 0; i < original->getVertices().size(); ++i) {
                expectNear(trimesh->getVertices()[i], original->getVertices()[i], "vertex");
            }
            EXPECT_EQ(trimesh->getIndices(), original->getIndices());
        }
    }
}

// The example arm, loaded, exported with its simulation and loaded again,
// has the same bodies and joints and moves the same way. The reals are
// written with enough digits that even the tiny ones come back whole: the
// first steps of the arm, whose base stands on the ground, magnify any
// difference in the last bits.
TEST(SceneExportRoundTrip, TheExampleArmMovesTheSameWayAfterItsExport) {
    const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result original =
        KorvoZan::load_korvo_file(simulation.get(), std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo", bundles);
    ASSERT_TRUE(original.errors().empty());
    // Both simulations are stepped later, so the original assembly has to be in its simulation by
    // then.
    simulation->add(original.assembly());
    // Passes 40 where the other tests pass 17, for the sake of the digits that the comparison
    // after stepping depends on.
    ZanToKorvoMapper mapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 40);
    const std::string text = mapper.assemblyToKorvo(original.assembly());
    ReloadedScene reloaded(text);

    const auto& bodies = original.assembly()->getRigidBodies();
    ASSERT_EQ(reloaded.assembly().getRigidBodies().size(), bodies.size()) << text;
    ASSERT_EQ(reloaded.assembly().getConstraints().size(), original.assembly()->getConstraints().size()) << text;
    for (const auto& body : bodies) {
        const std::string name = KorvoZan::sanitizedName(body->getName().str());
        const zan::RigidBody* again = reloaded.body(name);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(again->getMotionControl(), body->getMotionControl()) << name;
        EXPECT_NEAR(again->getMassProperties()->getMass(), body->getMassProperties()->getMass(), roundTripTolerance) << name;
        expectNear(again->getCmFrame()->getLocalMatrix(), body->getCmFrame()->getLocalMatrix(), name + " cm");
        // Compares all nine entries, not just the diagonal as in the shape test, because the
        // inertia of a loaded body may have entries off the diagonal.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(again->getMassProperties()->getInertiaTensor()(r, c),
                            body->getMassProperties()->getInertiaTensor()(r, c), roundTripTolerance)
                    << name;
            }
        }
    }
    // Pairs the joints by position, so this test also needs the export to keep their order. The
    // equal counts asserted above keep the index in range.
    for (std::size_t i = 0; i < original.assembly()->getConstraints().size(); ++i) {
        expectSameJoint(*original.assembly()->getConstraints()[i], *reloaded.assembly().getConstraints()[i], reloaded);
    }
    // The first round takes no steps and compares the starting poses; the second compares them
    // after 100 steps. A failure already at 0 points to the mapped poses, one only at 100 to
    // something that affects the motion.
    for (int steps : {0, 100}) {
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
            reloaded.simulation->stepForward();
        }
        for (const auto& body : bodies) {
            const std::string name = KorvoZan::sanitizedName(body->getName().str());
            const zan::RigidBody* again = reloaded.body(name);
            ASSERT_NE(again, nullptr) << name;
            expectNear(again->getTransform(), body->getTransform(), name + " after " + std::to_string(steps));
        }
    }
}

}  // namespace

namespace {

// A system placed off the origin, turned, with a slider on a sloping rail
// and a pendulum, each held by a joint to the world: the reloaded bodies
// slide and swing the same way, and both sides of each joint are where they
// were.
TEST(SceneExportRoundTrip, JointsToTheWorldOfASystemOffTheOriginHoldWhereTheyWere) {
    const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // The rail runs along (1, 0, -1), a slope of 45 degrees that the system's turn about z leaves
    // as it is, so the slider can slide down. The bob hangs from an arm point at (0.6, 0, 0.3),
    // off to the side of its centre, so it starts out of balance and swings.
    KorvoZan::Result original = KorvoZan::load_korvo_string(simulation.get(),
                                                            "Rig is Physics3D.System:\n"
                                                            "    local_transform.position: Math.Vec3.fromXYZ(0.5, -2, 1)\n"
                                                            "    local_transform.rotation: Math.Quat.angleAxis(0.5, Math.Vec3.Z_AXIS())\n"
                                                            "    rail is Physics3D.Charges.MateConnector:\n"
                                                            "        position: Math.Vec3.fromXYZ(1, 0, 0.5)\n"
                                                            "        main_axis: Math.Vec3.fromXYZ(1, 0, -1)\n"
                                                            "        normal: Math.Vec3.Y_AXIS()\n"
                                                            "    pivot is Physics3D.Charges.MateConnector:\n"
                                                            "        position: Math.Vec3.fromXYZ(-1, 0, 2)\n"
                                                            "        main_axis: Math.Vec3.Y_AXIS()\n"
                                                            "    slider is Physics3D.Bodies.RigidBody:\n"
                                                            "        shape is Physics3D.Charges.Box:\n"
                                                            "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                                                            "        seat is Physics3D.Charges.MateConnector:\n"
                                                            "            main_axis: Math.Vec3.fromXYZ(1, 0, -1)\n"
                                                            "            normal: Math.Vec3.Y_AXIS()\n"
                                                            "    bob is Physics3D.Bodies.RigidBody:\n"
                                                            "        shape is Physics3D.Charges.Sphere:\n"
                                                            "            radius: 0.1\n"
                                                            "        arm is Physics3D.Charges.MateConnector:\n"
                                                            "            position: Math.Vec3.fromXYZ(0.6, 0, 0.3)\n"
                                                            "            main_axis: Math.Vec3.Y_AXIS()\n"
                                                            "    slide is Physics3D.Interactions.Prismatic:\n"
                                                            "        charges: [slider.seat, rail]\n"
                                                            "    swing is Physics3D.Interactions.Hinge:\n"
                                                            "        charges: [bob.arm, pivot]\n",
                                                            bundles);
    ASSERT_TRUE(original.errors().empty());
    simulation->add(original.assembly());
    const std::string text = ZanToKorvoMapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 17)
                                 .assemblyToKorvo(original.assembly());
    ReloadedScene reloaded(text);
    ASSERT_EQ(reloaded.assembly().getConstraints().size(), 2u) << text;
    const zan::RigidBody* slider = original.assembly()->getRigidBody("Rig.slider");
    const zan::RigidBody* bob = original.assembly()->getRigidBody("Rig.bob");
    ASSERT_TRUE(slider && bob);
    // Copies of the positions before any step, in the order slider, bob. The loop below must visit
    // the bodies in the same order, since it picks the start by a running index.
    const zan::Vec3 starts[] = {slider->getPosition(), bob->getPosition()};
    // These 60 steps are the 1 s named in the messages, a step of 1/60 s. Both simulations take
    // them in turn, so they are always compared after the same number of steps.
    for (int i = 0; i < 60; ++i) {
        simulation->stepForward();
        reloaded.simulation->stepForward();
    }
    int i = 0;
    for (const zan::RigidBody* body : {slider, bob}) {
        const std::string name = KorvoZan::sanitizedName(body->getName().str());
        const zan::RigidBody* again = reloaded.body(name);
        ASSERT_NE(again, nullptr) << name;
        // Each has moved a fair way along its joint.
        EXPECT_GT((body->getPosition() - starts[i++]).length(), 0.1) << name;
        expectNear(again->getPosition(), body->getPosition(), name + " after 1 s");
    }
    // Uses the full matrix, not the local one, so the frames are compared where they stand in the
    // world after the motion. An attachment that missed the offset or turn of the system would
    // show here even if its local values looked right.
    for (std::size_t j = 0; j < 2; ++j) {
        const zan::Constraint& joint = *original.assembly()->getConstraints()[j];
        for (std::size_t side = 0; side < 2; ++side) {
            expectNear(reloaded.assembly().getConstraints()[j]->getAttachment(side)->getFrame()->getMatrix(),
                       joint.getAttachment(side)->getFrame()->getMatrix(),
                       joint.getName().str() + " side " + std::to_string(side) + " after 1 s");
        }
    }
}

}  // namespace
