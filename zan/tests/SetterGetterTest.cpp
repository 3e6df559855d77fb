// Every setter of the engine stores its value and its getter returns
// exactly that value: one row a property, each on an object of its own.
// Setters that take several values, or act per row, direction or group,
// follow as tests of their own.

#include "zan/BoxFrictionModel.h"
#include "zan/ContactMaterial.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/LockJoint.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/Prismatic.h"
#include "zan/RigidBody.h"
#include "zan/ScaleBoxFrictionModel.h"
#include "zan/SlackCylindricalJoint.h"
#include "zan/SlackHingeJoint.h"
#include "zan/SlackLockJoint.h"
#include "zan/SlackPrismaticJoint.h"
#include "zan/UuidGenerator.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/StepEventListener.h"

#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zan;

using zanCollide::Box;
using zanCollide::Capsule;
using zanCollide::Cylinder;
using zanCollide::Geometry;
using zanCollide::RenderData;
using zanCollide::Shape;
using zanCollide::Sphere;
using zanCollide::Trimesh;
using zanTest::fresh;
using zanTest::keeps;
using zanTest::links;
using zanTest::partOf;
using zanTest::refuses;
using zanTest::RoundTrip;
using zanTest::startsWith;

// Turn and translation are both different from nothing, so a setter or getter that lost either
// part would be caught.
const AffineMatrix4x4 placement(Quat(0.3, Vec3(1, 2, 3)), Vec3(4, 5, 6));
const Quat turn(0.7, Vec3(0, 1, 1));

// The objects the rows are made on.
std::shared_ptr<MassProperties> massOfABody() {
    // Mass properties belong to a body. The local reference ends with this function, so partOf
    // returns a pointer that carries the body along and keeps it alive for as long as the part is
    // in use.
    ref_ptr<RigidBody> body = new RigidBody();
    return partOf(body, body->getMassProperties());
}
ref_ptr<Geometry> newHull() { return new Geometry(Name("hull")); }
// The sides differ, so a constructor that mixed up the axes would not pass.
ref_ptr<Box> newBox() { return new Box(Vec3(1, 2, 3)); }
ref_ptr<Cylinder> newCylinder() { return new Cylinder(0.5, 2); }
ref_ptr<Capsule> newCapsule() { return new Capsule(0.3, 1.5); }
ref_ptr<Sphere> newSphere() { return new Sphere(0.7); }
ref_ptr<Material> newSteel() { return new Material("steel"); }
std::shared_ptr<BulkMaterial> bulkOfRubber() {
    // The same pattern as for the mass properties: the bulk material is a part of the material and
    // must not outlive it.
    MaterialRef rubber = new Material("rubber");
    return partOf(rubber, rubber->getBulkMaterial());
}
ContactMaterialRef contactOfAWithA() {
    // One material on both sides is enough, as the rows look only at the values of the contact
    // material itself.
    MaterialRef a = new Material("a");
    return new ContactMaterial(a.get(), a.get());
}
// Returned as the base class, because that is the type the contact material takes and gives back.
FrictionModelRef directBoxFriction() { return new BoxFrictionModel(FrictionModel::DIRECT); }
ref_ptr<IterativeProjectedConeFriction> splitCone() {
    // The solve type given here differs from the ITERATIVE that a row sets later, so a setter
    // without effect would be noticed.
    return new IterativeProjectedConeFriction(FrictionModel::SPLIT);
}
ref_ptr<OrientedScaleBoxFrictionModel> orientedBox() {
    // A model without a reference frame is allowed, and one row checks that null is what the
    // getter then returns.
    return new OrientedScaleBoxFrictionModel(nullptr, Vec3(1, 0, 0), FrictionModel::DIRECT_AND_ITERATIVE);
}
ref_ptr<ScaleBoxFrictionModel> directScaleBox() { return new ScaleBoxFrictionModel(FrictionModel::DIRECT); }
ref_ptr<Hinge> hingeOfABody() {
    // The body is a local reference, so after the return only the hinge can hold on to it. The
    // second body and both frames are null: a hinge can be made with one body alone.
    ref_ptr<RigidBody> body = new RigidBody();
    return new Hinge(body.get(), nullptr, nullptr, nullptr);
}
// Two rows are the fewest with which a value set for one row can be told from a value set for all.
ref_ptr<ElementaryConstraint> elementaryOfTwoRows() { return new ElementaryConstraint("e", 2); }
ref_ptr<CylindricalJoint> newCylindricalJoint() {
    ref_ptr<RigidBody> body = new RigidBody();
    return new CylindricalJoint(body.get(), nullptr, nullptr, nullptr);
}
// A maker of one controller of a new cylindrical joint, on one degree of freedom.
template <typename Controller>
auto controllerOfAJoint(Controller* (Constraint2DOF::*controller)(Constraint2DOF::DOF) const,
                        Constraint2DOF::DOF dof) {
    // The member pointer and the degree of freedom are captured by value, since the lambda is kept
    // in a constant below and is called long after this function has returned.
    return [=] {
        // A new joint is made on each call, so two rows that use the same maker never share a
        // controller.
        auto joint = newCylindricalJoint();
        // The getter is a member of the base class and is called on the cylindrical joint through
        // ->*. partOf keeps the joint alive, since the controller is only a part of it.
        return partOf(joint, (joint.get()->*controller)(dof));
    };
}
// The type of the controller is deduced from the getter. No joint exists yet at this point; the
// constants hold only a recipe, which runs when a row asks for its object. Both degrees of freedom
// are used among the four, so a joint that knew only the first would not get through.
const auto secondMotor = controllerOfAJoint(&Constraint2DOF::getMotor1D, Constraint2DOF::SECOND);
const auto firstRange = controllerOfAJoint(&Constraint2DOF::getRange1D, Constraint2DOF::FIRST);
const auto firstLock = controllerOfAJoint(&Constraint2DOF::getLock1D, Constraint2DOF::FIRST);
const auto secondFriction = controllerOfAJoint(&Constraint2DOF::getFrictionController, Constraint2DOF::SECOND);
// The frame has no body, so its local transform can be checked without a body's position playing a
// part.
ref_ptr<ObserverFrame> newTip() { return new ObserverFrame(Name("tip"), nullptr, placement); }
ref_ptr<zanSDK::Assembly> newRobot() { return new zanSDK::Assembly("robot"); }
ref_ptr<zanSDK::StepEventListener> newListener() { return new zanSDK::StepEventListener(1); }
// The vertices are given directly. "tri.obj" is only a label to be stored, and no such file is
// made here; the 64 is likewise just handed over and read back.
ref_ptr<Trimesh> newTriangle() {
    return new Trimesh({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 2}, "tri.obj", 64);
}

// Reads the time step where the dynamics system keeps it, not from the simulation's own getter. A
// simulation that stored a new step but did not pass it on would satisfy its getter and still fail
// here.
Real governedTimeStep(zanSDK::Simulation& simulation) {
    return simulation.getDynamicsSystem()->getTimeGovernor()->getTimeStep();
}

// A row takes a name, a maker for the object, a setter, a getter and a value. SET_GET fills in
// setter and getter when both follow the usual naming; a lambda takes its place where the setter
// needs a further argument, as setMass does, or where the type of the argument has to be fixed, as
// for the motion control.
std::vector<RoundTrip> framesAndBodies() {
    // A refuses row has two values: one that is accepted and one that must be turned down. Its
    // lambda returns the result of the setter, unlike the one in the keeps row above it, because
    // the refusal is reported that way. 99 is a value of the enumeration's type that names none of
    // its members.
    return {
        keeps("FrameKeepsLocalTranslate", fresh<Frame>, SET_GET(Frame, LocalTranslate), Vec3(1, 2, 3)),
        keeps("FrameKeepsLocalRotate", fresh<Frame>, SET_GET(Frame, LocalRotate), turn),
        keeps("FrameKeepsLocalMatrix", fresh<Frame>, SET_GET(Frame, LocalMatrix), placement),
        links("FrameKeepsParent", fresh<Frame>, SET_GET(Frame, Parent), fresh<Frame>),
        keeps("RigidBodyKeepsName", fresh<RigidBody>, SET_GET(RigidBody, Name), Name("wheel")),
        keeps("RigidBodyKeepsVelocity", fresh<RigidBody>, SET_GET(RigidBody, Velocity), Vec3(1, -2, 3)),
        keeps("RigidBodyKeepsAngularVelocity", fresh<RigidBody>, SET_GET(RigidBody, AngularVelocity), Vec3(-4, 5, 6)),
        keeps("RigidBodyKeepsLocalTransform", fresh<RigidBody>, SET_GET(RigidBody, LocalTransform), placement),
        keeps("RigidBodyKeepsMotionControl", fresh<RigidBody>,
              [](RigidBody& o, RigidBody::MotionControl v) { o.setMotionControl(v); }, &RigidBody::getMotionControl,
              RigidBody::KINEMATICS),
        refuses("RigidBodyRefusesAMotionControlOutsideItsEnumeration", fresh<RigidBody>,
                [](RigidBody& o, RigidBody::MotionControl v) { return o.setMotionControl(v); },
                &RigidBody::getMotionControl, RigidBody::KINEMATICS, RigidBody::MotionControl(99)),
        keeps("MassPropertiesKeepMass", massOfABody, [](MassProperties& o, Real v) { o.setMass(v, false); },
              &MassProperties::getMass, Real(12.5)),
        keeps("MassPropertiesKeepInertiaTensor", massOfABody,
              [](MassProperties& o, const SPDMatrix3x3& v) { o.setInertiaTensor(v, false); },
              &MassProperties::getInertiaTensor, SPDMatrix3x3(2, 0.1, 0.2, 3, 0.3, 4)),
        keeps("MassPropertiesKeepAutoGenerateMask", massOfABody, SET_GET(MassProperties, AutoGenerateMask), 2u),
    };
}

// For shapes made with given dimensions, the keeps rows use other numbers than the maker: the box
// goes from (1, 2, 3) to (4, 5, 6) and the sphere from 0.7 to 0.9. With equal numbers a setter
// that did nothing would pass.
std::vector<RoundTrip> geometriesAndShapes() {
    // A links row takes a second maker in place of a value, because what is stored is a reference
    // to another object. The render data rows each work on an object of their own, so the indices
    // need no vertices to refer to.
    return {
        startsWith("GeometryIsMadeWithName", newHull, &Geometry::getName, Name("hull")),
        keeps("GeometryKeepsEnableCollisions", newHull, SET_GET(Geometry, EnableCollisions), false),
        keeps("GeometryKeepsLocalTransform", newHull, SET_GET(Geometry, LocalTransform), placement),
        links("GeometryKeepsMaterial", newHull, SET_GET(Geometry, Material), newSteel),
        startsWith("BoxIsMadeWithHalfExtents", newBox, &Box::getHalfExtents, Vec3(1, 2, 3)),
        keeps("BoxKeepsHalfExtents", newBox, SET_GET(Box, HalfExtents), Vec3(4, 5, 6)),
        keeps("BoxKeepsLocalTransform", newBox, SET_GET(Box, LocalTransform), placement),
        startsWith("CylinderIsMadeWithRadius", newCylinder, &Cylinder::getRadius, Real(0.5)),
        startsWith("CylinderIsMadeWithHeight", newCylinder, &Cylinder::getHeight, Real(2)),
        keeps("CylinderKeepsRadius", newCylinder, SET_GET(Cylinder, Radius), Real(0.25)),
        keeps("CylinderKeepsHeight", newCylinder, SET_GET(Cylinder, Height), Real(3)),
        startsWith("CapsuleIsMadeWithRadius", newCapsule, &Capsule::getRadius, Real(0.3)),
        startsWith("CapsuleIsMadeWithHeight", newCapsule, &Capsule::getHeight, Real(1.5)),
        keeps("SphereKeepsRadius", newSphere, SET_GET(Sphere, Radius), Real(0.9)),
        links("ShapeKeepsRenderData", newSphere, SET_GET(Shape, RenderData), fresh<RenderData>),
        keeps("RenderDataKeepsColor", fresh<RenderData>, SET_GET(RenderData, Color), Vec3(1, 0, 0)),
        keeps("RenderDataKeepsVertices", fresh<RenderData>, SET_GET(RenderData, VertexArray),
              Vec3Vector{Vec3(1, 2, 3)}),
        keeps("RenderDataKeepsNormals", fresh<RenderData>, SET_GET(RenderData, NormalArray), Vec3Vector{Vec3(0, 0, 1)}),
        keeps("RenderDataKeepsIndices", fresh<RenderData>, SET_GET(RenderData, IndexArray), UInt32Vector{0, 0, 0}),
        startsWith("TrimeshIsMadeWithIndices", newTriangle, &Trimesh::getIndices, UInt32Vector{0, 1, 2}),
        startsWith("TrimeshIsMadeWithSourceName", newTriangle, &Trimesh::getSourceName, std::string("tri.obj")),
        startsWith("TrimeshIsMadeWithOptions", newTriangle, &Trimesh::getOptions, 64u),
        startsWith("TrimeshIsATrimesh", newTriangle, &Trimesh::getType, Shape::TRIMESH),
    };
}

// Not a number needs a row beside zero: comparisons with it are false, so a check written as
// "refuse if at most zero" would let it through. The refusals matter because a contact without
// stiffness holds nothing up.
std::vector<RoundTrip> materialsAndFriction() {
    // The solve type is set and read through the base class FrictionModel while the object is a
    // cone or a box model, so these rows also show that the derived classes share that one
    // property.
    return {
        keeps("BulkMaterialKeepsDensity", bulkOfRubber, SET_GET(BulkMaterial, Density), Real(1100)),
        keeps("BulkMaterialKeepsYoungsModulus", bulkOfRubber, SET_GET(BulkMaterial, YoungsModulus), Real(2e7)),
        refuses("BulkMaterialRefusesAYoungsModulusOfZero", bulkOfRubber, SET_GET(BulkMaterial, YoungsModulus),
                Real(2e7), Real(0)),
        refuses("BulkMaterialRefusesAYoungsModulusThatIsNotANumber", bulkOfRubber,
                SET_GET(BulkMaterial, YoungsModulus), Real(2e7), std::nan("")),
        keeps("ContactMaterialKeepsYoungsModulus", contactOfAWithA, SET_GET(ContactMaterial, YoungsModulus), Real(1e9)),
        refuses("ContactMaterialRefusesANegativeYoungsModulus", contactOfAWithA,
                SET_GET(ContactMaterial, YoungsModulus), Real(1e9), Real(-1e9)),
        keeps("ContactMaterialKeepsDamping", contactOfAWithA, SET_GET(ContactMaterial, Damping), Real(0.05)),
        keeps("ContactMaterialKeepsUseContactAreaApproach", contactOfAWithA,
              SET_GET(ContactMaterial, UseContactAreaApproach), true),
        keeps("ContactMaterialKeepsRestitution", contactOfAWithA, SET_GET(ContactMaterial, Restitution), Real(0.25)),
        links("ContactMaterialKeepsFrictionModel", contactOfAWithA, SET_GET(ContactMaterial, FrictionModel),
              directBoxFriction),
        startsWith("ConeFrictionIsMadeWithSolveType", splitCone, &FrictionModel::getSolveType, FrictionModel::SPLIT),
        keeps("ConeFrictionKeepsSolveType", splitCone, SET_GET(FrictionModel, SolveType), FrictionModel::ITERATIVE),
        keeps("ConeFrictionKeepsDirectExactConeProjection", splitCone,
              SET_GET(IterativeProjectedConeFriction, EnableDirectExactConeProjection), true),
        keeps("OrientedBoxFrictionKeepsPrimaryDirection", orientedBox,
              SET_GET(OrientedScaleBoxFrictionModel, PrimaryDirection), Vec3(0, 0, 1)),
        startsWith("OrientedBoxFrictionIsMadeWithoutFrame", orientedBox,
                   &OrientedScaleBoxFrictionModel::getReferenceFrame, nullptr),
        startsWith("ScaleBoxFrictionIsMadeWithSolveType", directScaleBox, &FrictionModel::getSolveType,
                   FrictionModel::DIRECT),
    };
}

// A time step must be finite and above zero, and a time stamp must be finite. The infinite cases
// are needed besides NaN, since infinity passes a plain test for being positive.
std::vector<RoundTrip> simulations() {
    using zanSDK::Simulation;
    // The default step is written as 1.0 / 60.0 and not as a rounded decimal, so it can be
    // compared exactly. In the row for gravity only the y component is not a number, which must be
    // enough to refuse the whole vector.
    return {
        startsWith("SimulationStartsAtSixtyStepsASecond", fresh<Simulation>, &Simulation::getTimeStep, 1.0 / 60.0),
        startsWith("SimulationStartsWithEarthsGravity", fresh<Simulation>, &Simulation::getUniformGravity,
                   Vec3(0, 0, -9.80665)),
        keeps("SimulationGivesItsTimeStepToTheTimeGovernor", fresh<Simulation>, &Simulation::setTimeStep,
              governedTimeStep, Real(0.01)),
        keeps("SimulationKeepsUniformGravity", fresh<Simulation>, SET_GET(Simulation, UniformGravity), Vec3(0, -1, 0)),
        keeps("SimulationKeepsTimeStamp", fresh<Simulation>, SET_GET(Simulation, TimeStamp), TimeStamp(12)),
        refuses("SimulationRefusesATimeStepOfZero", fresh<Simulation>, SET_GET(Simulation, TimeStep), Real(0.01),
                Real(0)),
        refuses("SimulationRefusesANegativeTimeStep", fresh<Simulation>, SET_GET(Simulation, TimeStep), Real(0.01),
                Real(-1)),
        refuses("SimulationRefusesAnEndlessTimeStep", fresh<Simulation>, SET_GET(Simulation, TimeStep), Real(0.01),
                Infinity),
        refuses("SimulationRefusesATimeStampThatIsNoNumber", fresh<Simulation>, SET_GET(Simulation, TimeStamp),
                TimeStamp(12), TimeStamp(std::nan(""))),
        refuses("SimulationRefusesAnEndlessTimeStamp", fresh<Simulation>, SET_GET(Simulation, TimeStamp),
                TimeStamp(12), TimeStamp(-Infinity)),
        refuses("SimulationRefusesAGravityThatIsNoVector", fresh<Simulation>, SET_GET(Simulation, UniformGravity),
                Vec3(0, -1, 0), Vec3(0, std::nan(""), 0)),
    };
}

// Name, enable and solve type belong to the base class Constraint and are tested on a hinge. The
// controllers come from a cylindrical joint through the makers above, and the same setters serve
// for both of its degrees of freedom.
std::vector<RoundTrip> constraintsAndControllers() {
    // The speed limit is on the magnitude: -2 * MaxSpeed is far below MaxSpeed as a number and
    // must still be refused. The force range from -4 to 10 is uneven, so swapped or mirrored
    // bounds would show.
    return {
        keeps("ConstraintKeepsName", hingeOfABody, SET_GET(Constraint, Name), Name("elbow")),
        keeps("ConstraintKeepsEnable", hingeOfABody, SET_GET(Constraint, Enable), false),
        keeps("ConstraintKeepsSolveType", hingeOfABody, SET_GET(Constraint, SolveType),
              Constraint::DIRECT_AND_ITERATIVE),
        keeps("ElementaryConstraintKeepsName", elementaryOfTwoRows, SET_GET(ElementaryConstraint, Name),
              Name("renamed")),
        keeps("ElementaryConstraintKeepsEnable", elementaryOfTwoRows, SET_GET(ElementaryConstraint, Enable), false),
        keeps("MotorKeepsSpeed", secondMotor, SET_GET(TargetSpeedController, Speed), Real(2.5)),
        refuses("MotorRefusesASpeedThatIsNoNumber", secondMotor, SET_GET(TargetSpeedController, Speed), Real(2.5),
                Real(std::nan(""))),
        refuses("MotorRefusesASpeedAboveTheTopSpeed", secondMotor, SET_GET(TargetSpeedController, Speed), Real(2.5),
                Real(-2 * MaxSpeed)),
        keeps("MotorKeepsLockedAtZeroSpeed", secondMotor, SET_GET(TargetSpeedController, LockedAtZeroSpeed), true),
        keeps("RangeKeepsRange", firstRange, [](RangeController& o, const RangeReal& v) { o.setRange(v); },
              &RangeController::getRange, RangeReal(-1, 3)),
        keeps("LockKeepsPosition", firstLock, SET_GET(LockController, Position), Real(0.75)),
        keeps("FrictionControllerKeepsCoefficient", secondFriction, SET_GET(FrictionController, FrictionCoefficient),
              Real(0.3)),
        keeps("FrictionControllerKeepsMinimumStaticForceRange", secondFriction,
              SET_GET(FrictionController, MinimumStaticFrictionForceRange), RangeReal(-4, 10)),
    };
}

// The robot and the listener are made with a name and a mask that differ from the values set here,
// "robot" against "arm" and 1 against 6, so the setters have to take effect.
std::vector<RoundTrip> observersAndAssemblies() {
    using zanSDK::Assembly;
    return {
        startsWith("ObserverFrameIsMadeWithName", newTip, &ObserverFrame::getName, Name("tip")),
        startsWith("ObserverFrameIsMadeWithLocalTransform", newTip, &ObserverFrame::getLocalTransform, placement),
        keeps("AssemblyKeepsName", newRobot, SET_GET(Assembly, Name), Name("arm")),
        keeps("EventListenerKeepsMask", newListener, SET_GET(zanSDK::EventListener, Mask), 6),
    };
}

// The class adds nothing of its own; it ties the type of the parameter to the tests, so that
// GetParam returns a row.
class SetterGetter : public testing::TestWithParam<RoundTrip> {};

// This body runs once for each row, as a test of its own, so one failing property does not hide
// the others.
TEST_P(SetterGetter, Holds) {
    GetParam().check();
}

// A list of rows runs only if it is instantiated here, so a new list needs a line of its own with
// a prefix not yet used. roundTripName supplies the last part of the test name; googletest demands
// that these names are unique within an instantiation and made of letters, digits and underscores,
// which binds the names of the rows.
INSTANTIATE_TEST_SUITE_P(FramesAndBodies, SetterGetter, testing::ValuesIn(framesAndBodies()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(GeometriesAndShapes, SetterGetter, testing::ValuesIn(geometriesAndShapes()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(MaterialsAndFriction, SetterGetter, testing::ValuesIn(materialsAndFriction()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(Simulations, SetterGetter, testing::ValuesIn(simulations()), zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(ConstraintsAndControllers, SetterGetter, testing::ValuesIn(constraintsAndControllers()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(ObserversAndAssemblies, SetterGetter, testing::ValuesIn(observersAndAssemblies()),
                         zanTest::roundTripName);

// ---- setters that take several values or act on a part ---------------------

TEST(RigidBodySetters, AnUnknownMotionControlGivesDynamics) {
    ref_ptr<RigidBody> b = new RigidBody();
    b->setMotionControl(RigidBody::KINEMATICS);
    b->setMotionControl(3);
    EXPECT_EQ(b->getMotionControl(), RigidBody::DYNAMICS);
}

// The two arguments set two flags with a getter each; both are read, since a setter could easily
// drop the second.
TEST(GeometrySetters, ASensorKeepsBothFlags) {
    ref_ptr<Geometry> g = newHull();
    g->setSensor(true, true);
    EXPECT_TRUE(g->isSensor());
    EXPECT_TRUE(g->getSensorSecondFlag());
}

// The result of addGroup tells whether the geometry was new to the group, so adding "a.b" again
// gives false. Names and numbers can be mixed on one geometry.
TEST(GeometrySetters, JoinsEachGroupOnceByNameOrNumber) {
    ref_ptr<Geometry> g = newHull();
    EXPECT_TRUE(g->addGroup(Name("a.b"), false));
    // The suffix u makes the argument unsigned, the type of a group number.
    EXPECT_TRUE(g->addGroup(7u, false));
    EXPECT_FALSE(g->addGroup(Name("a.b")));
    EXPECT_TRUE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), Name("a.b")));
    EXPECT_TRUE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), 7u));
    // A group that was never joined must be denied; without this line a hasGroup that is true for
    // everything would pass.
    EXPECT_FALSE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), 8u));
}

TEST(ShapeSetters, AShapeKeepsItsUuid) {
    ref_ptr<Sphere> s = newSphere();
    // The id is generated and not taken from the shape, so equality can only come from the setter.
    const Uuid id = UuidGenerator().generate();
    s->setUuid(id);
    EXPECT_EQ(s->getUuid(), id);
}

// The second argument is the material to copy from. The new material has its own name but starts
// with the density of the source, 1100.
TEST(MaterialSetters, ACopyTakesTheBulkMaterial) {
    MaterialRef m = new Material("rubber");
    m->getBulkMaterial()->setDensity(1100);
    MaterialRef copy = new Material("copy", m.get());
    EXPECT_EQ(copy->getBulkMaterial()->getDensity(), 1100);
}

// The value for both directions is set first and the single one after it; in the opposite order
// the call for both would overwrite the single value. Friction then changes the secondary
// direction and restitution the primary, so each direction is seen once changed and once left
// alone.
TEST(ContactMaterialSetters, FrictionAndTangentialRestitutionAreSetForOneDirectionOrBoth) {
    ContactMaterialRef c = contactOfAWithA();
    c->setFrictionCoefficient(0.4, ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
    c->setFrictionCoefficient(0.9, ContactMaterial::SECONDARY_DIRECTION);
    EXPECT_EQ(c->getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION), 0.4);
    EXPECT_EQ(c->getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION), 0.9);
    c->setTangentialRestitution(0.1, ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
    c->setTangentialRestitution(0.2, ContactMaterial::PRIMARY_DIRECTION);
    EXPECT_EQ(c->getTangentialRestitution(ContactMaterial::PRIMARY_DIRECTION), 0.2);
    EXPECT_EQ(c->getTangentialRestitution(ContactMaterial::SECONDARY_DIRECTION), 0.1);
}

// One call sets two values, and 2 and 0.5 differ so that swapped arguments are noticed.
TEST(ContactMaterialSetters, AdhesionKeepsItsForceAndOverlap) {
    ContactMaterialRef c = contactOfAWithA();
    c->setAdhesion(2, 0.5);
    EXPECT_EQ(c->getAdhesion(), 2);
    EXPECT_EQ(c->getAdhesiveOverlap(), 0.5);
}

TEST(FrictionModelSetters, AnOrientedConeIsMadeWithItsFrameDirectionAndSolveType) {
    ref_ptr<Frame> frame = new Frame();
    ref_ptr<OrientedIterativeProjectedConeFrictionModel> oriented =
        new OrientedIterativeProjectedConeFrictionModel(frame.get(), Vec3(0, 1, 0), FrictionModel::DIRECT);
    // The model must refer to the very frame it was given, so the pointers are compared and not
    // the placements.
    EXPECT_EQ(oriented->getReferenceFrame(), frame.get());
    EXPECT_EQ(oriented->getPrimaryDirection(), Vec3(0, 1, 0));
    EXPECT_EQ(oriented->getSolveType(), FrictionModel::DIRECT);
}

// A pair has no order: it is disabled as a, b and asked for as b, a, and likewise for the numbers
// 3 and 4. Enabling it again must remove the entry and not just add another beside it.
TEST(SpaceSetters, APairIsEnabledOrDisabledEitherWayRound) {
    ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    zanCollide::Space* space = sim->getSpace();
    space->setEnablePair(Name("a"), Name("b"), false);
    space->setEnablePair(3u, 4u, false);
    EXPECT_FALSE(space->getEnablePair(Name("b"), Name("a")));
    EXPECT_FALSE(space->getEnablePair(4u, 3u));
    space->setEnablePair(Name("a"), Name("b"), true);
    EXPECT_TRUE(space->getEnablePair(Name("a"), Name("b")));
}

// A call without a row sets all rows, a call with one sets that row only. The general value
// therefore comes first, or it would wipe out the 2e-6 of row 4.
TEST(ConstraintSetters, RowValuesGoToEveryRowOrToTheOneNamed) {
    ref_ptr<Hinge> h = hingeOfABody();
    h->setCompliance(1e-6);
    h->setCompliance(2e-6, 4);
    h->setDamping(0.1, 3);
    h->setForceRange(RangeReal(-1, 2), 1);
    EXPECT_EQ(h->getCompliance(0), 1e-6);
    EXPECT_EQ(h->getCompliance(4), 2e-6);
    EXPECT_EQ(h->getDamping(3), 0.1);
    EXPECT_EQ(h->getForceRange(1), RangeReal(-1, 2));
    // Rows are counted through the whole joint, but each elementary constraint counts its own from
    // 0. Row 4 of the hinge is row 1 of its elementary constraint 1, as the three rows 0 to 2
    // belong to elementary constraint 0.
    EXPECT_EQ(h->getElementaryConstraint(1)->getCompliance(1), 2e-6);
}

// The same rule one level down, without a joint around it: the general value first, then the one
// for row 1.
TEST(ConstraintSetters, AnElementaryConstraintsRowValuesGoToEveryRowOrToTheOneNamed) {
    ref_ptr<ElementaryConstraint> e = elementaryOfTwoRows();
    e->setCompliance(3e-5);
    e->setCompliance(4e-5, 1);
    e->setDamping(0.2);
    e->setDamping(0.3, 1);
    e->setForceRange(-5, 5, 1);
    EXPECT_EQ(e->getCompliance(0), 3e-5);
    EXPECT_EQ(e->getCompliance(1), 4e-5);
    EXPECT_EQ(e->getDamping(0), 0.2);
    EXPECT_EQ(e->getDamping(1), 0.3);
    EXPECT_EQ(e->getForceRange(1), RangeReal(-5, 5));
    // Row 0 was not named by setForceRange, so it still has the range of a newly made RangeReal.
    EXPECT_EQ(e->getForceRange(0), RangeReal());
}

// The number of distances follows the joint: hinge and lock take three, prismatic and cylindrical
// two, and each takes an angle besides. The values within a call differ, so distances in the wrong
// order would be found.
TEST(ConstraintSetters, SlackJointsKeepTheirDistancesAndAngle) {
    ref_ptr<RigidBody> b = new RigidBody();
    ref_ptr<SlackHingeJoint> hinge = new SlackHingeJoint(b.get(), nullptr, nullptr, nullptr);
    hinge->setSlackParameters(Vec3(0.001, 0.002, 0.003), 0.01);
    EXPECT_EQ(hinge->getSlackDistances(), Vec3(0.001, 0.002, 0.003));
    EXPECT_EQ(hinge->getSlackAngle(), 0.01);
    ref_ptr<SlackLockJoint> lock = new SlackLockJoint(b.get(), nullptr, nullptr, nullptr);
    lock->setSlackParameters(Vec3(1, 2, 3), 4);
    EXPECT_EQ(lock->getSlackDistances(), Vec3(1, 2, 3));
    ref_ptr<SlackPrismaticJoint> prismatic = new SlackPrismaticJoint(b.get(), nullptr, nullptr, nullptr);
    prismatic->setSlackParameters(Vec2(0.1, 0.2), 0.3);
    EXPECT_EQ(prismatic->getSlackDistances(), Vec2(0.1, 0.2));
    EXPECT_EQ(prismatic->getSlackAngle(), 0.3);
    ref_ptr<SlackCylindricalJoint> cylindrical = new SlackCylindricalJoint(b.get(), nullptr, nullptr, nullptr);
    cylindrical->setSlackParameters(Vec2(0.4, 0.5), 0.6);
    EXPECT_EQ(cylindrical->getSlackDistances(), Vec2(0.4, 0.5));
}

// A material or a contact material is kept once, and a contact material is found by its pair in
// either order. The steps build on each other: nothing for the pair, then one created on request,
// then one that replaces it.
TEST(MaterialManagerSetters, KeepsEachMaterialOnceAndOneContactMaterialAPair) {
    ref_ptr<zanSDK::MaterialManager> manager = new zanSDK::MaterialManager();
    MaterialRef a = new Material("a");
    MaterialRef b = new Material("b");
    EXPECT_TRUE(manager->add(a.get()));
    EXPECT_FALSE(manager->add(a.get()));
    EXPECT_EQ(manager->getMaterial("a"), a.get());
    // Asking must not create anything. Only getOrCreateContactMaterial does that, and a second
    // call to it returns the object made by the first.
    EXPECT_EQ(manager->getContactMaterial(a.get(), b.get()), nullptr);
    ContactMaterial* created = manager->getOrCreateContactMaterial(a.get(), b.get());
    EXPECT_EQ(manager->getContactMaterial(b.get(), a.get()), created);
    EXPECT_EQ(manager->getOrCreateContactMaterial(b.get(), a.get()), created);
    // The replacement is made for b, a while the existing one was asked for as a, b. It is the
    // same pair, so the manager ends with one contact material and not two. From here on created
    // must not be followed any more, as the manager may have let go of that object.
    ContactMaterialRef replacement = new ContactMaterial(b.get(), a.get());
    EXPECT_TRUE(manager->add(replacement.get()));
    EXPECT_EQ(manager->getContactMaterialVector().size(), 1u);
    EXPECT_EQ(manager->getEffectiveContactMaterial(a.get(), b.get()), replacement.get());
    // No contact material was made for a against itself, so the effective one is the default.
    // getContactMaterial returns null in such a case, which makes the effective lookup the one
    // that can be used without a check.
    EXPECT_EQ(manager->getEffectiveContactMaterial(a.get(), a.get()), manager->getDefaultContactMaterial());
}

// The edge is known by identity: adding the same object twice gives false and leaves one entry.
// The local reference keeps the edge alive after it has been removed from the merged body.
TEST(MergedBodySetters, KeepsAnEdgeOnceUntilItIsRemoved) {
    ref_ptr<RigidBody> a = new RigidBody("a");
    ref_ptr<RigidBody> b = new RigidBody("b");
    ref_ptr<MergedBody> merged = new MergedBody();
    ref_ptr<MergedBody::EmptyEdgeInteraction> edge = new MergedBody::EmptyEdgeInteraction(a.get(), b.get());
    EXPECT_TRUE(merged->add(edge.get()));
    EXPECT_FALSE(merged->add(edge.get()));
    // The edge keeps its two bodies in the order given to the constructor.
    EXPECT_EQ(edge->getRigidBody1(), a.get());
    EXPECT_EQ(edge->getRigidBody2(), b.get());
    EXPECT_EQ(merged->getEdgeInteractions().size(), 1u);
    EXPECT_TRUE(merged->remove(edge.get()));
    EXPECT_TRUE(merged->getEdgeInteractions().empty());
}

} // namespace
