// Every setter of the engine stores its value and its getter returns
// exactly that value.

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

#include <functional>
#include <string>

namespace {

using namespace zan;

using zanTest::RoundTrip;
using zanTest::roundTrip;

const AffineMatrix4x4 placement(Quat(0.3, Vec3(1, 2, 3)), Vec3(4, 5, 6));
const Quat turn(0.7, Vec3(0, 1, 1));

std::vector<RoundTrip> cases() {
    return {
        {"FrameLocalParts",
         [] {
             ref_ptr<Frame> f = new Frame();
             roundTrip(*f, Vec3(1, 2, 3), [](Frame& o, const Vec3& v) { o.setLocalTranslate(v); },
                       [](Frame& o) { return o.getLocalTranslate(); });
             roundTrip(*f, turn, [](Frame& o, const Quat& v) { o.setLocalRotate(v); },
                       [](Frame& o) { return o.getLocalRotate(); });
             roundTrip(*f, placement, [](Frame& o, const AffineMatrix4x4& v) { o.setLocalMatrix(v); },
                       [](Frame& o) { return o.getLocalMatrix(); });
             ref_ptr<Frame> parent = new Frame();
             EXPECT_TRUE(f->setParent(parent.get()));
             EXPECT_EQ(f->getParent(), parent.get());
         }},
        {"RigidBody",
         [] {
             ref_ptr<RigidBody> b = new RigidBody();
             roundTrip(*b, Name("wheel"), [](RigidBody& o, const Name& v) { o.setName(v); },
                       [](RigidBody& o) { return o.getName(); });
             roundTrip(*b, Vec3(1, -2, 3), [](RigidBody& o, const Vec3& v) { o.setVelocity(v); },
                       [](RigidBody& o) { return o.getVelocity(); });
             roundTrip(*b, Vec3(-4, 5, 6), [](RigidBody& o, const Vec3& v) { o.setAngularVelocity(v); },
                       [](RigidBody& o) { return o.getAngularVelocity(); });
             roundTrip(*b, placement, [](RigidBody& o, const AffineMatrix4x4& v) { o.setLocalTransform(v); },
                       [](RigidBody& o) { return o.getLocalTransform(); });
             roundTrip(*b, RigidBody::KINEMATICS, [](RigidBody& o, RigidBody::MotionControl v) { o.setMotionControl(v); },
                       [](RigidBody& o) { return o.getMotionControl(); });
             b->setMotionControl(3);
             EXPECT_EQ(b->getMotionControl(), RigidBody::DYNAMICS);
         }},
        {"MassProperties",
         [] {
             ref_ptr<RigidBody> b = new RigidBody();
             MassProperties* m = b->getMassProperties();
             roundTrip(*m, Real(12.5), [](MassProperties& o, Real v) { o.setMass(v, false); },
                       [](MassProperties& o) { return o.getMass(); });
             SPDMatrix3x3 inertia(2, 0.1, 0.2, 3, 0.3, 4);
             roundTrip(*m, inertia, [](MassProperties& o, const SPDMatrix3x3& v) { o.setInertiaTensor(v, false); },
                       [](MassProperties& o) { return o.getInertiaTensor(); });
             roundTrip(*m, 2u, [](MassProperties& o, unsigned v) { o.setAutoGenerateMask(v); },
                       [](MassProperties& o) { return o.getAutoGenerateMask(); });
         }},
        {"Geometry",
         [] {
             zanCollide::GeometryRef g = new zanCollide::Geometry(Name("hull"));
             EXPECT_EQ(g->getName(), Name("hull"));
             roundTrip(*g, false, [](zanCollide::Geometry& o, bool v) { o.setEnableCollisions(v); },
                       [](zanCollide::Geometry& o) { return o.getEnableCollisions(); });
             roundTrip(*g, placement, [](zanCollide::Geometry& o, const AffineMatrix4x4& v) { o.setLocalTransform(v); },
                       [](zanCollide::Geometry& o) { return o.getLocalTransform(); });
             MaterialRef steel = new Material("steel");
             g->setMaterial(steel.get());
             EXPECT_EQ(g->getMaterial(), steel.get());
             g->setSensor(true, true);
             EXPECT_TRUE(g->isSensor());
             EXPECT_TRUE(g->getSensorSecondFlag());
             EXPECT_TRUE(g->addGroup(Name("a.b"), false));
             EXPECT_TRUE(g->addGroup(7u, false));
             EXPECT_FALSE(g->addGroup(Name("a.b")));
             EXPECT_TRUE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), Name("a.b")));
             EXPECT_TRUE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), 7u));
             EXPECT_FALSE(zanCollide::CollisionGroupManager::hasGroup(g->getGroupSet(), 8u));
         }},
        {"Shapes",
         [] {
             zan::ref_ptr<zanCollide::Box> box = new zanCollide::Box(Vec3(1, 2, 3));
             EXPECT_EQ(box->getHalfExtents(), Vec3(1, 2, 3));
             roundTrip(*box, Vec3(4, 5, 6), [](zanCollide::Box& o, const Vec3& v) { o.setHalfExtents(v); },
                       [](zanCollide::Box& o) { return o.getHalfExtents(); });
             roundTrip(*box, placement, [](zanCollide::Box& o, const AffineMatrix4x4& v) { o.setLocalTransform(v); },
                       [](zanCollide::Box& o) { return o.getLocalTransform(); });
             zan::ref_ptr<zanCollide::Cylinder> cylinder = new zanCollide::Cylinder(0.5, 2);
             EXPECT_EQ(cylinder->getRadius(), 0.5);
             EXPECT_EQ(cylinder->getHeight(), 2);
             cylinder->setRadius(0.25);
             cylinder->setHeight(3);
             EXPECT_EQ(cylinder->getRadius(), 0.25);
             EXPECT_EQ(cylinder->getHeight(), 3);
             zan::ref_ptr<zanCollide::Capsule> capsule = new zanCollide::Capsule(0.3, 1.5);
             EXPECT_EQ(capsule->getRadius(), 0.3);
             EXPECT_EQ(capsule->getHeight(), 1.5);
             zan::ref_ptr<zanCollide::Sphere> sphere = new zanCollide::Sphere(0.7);
             roundTrip(*sphere, Real(0.9), [](zanCollide::Sphere& o, Real v) { o.setRadius(v); },
                       [](zanCollide::Sphere& o) { return o.getRadius(); });
             zan::ref_ptr<zanCollide::RenderData> data = new zanCollide::RenderData();
             data->setColor(Vec3(1, 0, 0));
             sphere->setRenderData(data.get());
             EXPECT_EQ(sphere->getRenderData()->getColor(), Vec3(1, 0, 0));
             Uuid id = UuidGenerator().generate();
             sphere->setUuid(id);
             EXPECT_EQ(sphere->getUuid(), id);
         }},
        {"Materials",
         [] {
             MaterialRef m = new Material("rubber");
             roundTrip(*m->getBulkMaterial(), Real(1100), [](BulkMaterial& o, Real v) { o.setDensity(v); },
                       [](BulkMaterial& o) { return o.getDensity(); });
             roundTrip(*m->getBulkMaterial(), Real(2e7), [](BulkMaterial& o, Real v) { o.setYoungsModulus(v); },
                       [](BulkMaterial& o) { return o.getYoungsModulus(); });
             MaterialRef copy = new Material("copy", m.get());
             EXPECT_EQ(copy->getBulkMaterial()->getDensity(), 1100);
         }},
        {"ContactMaterial",
         [] {
             MaterialRef a = new Material("a");
             ContactMaterialRef c = new ContactMaterial(a.get(), a.get());
             roundTrip(*c, Real(1e9), [](ContactMaterial& o, Real v) { o.setYoungsModulus(v); },
                       [](ContactMaterial& o) { return o.getYoungsModulus(); });
             roundTrip(*c, Real(0.05), [](ContactMaterial& o, Real v) { o.setDamping(v); },
                       [](ContactMaterial& o) { return o.getDamping(); });
             roundTrip(*c, true, [](ContactMaterial& o, bool v) { o.setUseContactAreaApproach(v); },
                       [](ContactMaterial& o) { return o.getUseContactAreaApproach(); });
             roundTrip(*c, Real(0.25), [](ContactMaterial& o, Real v) { o.setRestitution(v); },
                       [](ContactMaterial& o) { return o.getRestitution(); });
             c->setFrictionCoefficient(0.4, ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
             c->setFrictionCoefficient(0.9, ContactMaterial::SECONDARY_DIRECTION);
             EXPECT_EQ(c->getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION), 0.4);
             EXPECT_EQ(c->getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION), 0.9);
             c->setTangentialRestitution(0.1, ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
             c->setTangentialRestitution(0.2, ContactMaterial::PRIMARY_DIRECTION);
             EXPECT_EQ(c->getTangentialRestitution(ContactMaterial::PRIMARY_DIRECTION), 0.2);
             EXPECT_EQ(c->getTangentialRestitution(ContactMaterial::SECONDARY_DIRECTION), 0.1);
             c->setAdhesion(2, 0.5);
             EXPECT_EQ(c->getAdhesion(), 2);
             EXPECT_EQ(c->getAdhesiveOverlap(), 0.5);
             FrictionModelRef model = new BoxFrictionModel(FrictionModel::DIRECT);
             c->setFrictionModel(model.get());
             EXPECT_EQ(c->getFrictionModel(), model.get());
         }},
        {"FrictionModels",
         [] {
             ref_ptr<IterativeProjectedConeFriction> cone = new IterativeProjectedConeFriction(FrictionModel::SPLIT);
             EXPECT_EQ(cone->getSolveType(), FrictionModel::SPLIT);
             roundTrip(*cone, FrictionModel::ITERATIVE, [](FrictionModel& o, FrictionModel::SolveType v) { o.setSolveType(v); },
                       [](FrictionModel& o) { return o.getSolveType(); });
             roundTrip(*cone, true, [](IterativeProjectedConeFriction& o, bool v) { o.setEnableDirectExactConeProjection(v); },
                       [](IterativeProjectedConeFriction& o) { return o.getEnableDirectExactConeProjection(); });
             ref_ptr<Frame> frame = new Frame();
             ref_ptr<OrientedIterativeProjectedConeFrictionModel> oriented =
                 new OrientedIterativeProjectedConeFrictionModel(frame.get(), Vec3(0, 1, 0), FrictionModel::DIRECT);
             EXPECT_EQ(oriented->getReferenceFrame(), frame.get());
             EXPECT_EQ(oriented->getPrimaryDirection(), Vec3(0, 1, 0));
             EXPECT_EQ(oriented->getSolveType(), FrictionModel::DIRECT);
             ref_ptr<OrientedScaleBoxFrictionModel> box =
                 new OrientedScaleBoxFrictionModel(nullptr, Vec3(1, 0, 0), FrictionModel::DIRECT_AND_ITERATIVE);
             box->setPrimaryDirection(Vec3(0, 0, 1));
             EXPECT_EQ(box->getPrimaryDirection(), Vec3(0, 0, 1));
             EXPECT_EQ(box->getReferenceFrame(), nullptr);
             EXPECT_EQ(ref_ptr<ScaleBoxFrictionModel>(new ScaleBoxFrictionModel(FrictionModel::DIRECT))->getSolveType(),
                       FrictionModel::DIRECT);
         }},
        {"SimulationAndTimeGovernor",
         [] {
             ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
             EXPECT_EQ(sim->getTimeStep(), 1.0 / 60.0);
             EXPECT_EQ(sim->getUniformGravity(), Vec3(0, 0, -9.80665));
             roundTrip(*sim, Real(0.01), [](zanSDK::Simulation& o, Real v) { o.setTimeStep(v); },
                       [](zanSDK::Simulation& o) { return o.getDynamicsSystem()->getTimeGovernor()->getTimeStep(); });
             roundTrip(*sim, Vec3(0, -1, 0), [](zanSDK::Simulation& o, const Vec3& v) { o.setUniformGravity(v); },
                       [](zanSDK::Simulation& o) { return o.getUniformGravity(); });
             roundTrip(*sim, TimeStamp(12), [](zanSDK::Simulation& o, TimeStamp v) { o.setTimeStamp(v); },
                       [](zanSDK::Simulation& o) { return o.getTimeStamp(); });
             for (Real bad : {0.0, -1.0, Infinity}) EXPECT_FALSE(sim->setTimeStep(bad)) << bad;
             EXPECT_EQ(sim->getTimeStep(), 0.01);
         }},
        {"SpacePairs",
         [] {
             ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
             zanCollide::Space* space = sim->getSpace();
             space->setEnablePair(Name("a"), Name("b"), false);
             space->setEnablePair(3u, 4u, false);
             EXPECT_FALSE(space->getEnablePair(Name("b"), Name("a")));
             EXPECT_FALSE(space->getEnablePair(4u, 3u));
             space->setEnablePair(Name("a"), Name("b"), true);
             EXPECT_TRUE(space->getEnablePair(Name("a"), Name("b")));
         }},
        {"ConstraintRows",
         [] {
             ref_ptr<RigidBody> b = new RigidBody();
             ref_ptr<Hinge> h = new Hinge(b.get(), nullptr, nullptr, nullptr);
             roundTrip(*h, Name("elbow"), [](Constraint& o, const Name& v) { o.setName(v); },
                       [](Constraint& o) { return o.getName(); });
             roundTrip(*h, false, [](Constraint& o, bool v) { o.setEnable(v); }, [](Constraint& o) { return o.getEnable(); });
             roundTrip(*h, Constraint::DIRECT_AND_ITERATIVE, [](Constraint& o, Constraint::SolveType v) { o.setSolveType(v); },
                       [](Constraint& o) { return o.getSolveType(); });
             h->setCompliance(1e-6);
             h->setCompliance(2e-6, 4);
             h->setDamping(0.1, 3);
             h->setForceRange(RangeReal(-1, 2), 1);
             EXPECT_EQ(h->getCompliance(0), 1e-6);
             EXPECT_EQ(h->getCompliance(4), 2e-6);
             EXPECT_EQ(h->getDamping(3), 0.1);
             EXPECT_EQ(h->getForceRange(1), RangeReal(-1, 2));
             EXPECT_EQ(h->getElementaryConstraint(1)->getCompliance(1), 2e-6);
         }},
        {"ElementaryConstraintRows",
         [] {
             ElementaryConstraintRef e = new ElementaryConstraint("e", 2);
             e->setName("renamed");
             EXPECT_EQ(e->getName(), Name("renamed"));
             e->setEnable(false);
             EXPECT_FALSE(e->getEnable());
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
             EXPECT_EQ(e->getForceRange(0), RangeReal());
         }},
        {"Controllers",
         [] {
             ref_ptr<RigidBody> b = new RigidBody();
             ref_ptr<CylindricalJoint> c = new CylindricalJoint(b.get(), nullptr, nullptr, nullptr);
             TargetSpeedController* motor = c->getMotor1D(Constraint2DOF::SECOND);
             motor->setSpeed(2.5);
             motor->setLockedAtZeroSpeed(true);
             EXPECT_EQ(motor->getSpeed(), 2.5);
             EXPECT_TRUE(motor->getLockedAtZeroSpeed());
             c->getRange1D(Constraint2DOF::FIRST)->setRange(RangeReal(-1, 3));
             EXPECT_EQ(c->getRange1D(Constraint2DOF::FIRST)->getRange(), RangeReal(-1, 3));
             c->getLock1D(Constraint2DOF::FIRST)->setPosition(0.75);
             EXPECT_EQ(c->getLock1D(Constraint2DOF::FIRST)->getPosition(), 0.75);
             FrictionController* friction = c->getFrictionController(Constraint2DOF::SECOND);
             friction->setFrictionCoefficient(0.3);
             friction->setMinimumStaticFrictionForceRange(RangeReal(-4, 10));
             EXPECT_EQ(friction->getFrictionCoefficient(), 0.3);
             EXPECT_EQ(friction->getMinimumStaticFrictionForceRange(), RangeReal(-4, 10));
         }},
        {"SlackJoints",
         [] {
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
         }},
        {"ObserverFrameAndAssembly",
         [] {
             ref_ptr<ObserverFrame> o = new ObserverFrame(Name("tip"), nullptr, placement);
             EXPECT_EQ(o->getName(), Name("tip"));
             EXPECT_EQ(o->getLocalTransform(), placement);
             ref_ptr<zanSDK::Assembly> a = new zanSDK::Assembly("robot");
             roundTrip(*a, Name("arm"), [](zanSDK::Assembly& x, const Name& v) { x.setName(v); },
                       [](zanSDK::Assembly& x) { return x.getName(); });
             ref_ptr<zanSDK::StepEventListener> l = new zanSDK::StepEventListener(1);
             roundTrip(*l, 6, [](zanSDK::EventListener& x, int v) { x.setMask(v); },
                       [](zanSDK::EventListener& x) { return x.getMask(); });
         }},
        {"MaterialManager",
         [] {
             ref_ptr<zanSDK::MaterialManager> manager = new zanSDK::MaterialManager();
             MaterialRef a = new Material("a");
             MaterialRef b = new Material("b");
             EXPECT_TRUE(manager->add(a.get()));
             EXPECT_FALSE(manager->add(a.get()));
             EXPECT_EQ(manager->getMaterial("a"), a.get());
             EXPECT_EQ(manager->getContactMaterial(a.get(), b.get()), nullptr);
             ContactMaterial* created = manager->getOrCreateContactMaterial(a.get(), b.get());
             EXPECT_EQ(manager->getContactMaterial(b.get(), a.get()), created);
             EXPECT_EQ(manager->getOrCreateContactMaterial(b.get(), a.get()), created);
             ContactMaterialRef replacement = new ContactMaterial(b.get(), a.get());
             EXPECT_TRUE(manager->add(replacement.get()));
             EXPECT_EQ(manager->getContactMaterialVector().size(), 1u);
             EXPECT_EQ(manager->getEffectiveContactMaterial(a.get(), b.get()), replacement.get());
             EXPECT_EQ(manager->getEffectiveContactMaterial(a.get(), a.get()), manager->getDefaultContactMaterial());
         }},
        {"MeshesAndRenderData",
         [] {
             zan::ref_ptr<zanCollide::RenderData> data = new zanCollide::RenderData();
             data->setVertexArray({Vec3(1, 2, 3)});
             data->setNormalArray({Vec3(0, 0, 1)});
             data->setIndexArray({0, 0, 0});
             EXPECT_EQ(data->getVertexArray(), Vec3Vector{Vec3(1, 2, 3)});
             EXPECT_EQ(data->getNormalArray(), Vec3Vector{Vec3(0, 0, 1)});
             EXPECT_EQ(data->getIndexArray(), (UInt32Vector{0, 0, 0}));
             zan::ref_ptr<zanCollide::Trimesh> mesh =
                 new zanCollide::Trimesh({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 2}, "tri.obj", 64);
             EXPECT_EQ(mesh->getIndices(), (UInt32Vector{0, 1, 2}));
             EXPECT_EQ(mesh->getSourceName(), "tri.obj");
             EXPECT_EQ(mesh->getOptions(), 64u);
             EXPECT_EQ(mesh->getType(), zanCollide::Shape::TRIMESH);
         }},
        {"MergedBodyEdges",
         [] {
             ref_ptr<RigidBody> a = new RigidBody("a");
             ref_ptr<RigidBody> b = new RigidBody("b");
             ref_ptr<MergedBody> merged = new MergedBody();
             ref_ptr<MergedBody::EmptyEdgeInteraction> edge = new MergedBody::EmptyEdgeInteraction(a.get(), b.get());
             EXPECT_TRUE(merged->add(edge.get()));
             EXPECT_FALSE(merged->add(edge.get()));
             EXPECT_EQ(edge->getRigidBody1(), a.get());
             EXPECT_EQ(edge->getRigidBody2(), b.get());
             EXPECT_EQ(merged->getEdgeInteractions().size(), 1u);
             EXPECT_TRUE(merged->remove(edge.get()));
             EXPECT_TRUE(merged->getEdgeInteractions().empty());
         }},
    };
}

class SetterGetter : public testing::TestWithParam<RoundTrip> {};

TEST_P(SetterGetter, ReadsBackWhatWasSet) {
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(EveryCoreClass, SetterGetter, testing::ValuesIn(cases()), zanTest::roundTripName);

} // namespace
