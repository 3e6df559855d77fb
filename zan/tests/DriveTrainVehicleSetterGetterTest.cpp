// Every setter of the power line, drive train, tracks, terrain, suction
// grippers and the mesh deformer stores its value and its getter returns
// exactly that value; values that cannot act are refused and leave the
// previous one.

#include "RoundTrip.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"
#include "zan/RigidBody.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Differential.h"
#include "zanDriveTrain/HolonomicGear.h"
#include "zanDriveTrain/Shaft.h"
#include "zanDriveTrain/TorqueConverter.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanModel/SuctionGripper.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalActuator.h"
#include "zanPowerLine/TranslationalActuator.h"
#include "zanPowerLine/TranslationalUnit.h"
#include "zanTerrain/Terrain.h"
#include "zanUtil/TrimeshDeformer.h"
#include "zanVehicle/Track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zanPowerLine;
using namespace zanDriveTrain;
using zan::ref_ptr;
using zan::Real;
using zan::Vec3;
using zanTest::RoundTrip;
using zanTest::roundTrip;

template <typename T>
void realRoundTrip(T& o, Real value, bool (T::*set)(Real), Real (T::*get)() const) {
    EXPECT_TRUE((o.*set)(value));
    EXPECT_EQ((o.*get)(), value);
}

// A refused value leaves what was there.
template <typename T>
void refused(T& o, Real value, bool (T::*set)(Real), Real (T::*get)() const) {
    Real before = (o.*get)();
    EXPECT_FALSE((o.*set)(value));
    EXPECT_EQ((o.*get)(), before);
}

const Real nan = 0.0 / 0.0;

std::vector<RoundTrip> cases() {
    return {
        {"RotationalUnitAndShaft",
         [] {
             ref_ptr<RotationalUnit> u = new Shaft();
             roundTrip(*u, zan::Name("axle"), [](Unit& o, const zan::Name& v) { o.setName(v); },
                       [](Unit& o) { return o.getName(); });
             EXPECT_EQ(u->getInertia(), Unit::DEFAULT_INERTIA);
             realRoundTrip<Unit>(*u, 0.25, &Unit::setInertia, &Unit::getInertia);
             for (Real bad : {0.0, -1.0, nan, zan::Infinity}) refused<Unit>(*u, bad, &Unit::setInertia, &Unit::getInertia);
             roundTrip(*u, 1.5, [](RotationalUnit& o, Real v) { o.setAngle(v); },
                       [](RotationalUnit& o) { return o.getAngle(); });
             roundTrip(*u, -2.5, [](RotationalUnit& o, Real v) { o.setAngularVelocity(v); },
                       [](RotationalUnit& o) { return o.getAngularVelocity(); });
             EXPECT_EQ(u->getCoordinate(), 1.5);
             EXPECT_EQ(u->getRate(), -2.5);
             u->addLoad(2);
             u->getRotationalDimension()->addLoad(3);
             EXPECT_EQ(u->getLoad(), 5);
             EXPECT_EQ(u->getRotationalDimension()->getLoad(), 5);
             EXPECT_EQ(u->getRotationalDimension()->getUnit(), u.get());
         }},
        {"TranslationalUnit",
         [] {
             ref_ptr<TranslationalUnit> u = new TranslationalUnit();
             realRoundTrip<TranslationalUnit>(*u, 3.0, &TranslationalUnit::setMass, &TranslationalUnit::getMass);
             EXPECT_EQ(u->getInertia(), 3.0);
             refused<TranslationalUnit>(*u, -3.0, &TranslationalUnit::setMass, &TranslationalUnit::getMass);
             roundTrip(*u, 0.5, [](TranslationalUnit& o, Real v) { o.setPosition(v); },
                       [](TranslationalUnit& o) { return o.getPosition(); });
             roundTrip(*u, 4.0, [](TranslationalUnit& o, Real v) { o.setVelocity(v); },
                       [](TranslationalUnit& o) { return o.getVelocity(); });
             u->addLoad(7);
             EXPECT_EQ(u->getLoad(), 7);
         }},
        {"PowerLine",
         [] {
             ref_ptr<PowerLine> line = new PowerLine();
             line->setName("KorvoPowerLine");
             EXPECT_EQ(line->getName(), zan::Name("KorvoPowerLine"));
             ref_ptr<Unit> a = new RotationalUnit();
             a->setName("a");
             ref_ptr<Gear> gear = new Gear(2);
             gear->setName("g");
             EXPECT_TRUE(line->add(a.get()));
             EXPECT_FALSE(line->add(a.get()));
             EXPECT_TRUE(line->add(static_cast<SubGraph*>(gear.get())));
             EXPECT_FALSE(line->add(static_cast<SubGraph*>(nullptr)));
             EXPECT_EQ(line->getUnit("a"), a.get());
             EXPECT_EQ(line->getUnit("g"), nullptr);
             EXPECT_EQ(line->getConnector("g"), gear.get());
             EXPECT_EQ(line->getConnectors().size(), 1u);
             EXPECT_TRUE(line->remove(static_cast<SubGraph*>(a.get())));
             EXPECT_TRUE(line->getUnits().empty());
         }},
        {"ConnectorSidesAndConstraint",
         [] {
             ref_ptr<Connector> c = new Connector();
             ref_ptr<Unit> a = new RotationalUnit();
             ref_ptr<Unit> b = new RotationalUnit();
             ref_ptr<Unit> d = new RotationalUnit();
             EXPECT_TRUE(c->connect(INPUT, OUTPUT, a.get()));
             EXPECT_TRUE(c->connect(OUTPUT, INPUT, b.get()));
             EXPECT_FALSE(c->connect(OUTPUT, INPUT, b.get()));
             EXPECT_FALSE(c->connect(2, INPUT, d.get()));
             EXPECT_FALSE(c->connect(INPUT, -1, d.get()));
             EXPECT_FALSE(c->connect(INPUT, OUTPUT, nullptr));
             EXPECT_EQ(c->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
             EXPECT_EQ(c->getUnits(OUTPUT), zan::Vector<Unit*>{b.get()});
             EXPECT_EQ(c->getUnitSide(a.get()), OUTPUT);
             EXPECT_EQ(c->getUnitSide(d.get()), -1);
             EXPECT_EQ(a->getConnectors().size(), 1u);
             c->getConstraint()->setEnable(false);
             EXPECT_FALSE(c->getConstraint()->getEnable());
             c->getConstraint()->setForceRange(zan::RangeReal(-4, 5));
             EXPECT_EQ(c->getConstraint()->getForceRange(), zan::RangeReal(-4, 5));
         }},
        {"GearWiringFromEitherEnd",
         [] {
             // Units joined in turn take the input side, then the output.
             ref_ptr<Gear> g = new HolonomicGear();
             ref_ptr<Unit> a = new RotationalUnit();
             ref_ptr<Unit> b = new RotationalUnit();
             ref_ptr<Unit> c = new RotationalUnit();
             EXPECT_TRUE(a->connect(g.get()));
             EXPECT_TRUE(b->connect(g.get()));
             EXPECT_TRUE(g->connect(a.get()));
             EXPECT_TRUE(g->connect(b.get()));
             EXPECT_FALSE(g->connect(c.get()));
             EXPECT_EQ(g->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
             EXPECT_EQ(g->getUnits(OUTPUT), zan::Vector<Unit*>{b.get()});
             EXPECT_FALSE(a->connect(static_cast<Connector*>(nullptr)));
             EXPECT_TRUE(a->connect(c.get()));
             EXPECT_FALSE(a->connect(a.get()));
             EXPECT_EQ(c->getConnectors().front()->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
         }},
        {"Gears",
         [] {
             ref_ptr<HolonomicGear> g = new HolonomicGear(3);
             EXPECT_EQ(g->getGearRatio(), 3);
             realRoundTrip<Gear>(*g, -0.5, &Gear::setGearRatio, &Gear::getGearRatio);
             refused<Gear>(*g, zan::Infinity, &Gear::setGearRatio, &Gear::getGearRatio);
             roundTrip(*g, 0.001, [](SlipGear& o, Real v) { o.setViscousCompliance(v); },
                       [](SlipGear& o) { return o.getViscousCompliance(); });
             roundTrip(*g, 0.0005, [](HolonomicGear& o, Real v) { o.setViscousDamping(v); },
                       [](HolonomicGear& o) { return o.getViscousDamping(); });
             EXPECT_EQ(g->getCapacity(INPUT), 1u);
         }},
        {"Differential",
         [] {
             ref_ptr<Differential> d = new Differential();
             EXPECT_FALSE(d->getLock());
             EXPECT_EQ(d->getLimitedSlipTorque(), zan::Infinity);
             realRoundTrip<Differential>(*d, 3.5, &Differential::setGearRatio, &Differential::getGearRatio);
             roundTrip(*d, true, [](Differential& o, bool v) { o.setLock(v); },
                       [](Differential& o) { return o.getLock(); });
             realRoundTrip<Differential>(*d, 50, &Differential::setLimitedSlipTorque,
                                         &Differential::getLimitedSlipTorque);
             refused<Differential>(*d, -1, &Differential::setLimitedSlipTorque, &Differential::getLimitedSlipTorque);
             EXPECT_EQ(d->getCapacity(OUTPUT), 2u);
         }},
        {"TorqueConverterTables",
         [] {
             ref_ptr<TorqueConverter> t = new TorqueConverter();
             EXPECT_TRUE(t->insertEfficiencyLookupValue(0.9, 1.0));
             EXPECT_TRUE(t->insertEfficiencyLookupValue(0.0, 2.2));
             EXPECT_FALSE(t->insertEfficiencyLookupValue(nan, 1.0));
             EXPECT_TRUE(t->insertGeometryFactorLookupValue(0.5, 0.01));
             EXPECT_EQ(t->getEfficiencyTable(), (TorqueConverter::Table{{0.9, 1.0}, {0.0, 2.2}}));
             EXPECT_EQ(t->getGeometryFactorTable(), (TorqueConverter::Table{{0.5, 0.01}}));
             t->clearEfficiencyTable();
             t->clearGeometryFactorTable();
             EXPECT_TRUE(t->getEfficiencyTable().empty());
             EXPECT_TRUE(t->getGeometryFactorTable().empty());
         }},
        {"CombustionEngine",
         [] {
             CombustionEngineParameters p{2, 100, 2000, 30000, 5000, 800, 0.3};
             ref_ptr<CombustionEngine> e = new CombustionEngine(p);
             EXPECT_EQ(e->getParameters(), p);
             EXPECT_EQ(e->getInertia(), 0.3);
             p.maxTorque = 120;
             e->setParameters(p);
             EXPECT_EQ(e->getParameters(), p);
             roundTrip(*e, false, [](CombustionEngine& o, bool v) { o.setEnable(v); },
                       [](CombustionEngine& o) { return o.getEnable(); });
             realRoundTrip<CombustionEngine>(*e, 0.7, &CombustionEngine::setThrottle, &CombustionEngine::getThrottle);
             for (Real bad : {-0.1, 1.1, nan})
                 refused<CombustionEngine>(*e, bad, &CombustionEngine::setThrottle, &CombustionEngine::getThrottle);
         }},
        {"VelocityConstraint",
         [] {
             ref_ptr<RotationalUnit> u = new RotationalUnit();
             ref_ptr<VelocityConstraint> c = new VelocityConstraint(u.get());
             EXPECT_EQ(c->getUnit(), u.get());
             roundTrip(*c, 2.5, [](VelocityConstraint& o, Real v) { o.setTargetVelocity(v); },
                       [](VelocityConstraint& o) { return o.getTargetVelocity(); });
             c->setForceRange(zan::RangeReal(-10, 10));
             EXPECT_EQ(c->getForceRange(0), zan::RangeReal(-10, 10));
             c->setName("motor");
             EXPECT_EQ(c->getName(), zan::Name("motor"));
             c->setCompliance(1e-4);
             EXPECT_EQ(c->getCompliance(0), 1e-4);
             EXPECT_EQ(c->getNumRows(), 1u);
         }},
        {"Actuators",
         [] {
             ref_ptr<zan::RigidBody> body = new zan::RigidBody();
             ref_ptr<zan::Hinge> hinge = new zan::Hinge(body.get(), nullptr);
             ref_ptr<zan::Prismatic> slider = new zan::Prismatic(body.get(), nullptr);
             ref_ptr<RotationalActuator> r = new RotationalActuator(hinge.get());
             ref_ptr<TranslationalActuator> t = new TranslationalActuator(slider.get());
             EXPECT_EQ(r->getConstraint(), hinge.get());
             EXPECT_EQ(t->getConstraint(), slider.get());
             EXPECT_TRUE(r->getInputShaft()->setInertia(1e-4));
             EXPECT_EQ(r->getInertia(), 1e-4);
             EXPECT_TRUE(t->getInputRod()->setMass(0.5));
             EXPECT_EQ(t->getMass(), 0.5);
             EXPECT_NE(r->getJointCoupling(), nullptr);
             EXPECT_EQ(r->getJointLoad(), 0);
         }},
        {"TrackAndWheels",
         [] {
             ref_ptr<zanVehicle::Track> track = new zanVehicle::Track(12, 0.4, 0.05, 0.01);
             EXPECT_EQ(track->getNumberOfNodes(), 12u);
             EXPECT_EQ(track->getWidth(), 0.4);
             EXPECT_EQ(track->getThickness(), 0.05);
             EXPECT_EQ(track->getInitialTensionDistance(), 0.01);
             ref_ptr<zan::RigidBody> body = new zan::RigidBody();
             zan::AffineMatrix4x4 frame(zan::Quat(Vec3::Y_AXIS(), Vec3::X_AXIS()), Vec3());
             ref_ptr<zanVehicle::TrackWheel> w = new zanVehicle::TrackWheel(zanVehicle::TrackWheel::IDLER, 0.3,
                                                                            body.get(), frame);
             EXPECT_EQ(w->getModel(), zanVehicle::TrackWheel::IDLER);
             EXPECT_EQ(w->getRadius(), 0.3);
             EXPECT_EQ(w->getRigidBody(), body.get());
             EXPECT_EQ(w->getLocalTransform(), frame);
             EXPECT_TRUE(track->add(w));
             EXPECT_EQ(track->getWheels().size(), 1u);
             ref_ptr<zan::Material> m = new zan::Material("rubber");
             track->setMaterial(m.get());
             EXPECT_EQ(track->getMaterial(), m.get());
             ref_ptr<zanVehicle::TrackNode> node = new zanVehicle::TrackNode(3, body.get(), 0.2, Vec3(1, 2, 3));
             EXPECT_EQ(node->getIndex(), 3u);
             EXPECT_EQ(node->getLength(), 0.2);
             EXPECT_EQ(node->getHalfExtents(), Vec3(1, 2, 3));
             EXPECT_EQ(node->getRigidBody(), body.get());
         }},
        {"TrackProperties",
         [] {
             ref_ptr<zanVehicle::TrackProperties> p = new zanVehicle::TrackProperties();
             using P = zanVehicle::TrackProperties;
             roundTrip(*p, 0.01, [](P& o, Real v) { o.setTransformNodesToWheelsOverlap(v); },
                       [](P& o) { return o.getTransformNodesToWheelsOverlap(); });
             roundTrip(*p, true, [](P& o, bool v) { o.setEnableOnInitializeMergeNodesToWheels(v); },
                       [](P& o) { return o.getEnableOnInitializeMergeNodesToWheels(); });
             roundTrip(*p, true, [](P& o, bool v) { o.setEnableOnInitializeTransformNodesToWheels(v); },
                       [](P& o) { return o.getEnableOnInitializeTransformNodesToWheels(); });
             roundTrip(*p, true, [](P& o, bool v) { o.setEnableHingeRange(v); },
                       [](P& o) { return o.getEnableHingeRange(); });
             roundTrip(*p, zan::RangeReal(-zan::Infinity, 0.1),
                       [](P& o, const zan::RangeReal& v) { o.setHingeRangeRange(v.lower(), v.upper()); },
                       [](P& o) { return o.getHingeRangeRange(); });
             roundTrip(*p, 1e-7, [](P& o, Real v) { o.setHingeCompliance(v); },
                       [](P& o) { return o.getHingeCompliance(); });
             roundTrip(*p, 0.2, [](P& o, Real v) { o.setHingeDamping(v); }, [](P& o) { return o.getHingeDamping(); });
             roundTrip(*p, 0.3, [](P& o, Real v) { o.setStabilizingHingeFrictionParameter(v); },
                       [](P& o) { return o.getStabilizingHingeFrictionParameter(); });
             roundTrip(*p, 40.0, [](P& o, Real v) { o.setMinStabilizingHingeNormalForce(v); },
                       [](P& o) { return o.getMinStabilizingHingeNormalForce(); });
             roundTrip(*p, 0.5, [](P& o, Real v) { o.setNodesToWheelsMergeThreshold(v); },
                       [](P& o) { return o.getNodesToWheelsMergeThreshold(); });
             roundTrip(*p, 0.6, [](P& o, Real v) { o.setNodesToWheelsSplitThreshold(v); },
                       [](P& o) { return o.getNodesToWheelsSplitThreshold(); });
             roundTrip(*p, std::uint64_t(-3), [](P& o, std::uint64_t v) { o.setNumNodesIncludedInAverageDirection(v); },
                       [](P& o) { return o.getNumNodesIncludedInAverageDirection(); });
         }},
        {"TrackInternalMergeProperties",
         [] {
             ref_ptr<zanVehicle::TrackInternalMergeProperties> p = new zanVehicle::TrackInternalMergeProperties();
             using P = zanVehicle::TrackInternalMergeProperties;
             roundTrip(*p, true, [](P& o, bool v) { o.setEnableMerge(v); }, [](P& o) { return o.getEnableMerge(); });
             for (int reduction : {0, 1, 2, 3})
                 roundTrip(*p, reduction, [](P& o, int v) { EXPECT_TRUE(o.setContactReduction(v)); },
                           [](P& o) { return o.getContactReduction(); });
             EXPECT_FALSE(p->setContactReduction(4));
             EXPECT_EQ(p->getContactReduction(), 3);
             roundTrip(*p, true, [](P& o, bool v) { o.setEnableLockToReachMergeCondition(v); },
                       [](P& o) { return o.getEnableLockToReachMergeCondition(); });
             roundTrip(*p, 1e-5, [](P& o, Real v) { o.setLockToReachMergeConditionCompliance(v); },
                       [](P& o) { return o.getLockToReachMergeConditionCompliance(); });
             roundTrip(*p, 0.05, [](P& o, Real v) { o.setLockToReachMergeConditionDamping(v); },
                       [](P& o) { return o.getLockToReachMergeConditionDamping(); });
             roundTrip(*p, std::uint64_t(5), [](P& o, std::uint64_t v) { o.setNumNodesPerMergeSegment(v); },
                       [](P& o) { return o.getNumNodesPerMergeSegment(); });
         }},
        {"TerrainAndShovel",
         [] {
             ref_ptr<zanTerrain::Terrain> t = new zanTerrain::Terrain(20, 10, 0.5, 3);
             t->setName("ground");
             EXPECT_EQ(t->getName(), zan::Name("ground"));
             EXPECT_EQ(t->getCountX(), 20u);
             EXPECT_EQ(t->getCountY(), 10u);
             EXPECT_EQ(t->getElementSize(), 0.5);
             EXPECT_EQ(t->getMaximumDepth(), 3);
             EXPECT_EQ(t->getHeightField()->getCountX(), 21u);
             EXPECT_EQ(t->getHeightField()->getSpacing(), 0.5);
             EXPECT_EQ(t->getHeightField()->getThickness(), 3);
             EXPECT_EQ(t->getGeometry()->getShape(), t->getHeightField());
             EXPECT_TRUE(t->setHeight(20, 10, -0.25));
             EXPECT_EQ(t->getHeight(20, 10), -0.25);
             EXPECT_FALSE(t->setHeight(21, 0, 1));
             EXPECT_FALSE(t->setHeight(0, 0, nan));
             ref_ptr<zan::RigidBody> body = new zan::RigidBody();
             zan::Line top(Vec3(0, 0, 1), Vec3(1, 0, 1));
             zan::Line cut(Vec3(0, 0, 0), Vec3(1, 0, 0));
             ref_ptr<zanTerrain::Shovel> s = new zanTerrain::Shovel(body.get(), top, cut, Vec3(0, 1, 0), nullptr);
             EXPECT_EQ(s->getRigidBody(), body.get());
             EXPECT_EQ(s->getTopEdge(), top);
             EXPECT_EQ(s->getCuttingEdge(), cut);
             EXPECT_EQ(s->getCuttingDirection(), Vec3(0, 1, 0));
             EXPECT_EQ(s->getBase(), nullptr);
             s->setCuttingEdge(top);
             s->setTopEdge(cut);
             s->setCuttingDirection(Vec3(0, 0, -1));
             EXPECT_EQ(s->getCuttingEdge(), top);
             EXPECT_EQ(s->getTopEdge(), cut);
             EXPECT_EQ(s->getCuttingDirection(), Vec3(0, 0, -1));
             EXPECT_TRUE(t->add(s.get()));
             EXPECT_FALSE(t->add(s.get()));
             EXPECT_EQ(t->getShovels().size(), 1u);
         }},
        {"SuctionGripperVacuumAndCups",
         [] {
             ref_ptr<zan::RigidBody> holder = new zan::RigidBody();
             ref_ptr<zanModel::SuctionGripper> g = new zanModel::SuctionGripper(holder.get());
             EXPECT_EQ(g->getRigidBody(), holder.get());
             ASSERT_NE(g->getVacuumSystem(), nullptr);
             EXPECT_FALSE(g->getVacuumSystem()->getEnablePump());
             ref_ptr<zanModel::VacuumSystem> v = new zanModel::VacuumSystem(0.8);
             g->setVacuumSystem(v.get());
             EXPECT_EQ(g->getVacuumSystem(), v.get());
             EXPECT_EQ(v->getVacuumLevel(), 0.8);
             realRoundTrip<zanModel::VacuumSystem>(*v, 0.3, &zanModel::VacuumSystem::setVacuumLevel,
                                                   &zanModel::VacuumSystem::getVacuumLevel);
             refused<zanModel::VacuumSystem>(*v, 1.5, &zanModel::VacuumSystem::setVacuumLevel,
                                             &zanModel::VacuumSystem::getVacuumLevel);
             v->setEnablePump(true);
             EXPECT_TRUE(v->getEnablePump());
             ref_ptr<zanModel::SuctionCup> c =
                 new zanModel::SuctionCup(holder.get(), 0.02, 0.05, 8, Vec3(0, 0, -1), 0.01);
             EXPECT_EQ(c->getRigidBody(), holder.get());
             EXPECT_EQ(c->getLipRadius(), 0.02);
             EXPECT_EQ(c->getRestingHeight(), 0.05);
             EXPECT_EQ(c->getNumLipPoints(), 8u);
             EXPECT_EQ(c->getLipNormal(), Vec3(0, 0, -1));
             EXPECT_EQ(c->getLipReach(), 0.01);
             EXPECT_NEAR(c->getCurrentLeakageArea(), 2 * M_PI * 0.02 * 0.01, 1e-15);
             using C = zanModel::SuctionCup;
             roundTrip(*c, 0.03, [](C& o, Real x) { o.setLipRadius(x); }, [](C& o) { return o.getLipRadius(); });
             roundTrip(*c, 0.04, [](C& o, Real x) { o.setRestingHeight(x); },
                       [](C& o) { return o.getRestingHeight(); });
             roundTrip(*c, 12ul, [](C& o, unsigned long x) { o.setNumLipPoints(x); },
                       [](C& o) { return o.getNumLipPoints(); });
             roundTrip(*c, Vec3(1, 0, 0), [](C& o, const Vec3& x) { o.setLipNormal(x); },
                       [](C& o) { return o.getLipNormal(); });
             roundTrip(*c, 0.02, [](C& o, Real x) { o.setLipReach(x); }, [](C& o) { return o.getLipReach(); });
             EXPECT_TRUE(g->addSuctionCup(c.get()));
             EXPECT_FALSE(g->addSuctionCup(c.get()));
             EXPECT_EQ(g->getSuctionCups().size(), 1u);
             EXPECT_TRUE(g->removeSuctionCup(c.get()));
         }},
        {"TrimeshDeformer",
         [] {
             ref_ptr<zanCollide::Trimesh> mesh = new zanCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
             ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(mesh.get());
             ref_ptr<zanUtil::TrimeshDeformer> d = new zanUtil::TrimeshDeformer(mesh.get(), geometry.get());
             EXPECT_EQ(d->getTrimesh(), mesh.get());
             EXPECT_EQ(d->getGeometry(), geometry.get());
             roundTrip(*d, false, [](zanUtil::TrimeshDeformer& o, bool v) { o.setEnableUpdateCollisionGeometry(v); },
                       [](zanUtil::TrimeshDeformer& o) { return o.getEnableUpdateCollisionGeometry(); });
             ref_ptr<zan::Frame> a = new zan::Frame();
             ref_ptr<zan::Frame> b = new zan::Frame();
             EXPECT_TRUE(d->activateDualFrameInterapolation(a.get(), b.get(), Vec3(0, 0, 1)));
             EXPECT_EQ(d->getFirstFrame(), a.get());
             EXPECT_EQ(d->getSecondFrame(), b.get());
             EXPECT_EQ(d->getAxis(), Vec3(0, 0, 1));
         }},
    };
}

class DriveTrainVehicleSetterGetter : public testing::TestWithParam<RoundTrip> {};

TEST_P(DriveTrainVehicleSetterGetter, ReadsBackWhatWasSet) {
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(EveryClass, DriveTrainVehicleSetterGetter, testing::ValuesIn(cases()),
                         zanTest::roundTripName);

} // namespace
