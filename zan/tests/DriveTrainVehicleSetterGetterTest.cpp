// Every setter of the power line, drive train, tracks, terrain, suction
// grippers and the mesh deformer stores its value and its getter returns
// exactly that value; values that cannot act are refused and leave the
// previous one. One row a property, each on an object of its own; what
// joins objects, or takes several values, follows as tests of its own.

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

#include <cstdint>
#include <vector>

namespace {

using namespace zanPowerLine;
using namespace zanDriveTrain;
using zan::ref_ptr;
using zan::Real;
using zan::Vec3;
using zanModel::SuctionCup;
using zanModel::VacuumSystem;
using zanTest::fresh;
using zanTest::keeps;
using zanTest::links;
using zanTest::refuses;
using zanTest::RoundTrip;
using zanTest::startsWith;
using zanVehicle::Track;

// Serves only as a value that must be turned away, never as an expected one: a NaN is unequal even
// to itself, so no equality check on it could pass.
const Real nan = 0.0 / 0.0;
// Shared by newEngine and by the rows that read the parameters back. The last entry, 0.3, is also
// written out in the row that expects the engine's inertia, so the two must change together.
const CombustionEngineParameters kEngine{2, 100, 2000, 30000, 5000, 800, 0.3};
// The two edges are parallel and 1 apart in z. newShovel is made with this one on top and kCut
// below, and the rows that set an edge give it the other line, so a setter that does nothing
// cannot pass.
const zan::Line kTop(Vec3(0, 0, 1), Vec3(1, 0, 1));
const zan::Line kCut(Vec3(0, 0, 0), Vec3(1, 0, 0));

// The objects the rows are made on.
ref_ptr<RotationalUnit> newShaft() { return new Shaft(); }
// Made with 3 so that the row setting the ratio to -0.5 has a different value to replace.
ref_ptr<HolonomicGear> newGearOfThree() { return new HolonomicGear(3); }
ref_ptr<CombustionEngine> newEngine() { return new CombustionEngine(kEngine); }
ref_ptr<VelocityConstraint> newVelocityConstraint() {
    ref_ptr<RotationalUnit> unit = new RotationalUnit();
    // The result is built before the local reference goes, so the unit is alive while the
    // constraint is made. After the return nothing in this function holds the unit any more.
    return new VelocityConstraint(unit.get());
}
// The four arguments all differ, and tracks() expects each from its own getter, so two that were
// swapped would show. In order they are the node count, width, thickness and initial tension
// distance.
ref_ptr<Track> newTrack() { return new Track(12, 0.4, 0.05, 0.01); }
// The counts differ along x and y so that an exchange of the two axes is noticed. 20 by 10
// elements of size 0.5 cover 10 by 5.
ref_ptr<zanTerrain::Terrain> newTerrain() { return new zanTerrain::Terrain(20, 10, 0.5, 3); }
ref_ptr<zanTerrain::Shovel> newShovel() {
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    // The last argument is the base, left null here; the row ShovelIsMadeWithoutBase relies on it.
    return new zanTerrain::Shovel(body.get(), kTop, kCut, Vec3(0, 1, 0), nullptr);
}
ref_ptr<VacuumSystem> newVacuum() { return new VacuumSystem(0.8); }
ref_ptr<SuctionCup> newCup() {
    ref_ptr<zan::RigidBody> holder = new zan::RigidBody();
    // In order after the body: lip radius, resting height, number of lip points, lip normal and
    // lip reach. The startsWith rows repeat these numbers, so a change here has to be made there
    // too.
    return new SuctionCup(holder.get(), 0.02, 0.05, 8, Vec3(0, 0, -1), 0.01);
}
ref_ptr<zanModel::SuctionGripper> newGripper() {
    ref_ptr<zan::RigidBody> holder = new zan::RigidBody();
    return new zanModel::SuctionGripper(holder.get());
}
ref_ptr<zanUtil::TrimeshDeformer> newDeformer() {
    ref_ptr<zanCollide::Trimesh> mesh = new zanCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The geometry is built on the very mesh that the deformer receives next to it, so both
    // arguments speak of one single triangle.
    ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(mesh.get());
    return new zanUtil::TrimeshDeformer(mesh.get(), geometry.get());
}
ref_ptr<zan::Material> newRubber() { return new zan::Material("rubber"); }

// Getters that take an argument, and the parts a whole is made with.
std::size_t inputCapacity(Connector& c) { return c.getCapacity(INPUT); }
std::size_t outputCapacity(Connector& c) { return c.getCapacity(OUTPUT); }
// Row 0 is the only one the velocity constraint has, as the row VelocityConstraintHasOneRow
// checks, so reading this index covers the whole constraint.
zan::RangeReal firstForceRange(zan::Constraint& c) { return c.getForceRange(0); }
Real firstCompliance(zan::Constraint& c) { return c.getCompliance(0); }
// This and the two readers below go through the height field rather than the terrain, to check
// that the terrain's constructor arguments reached the shape it is made of.
std::size_t fieldCountX(zanTerrain::Terrain& t) { return t.getHeightField()->getCountX(); }
Real fieldSpacing(zanTerrain::Terrain& t) { return t.getHeightField()->getSpacing(); }
Real fieldThickness(zanTerrain::Terrain& t) { return t.getHeightField()->getThickness(); }

// A row is a name, a maker, a setter, a getter and its values. For refuses the first value is the
// good one that has to remain and the second the one turned away; startsWith has no setter and
// reads a new object.
std::vector<RoundTrip> unitsAndGears() {
    // Some rows write through one name and read through another: setAngle with getCoordinate,
    // setAngularVelocity with getRate, setMass with getInertia. They tie the two names to one
    // quantity, so giving either a store of its own breaks them. Inertia must be positive and
    // finite, while a gear ratio may be negative (-0.5) but not endless.
    return {
        keeps("UnitKeepsName", newShaft, SET_GET(Unit, Name), zan::Name("axle")),
        startsWith("UnitStartsWithTheDefaultInertia", newShaft, &Unit::getInertia, Unit::DEFAULT_INERTIA),
        keeps("UnitKeepsInertia", newShaft, SET_GET(Unit, Inertia), Real(0.25)),
        refuses("UnitRefusesAnInertiaOfZero", newShaft, SET_GET(Unit, Inertia), Real(0.25), Real(0)),
        refuses("UnitRefusesANegativeInertia", newShaft, SET_GET(Unit, Inertia), Real(0.25), Real(-1)),
        refuses("UnitRefusesAnInertiaThatIsNoNumber", newShaft, SET_GET(Unit, Inertia), Real(0.25), nan),
        refuses("UnitRefusesAnEndlessInertia", newShaft, SET_GET(Unit, Inertia), Real(0.25), zan::Infinity),
        keeps("RotationalUnitKeepsAngle", newShaft, SET_GET(RotationalUnit, Angle), Real(1.5)),
        keeps("RotationalUnitsAngleIsItsCoordinate", newShaft, &RotationalUnit::setAngle, &Unit::getCoordinate,
              Real(1.5)),
        keeps("RotationalUnitKeepsAngularVelocity", newShaft, SET_GET(RotationalUnit, AngularVelocity), Real(-2.5)),
        keeps("RotationalUnitsAngularVelocityIsItsRate", newShaft, &RotationalUnit::setAngularVelocity, &Unit::getRate,
              Real(-2.5)),
        keeps("TranslationalUnitKeepsMass", fresh<TranslationalUnit>, SET_GET(TranslationalUnit, Mass), Real(3)),
        keeps("TranslationalUnitsMassIsItsInertia", fresh<TranslationalUnit>, &TranslationalUnit::setMass,
              &Unit::getInertia, Real(3)),
        refuses("TranslationalUnitRefusesANegativeMass", fresh<TranslationalUnit>, SET_GET(TranslationalUnit, Mass),
                Real(3), Real(-3)),
        keeps("TranslationalUnitKeepsPosition", fresh<TranslationalUnit>, SET_GET(TranslationalUnit, Position),
              Real(0.5)),
        keeps("TranslationalUnitKeepsVelocity", fresh<TranslationalUnit>, SET_GET(TranslationalUnit, Velocity),
              Real(4)),
        keeps("TranslationalUnitTakesALoad", fresh<TranslationalUnit>, &TranslationalUnit::addLoad,
              &TranslationalUnit::getLoad, Real(7)),
        startsWith("GearIsMadeWithItsRatio", newGearOfThree, &Gear::getGearRatio, Real(3)),
        keeps("GearKeepsRatio", newGearOfThree, SET_GET(Gear, GearRatio), Real(-0.5)),
        refuses("GearRefusesAnEndlessRatio", newGearOfThree, SET_GET(Gear, GearRatio), Real(-0.5), zan::Infinity),
        keeps("SlipGearKeepsViscousCompliance", newGearOfThree, SET_GET(SlipGear, ViscousCompliance), Real(0.001)),
        keeps("HolonomicGearKeepsViscousDamping", newGearOfThree, SET_GET(HolonomicGear, ViscousDamping), Real(0.0005)),
        startsWith("GearTakesOneInput", newGearOfThree, inputCapacity, std::size_t(1)),
        startsWith("DifferentialStartsUnlocked", fresh<Differential>, &Differential::getLock, false),
        startsWith("DifferentialStartsWithoutSlipLimit", fresh<Differential>, &Differential::getLimitedSlipTorque,
                   zan::Infinity),
        keeps("DifferentialKeepsRatio", fresh<Differential>, SET_GET(Differential, GearRatio), Real(3.5)),
        keeps("DifferentialKeepsLock", fresh<Differential>, SET_GET(Differential, Lock), true),
        keeps("DifferentialKeepsSlipLimit", fresh<Differential>, SET_GET(Differential, LimitedSlipTorque), Real(50)),
        refuses("DifferentialRefusesANegativeSlipLimit", fresh<Differential>, SET_GET(Differential, LimitedSlipTorque),
                Real(50), Real(-1)),
        startsWith("DifferentialGivesTwoOutputs", fresh<Differential>, outputCapacity, std::size_t(2)),
    };
}

// The throttle runs from 0 to 1: 0.7 is kept, -0.1 and 1.1 are refused. NaN has a row of its own
// because a test such as v < 0 || v > 1 is false for it and would let it through.
std::vector<RoundTrip> enginesAndConstraints() {
    // The lambdas set the force range and the compliance without naming a row, and the free
    // functions read them back from row 0. The range from -10 to 10 allows force either way.
    return {
        startsWith("CombustionEngineIsMadeWithItsParameters", newEngine, &CombustionEngine::getParameters, kEngine),
        startsWith("CombustionEngineTakesItsInertiaFromItsParameters", newEngine, &CombustionEngine::getInertia,
                   Real(0.3)),
        keeps("CombustionEngineKeepsEnable", newEngine, SET_GET(CombustionEngine, Enable), false),
        keeps("CombustionEngineKeepsThrottle", newEngine, SET_GET(CombustionEngine, Throttle), Real(0.7)),
        refuses("CombustionEngineRefusesANegativeThrottle", newEngine, SET_GET(CombustionEngine, Throttle), Real(0.7),
                Real(-0.1)),
        refuses("CombustionEngineRefusesAThrottleAboveFull", newEngine, SET_GET(CombustionEngine, Throttle), Real(0.7),
                Real(1.1)),
        refuses("CombustionEngineRefusesAThrottleThatIsNoNumber", newEngine, SET_GET(CombustionEngine, Throttle),
                Real(0.7), nan),
        keeps("VelocityConstraintKeepsTargetVelocity", newVelocityConstraint,
              SET_GET(VelocityConstraint, TargetVelocity), Real(2.5)),
        keeps("VelocityConstraintKeepsForceRange", newVelocityConstraint,
              [](VelocityConstraint& o, const zan::RangeReal& v) { o.setForceRange(v); }, firstForceRange,
              zan::RangeReal(-10, 10)),
        keeps("VelocityConstraintKeepsName", newVelocityConstraint, SET_GET(zan::Constraint, Name), zan::Name("motor")),
        keeps("VelocityConstraintKeepsCompliance", newVelocityConstraint,
              [](VelocityConstraint& o, Real v) { o.setCompliance(v); }, firstCompliance, Real(1e-4)),
        startsWith("VelocityConstraintHasOneRow", newVelocityConstraint, &VelocityConstraint::getNumRows,
                   std::size_t(1)),
    };
}

std::vector<RoundTrip> tracks() {
    // The first four values can only come from the constructor arguments in newTrack. The material
    // is an object, so its row hands over a maker, newRubber, where the others hand over a number.
    return {
        startsWith("TrackIsMadeWithItsNodes", newTrack, &Track::getNumberOfNodes, std::size_t(12)),
        startsWith("TrackIsMadeWithItsWidth", newTrack, &Track::getWidth, Real(0.4)),
        startsWith("TrackIsMadeWithItsThickness", newTrack, &Track::getThickness, Real(0.05)),
        startsWith("TrackIsMadeWithItsTensionDistance", newTrack, &Track::getInitialTensionDistance, Real(0.01)),
        links("TrackKeepsMaterial", newTrack, SET_GET(Track, Material), newRubber),
    };
}

// The properties of tracks, and of the merging of their nodes.
std::vector<RoundTrip> trackProperties() {
    using P = zanVehicle::TrackProperties;
    // The hinge range goes in as two numbers and comes out as one range, hence the lambda; its
    // lower end may be minus infinity. std::uint64_t(-3) wraps to 18446744073709551613, so a count
    // narrowed to 32 bits on the way would come back as 4294967293 and fail.
    return {
        keeps("KeepsNodesToWheelsOverlap", fresh<P>, SET_GET(P, TransformNodesToWheelsOverlap), Real(0.01)),
        keeps("KeepsMergeNodesToWheelsOnInitialize", fresh<P>, SET_GET(P, EnableOnInitializeMergeNodesToWheels), true),
        keeps("KeepsTransformNodesToWheelsOnInitialize", fresh<P>, SET_GET(P, EnableOnInitializeTransformNodesToWheels),
              true),
        keeps("KeepsHingeRangeOn", fresh<P>, SET_GET(P, EnableHingeRange), true),
        keeps("KeepsHingeRange", fresh<P>,
              [](P& o, const zan::RangeReal& v) { o.setHingeRangeRange(v.lower(), v.upper()); }, &P::getHingeRangeRange,
              zan::RangeReal(-zan::Infinity, 0.1)),
        keeps("KeepsHingeCompliance", fresh<P>, SET_GET(P, HingeCompliance), Real(1e-7)),
        keeps("KeepsHingeDamping", fresh<P>, SET_GET(P, HingeDamping), Real(0.2)),
        keeps("KeepsStabilizingHingeFriction", fresh<P>, SET_GET(P, StabilizingHingeFrictionParameter), Real(0.3)),
        keeps("KeepsMinStabilizingHingeNormalForce", fresh<P>, SET_GET(P, MinStabilizingHingeNormalForce), Real(40)),
        keeps("KeepsMergeThreshold", fresh<P>, SET_GET(P, NodesToWheelsMergeThreshold), Real(0.5)),
        keeps("KeepsSplitThreshold", fresh<P>, SET_GET(P, NodesToWheelsSplitThreshold), Real(0.6)),
        keeps("KeepsNodesInAverageDirection", fresh<P>, SET_GET(P, NumNodesIncludedInAverageDirection),
              std::uint64_t(-3)),
    };
}

std::vector<RoundTrip> trackMergeProperties() {
    using M = zanVehicle::TrackInternalMergeProperties;
    // Contact reduction is passed as a plain int, and 0 to 3 are all tried. The refused value is
    // 4, the first past the end, with 3 set before it and expected to stay; a further level would
    // need this row moved up.
    return {
        keeps("KeepsMergeOn", fresh<M>, SET_GET(M, EnableMerge), true),
        keeps("KeepsContactReductionNone", fresh<M>, SET_GET(M, ContactReduction), 0),
        keeps("KeepsContactReductionMinimal", fresh<M>, SET_GET(M, ContactReduction), 1),
        keeps("KeepsContactReductionModerate", fresh<M>, SET_GET(M, ContactReduction), 2),
        keeps("KeepsContactReductionAggressive", fresh<M>, SET_GET(M, ContactReduction), 3),
        refuses("RefusesAContactReductionPastTheLast", fresh<M>, SET_GET(M, ContactReduction), 3, 4),
        keeps("KeepsLockToReachMergeCondition", fresh<M>, SET_GET(M, EnableLockToReachMergeCondition), true),
        keeps("KeepsLockCompliance", fresh<M>, SET_GET(M, LockToReachMergeConditionCompliance), Real(1e-5)),
        keeps("KeepsLockDamping", fresh<M>, SET_GET(M, LockToReachMergeConditionDamping), Real(0.05)),
        keeps("KeepsNodesPerMergeSegment", fresh<M>, SET_GET(M, NumNodesPerMergeSegment), std::uint64_t(5)),
    };
}

std::vector<RoundTrip> terrainsGrippersAndMeshes() {
    using zanTerrain::Shovel;
    using zanTerrain::Terrain;
    // A height field holds points and the terrain counts elements, so 20 elements along x need 21
    // points. A vacuum level of 1.5 is refused and leaves 0.3. The numbers of lip points are
    // written 8ul and 12ul, as unsigned long values.
    return {
        keeps("TerrainKeepsName", newTerrain, SET_GET(Terrain, Name), zan::Name("ground")),
        startsWith("TerrainIsMadeWithItsCountX", newTerrain, &Terrain::getCountX, std::size_t(20)),
        startsWith("TerrainIsMadeWithItsCountY", newTerrain, &Terrain::getCountY, std::size_t(10)),
        startsWith("TerrainIsMadeWithItsElementSize", newTerrain, &Terrain::getElementSize, Real(0.5)),
        startsWith("TerrainIsMadeWithItsDepth", newTerrain, &Terrain::getMaximumDepth, Real(3)),
        startsWith("TerrainsFieldHasAPointMoreThanElements", newTerrain, fieldCountX, std::size_t(21)),
        startsWith("TerrainsFieldIsSpacedByTheElementSize", newTerrain, fieldSpacing, Real(0.5)),
        startsWith("TerrainsFieldIsAsThickAsTheDepth", newTerrain, fieldThickness, Real(3)),
        startsWith("ShovelIsMadeWithItsTopEdge", newShovel, &Shovel::getTopEdge, kTop),
        startsWith("ShovelIsMadeWithItsCuttingEdge", newShovel, &Shovel::getCuttingEdge, kCut),
        startsWith("ShovelIsMadeWithItsCuttingDirection", newShovel, &Shovel::getCuttingDirection, Vec3(0, 1, 0)),
        startsWith("ShovelIsMadeWithoutBase", newShovel, &Shovel::getBase, nullptr),
        keeps("ShovelKeepsCuttingEdge", newShovel, SET_GET(Shovel, CuttingEdge), kTop),
        keeps("ShovelKeepsTopEdge", newShovel, SET_GET(Shovel, TopEdge), kCut),
        keeps("ShovelKeepsCuttingDirection", newShovel, SET_GET(Shovel, CuttingDirection), Vec3(0, 0, -1)),
        links("GripperKeepsVacuumSystem", newGripper, SET_GET(zanModel::SuctionGripper, VacuumSystem), newVacuum),
        startsWith("VacuumSystemIsMadeWithItsLevel", newVacuum, &VacuumSystem::getVacuumLevel, Real(0.8)),
        keeps("VacuumSystemKeepsLevel", newVacuum, SET_GET(VacuumSystem, VacuumLevel), Real(0.3)),
        refuses("VacuumSystemRefusesALevelAboveFull", newVacuum, SET_GET(VacuumSystem, VacuumLevel), Real(0.3),
                Real(1.5)),
        keeps("VacuumSystemKeepsPumpOn", newVacuum, SET_GET(VacuumSystem, EnablePump), true),
        startsWith("SuctionCupIsMadeWithItsLipRadius", newCup, &SuctionCup::getLipRadius, Real(0.02)),
        startsWith("SuctionCupIsMadeWithItsRestingHeight", newCup, &SuctionCup::getRestingHeight, Real(0.05)),
        startsWith("SuctionCupIsMadeWithItsLipPoints", newCup, &SuctionCup::getNumLipPoints, 8ul),
        startsWith("SuctionCupIsMadeWithItsLipNormal", newCup, &SuctionCup::getLipNormal, Vec3(0, 0, -1)),
        startsWith("SuctionCupIsMadeWithItsLipReach", newCup, &SuctionCup::getLipReach, Real(0.01)),
        keeps("SuctionCupKeepsLipRadius", newCup, SET_GET(SuctionCup, LipRadius), Real(0.03)),
        keeps("SuctionCupKeepsRestingHeight", newCup, SET_GET(SuctionCup, RestingHeight), Real(0.04)),
        keeps("SuctionCupKeepsLipPoints", newCup, SET_GET(SuctionCup, NumLipPoints), 12ul),
        keeps("SuctionCupKeepsLipNormal", newCup, SET_GET(SuctionCup, LipNormal), Vec3(1, 0, 0)),
        keeps("SuctionCupKeepsLipReach", newCup, SET_GET(SuctionCup, LipReach), Real(0.02)),
        keeps("DeformerKeepsUpdateCollisionGeometry", newDeformer,
              SET_GET(zanUtil::TrimeshDeformer, EnableUpdateCollisionGeometry), false),
    };
}

// Needs no members or set-up: a row brings its own maker, so the rows share no object through the
// fixture. One fixture serves all the tables, which become separate instantiations of the same
// test.
class DriveTrainVehicleSetterGetter : public testing::TestWithParam<RoundTrip> {};

TEST_P(DriveTrainVehicleSetterGetter, Holds) {
    // GetParam() gives a const reference, so check() has to stay callable on a const row. The
    // comparisons themselves are made in there, not in this body.
    GetParam().check();
}

// ValuesIn copies the rows, so the temporary vector may go afterwards. googletest wants names that
// are unique within one instantiation and made of letters, digits and underscores; the prefix
// given here keeps the tables apart, so two tables may use the same row name.
INSTANTIATE_TEST_SUITE_P(UnitsAndGears, DriveTrainVehicleSetterGetter, testing::ValuesIn(unitsAndGears()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(EnginesAndConstraints, DriveTrainVehicleSetterGetter,
                         testing::ValuesIn(enginesAndConstraints()), zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(Tracks, DriveTrainVehicleSetterGetter, testing::ValuesIn(tracks()), zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(TrackProperties, DriveTrainVehicleSetterGetter, testing::ValuesIn(trackProperties()),
                         zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(TrackMergeProperties, DriveTrainVehicleSetterGetter,
                         testing::ValuesIn(trackMergeProperties()), zanTest::roundTripName);
INSTANTIATE_TEST_SUITE_P(TerrainsGrippersAndMeshes, DriveTrainVehicleSetterGetter,
                         testing::ValuesIn(terrainsGrippersAndMeshes()), zanTest::roundTripName);

// ---- what joins objects, or takes several values ---------------------------

TEST(PowerLineSetters, LoadsAddUpOnTheUnitAndItsDimension) {
    ref_ptr<RotationalUnit> u = newShaft();
    u->addLoad(2);
    // The second load enters through the dimension and not the unit. Both must then report 2 + 3 =
    // 5, which fails if either kept a sum of its own or if a new load replaced the old.
    u->getRotationalDimension()->addLoad(3);
    EXPECT_EQ(u->getLoad(), 5);
    EXPECT_EQ(u->getRotationalDimension()->getLoad(), 5);
    EXPECT_EQ(u->getRotationalDimension()->getUnit(), u.get());
}

TEST(PowerLineSetters, APowerLineHoldsEachUnitAndConnectorOnceByName) {
    ref_ptr<PowerLine> line = new PowerLine();
    line->setName("KorvoPowerLine");
    EXPECT_EQ(line->getName(), zan::Name("KorvoPowerLine"));
    ref_ptr<Unit> a = new RotationalUnit();
    a->setName("a");
    ref_ptr<Gear> gear = new Gear(2);
    gear->setName("g");
    EXPECT_TRUE(line->add(a.get()));
    // The same object a second time is refused, which keeps the single remove below enough to
    // empty the list of units.
    EXPECT_FALSE(line->add(a.get()));
    // The cast selects the overload that takes a SubGraph. The gear must still end up among the
    // connectors, as the lookups below check, so the line has to sort by the object's real kind
    // and not by the pointer's type.
    EXPECT_TRUE(line->add(static_cast<SubGraph*>(gear.get())));
    EXPECT_FALSE(line->add(static_cast<SubGraph*>(nullptr)));
    EXPECT_EQ(line->getUnit("a"), a.get());
    // Units and connectors are looked up apart: the name "g" is in the line, but as a connector,
    // so asking for a unit of that name gives null.
    EXPECT_EQ(line->getUnit("g"), nullptr);
    EXPECT_EQ(line->getConnector("g"), gear.get());
    EXPECT_EQ(line->getConnectors().size(), 1u);
    EXPECT_TRUE(line->remove(static_cast<SubGraph*>(a.get())));
    EXPECT_TRUE(line->getUnits().empty());
}

TEST(PowerLineSetters, AConnectorTakesEachUnitOnceOnASideThatExists) {
    ref_ptr<Connector> c = new Connector();
    ref_ptr<Unit> a = new RotationalUnit();
    ref_ptr<Unit> b = new RotationalUnit();
    ref_ptr<Unit> d = new RotationalUnit();
    // The first argument is the side of the connector, the second the side of the unit. So a sits
    // on the connector's input and is joined by its own output, which is what getUnitSide gives
    // back below.
    EXPECT_TRUE(c->connect(INPUT, OUTPUT, a.get()));
    EXPECT_TRUE(c->connect(OUTPUT, INPUT, b.get()));
    EXPECT_FALSE(c->connect(OUTPUT, INPUT, b.get()));
    // Side 2 is past the last on the connector, and -1 on the next line is no side of a unit. Both
    // calls use d, which is joined nowhere, so only the side can be the cause of the refusal.
    EXPECT_FALSE(c->connect(2, INPUT, d.get()));
    EXPECT_FALSE(c->connect(INPUT, -1, d.get()));
    EXPECT_FALSE(c->connect(INPUT, OUTPUT, nullptr));
    // Exactly one unit on either side shows that the refused calls above left nothing behind.
    EXPECT_EQ(c->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
    EXPECT_EQ(c->getUnits(OUTPUT), zan::Vector<Unit*>{b.get()});
    EXPECT_EQ(c->getUnitSide(a.get()), OUTPUT);
    // -1 stands for a unit that is not joined here, so it can never be used as a real side.
    EXPECT_EQ(c->getUnitSide(d.get()), -1);
    EXPECT_EQ(a->getConnectors().size(), 1u);
    c->getConstraint()->setEnable(false);
    EXPECT_FALSE(c->getConstraint()->getEnable());
    // The bounds differ in size, so a range that was mirrored or had its ends exchanged would not
    // compare equal.
    c->getConstraint()->setForceRange(zan::RangeReal(-4, 5));
    EXPECT_EQ(c->getConstraint()->getForceRange(), zan::RangeReal(-4, 5));
}

// Units joined in turn take the input side, then the output.
TEST(PowerLineSetters, AGearIsWiredFromEitherEnd) {
    ref_ptr<Gear> g = new HolonomicGear();
    ref_ptr<Unit> a = new RotationalUnit();
    ref_ptr<Unit> b = new RotationalUnit();
    ref_ptr<Unit> c = new RotationalUnit();
    EXPECT_TRUE(a->connect(g.get()));
    EXPECT_TRUE(b->connect(g.get()));
    // Joining again from the gear's end reports success for units already in place, unlike
    // Connector::connect with explicit sides, which returns false for a repeat. The lists below
    // still hold each unit once.
    EXPECT_TRUE(g->connect(a.get()));
    EXPECT_TRUE(g->connect(b.get()));
    // Both sides are taken by a and b, so a third unit finds no place and c stays without
    // connectors.
    EXPECT_FALSE(g->connect(c.get()));
    EXPECT_EQ(g->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
    EXPECT_EQ(g->getUnits(OUTPUT), zan::Vector<Unit*>{b.get()});
    EXPECT_FALSE(a->connect(static_cast<Connector*>(nullptr)));
    // Two units are joined directly here, and a connector appears between them with the calling
    // unit on its input side.
    EXPECT_TRUE(a->connect(c.get()));
    EXPECT_FALSE(a->connect(a.get()));
    // The gear refused c earlier, so the first connector of c can only be the one made by
    // a->connect(c).
    EXPECT_EQ(c->getConnectors().front()->getUnits(INPUT), zan::Vector<Unit*>{a.get()});
}

TEST(DriveTrainSetters, ATorqueConverterKeepsItsTablesUntilCleared) {
    ref_ptr<TorqueConverter> t = new TorqueConverter();
    EXPECT_TRUE(t->insertEfficiencyLookupValue(0.9, 1.0));
    EXPECT_TRUE(t->insertEfficiencyLookupValue(0.0, 2.2));
    // A NaN in either table would spoil the reading of it, so the pair is refused as a whole; the
    // comparison below finds just the two good pairs.
    EXPECT_FALSE(t->insertEfficiencyLookupValue(nan, 1.0));
    EXPECT_TRUE(t->insertGeometryFactorLookupValue(0.5, 0.01));
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ(t->getEfficiencyTable(), (TorqueConverter::Table{{0.9, 1.0}, {0.0, 2.2}}));
    EXPECT_EQ(t->getGeometryFactorTable(), (TorqueConverter::Table{{0.5, 0.01}}));
    t->clearEfficiencyTable();
    t->clearGeometryFactorTable();
    EXPECT_TRUE(t->getEfficiencyTable().empty());
    EXPECT_TRUE(t->getGeometryFactorTable().empty());
}

TEST(DriveTrainSetters, ACombustionEngineKeepsNewParameters) {
    ref_ptr<CombustionEngine> e = newEngine();
    CombustionEngineParameters p = kEngine;
    // No entry of kEngine is 120, so the changed copy surely differs from what the engine was made
    // with, and the comparison fails if setParameters does nothing.
    p.maxTorque = 120;
    e->setParameters(p);
    EXPECT_EQ(e->getParameters(), p);
}

TEST(DriveTrainSetters, AVelocityConstraintDrivesItsUnit) {
    ref_ptr<RotationalUnit> u = new RotationalUnit();
    ref_ptr<VelocityConstraint> c = new VelocityConstraint(u.get());
    EXPECT_EQ(c->getUnit(), u.get());
}

TEST(DriveTrainSetters, ActuatorsActOnTheirJointThroughTheirInputUnit) {
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    // A null second body leaves the joint with one body only, which is enough here as nothing is
    // stepped.
    ref_ptr<zan::Hinge> hinge = new zan::Hinge(body.get(), nullptr);
    ref_ptr<zan::Prismatic> slider = new zan::Prismatic(body.get(), nullptr);
    ref_ptr<RotationalActuator> r = new RotationalActuator(hinge.get());
    ref_ptr<TranslationalActuator> t = new TranslationalActuator(slider.get());
    EXPECT_EQ(r->getConstraint(), hinge.get());
    EXPECT_EQ(t->getConstraint(), slider.get());
    // The inertia is set on the input shaft and read from the actuator, so the actuator has to
    // pass on its input unit's value. The rod and mass of the translational one follow the same
    // rule.
    EXPECT_TRUE(r->getInputShaft()->setInertia(1e-4));
    EXPECT_EQ(r->getInertia(), 1e-4);
    EXPECT_TRUE(t->getInputRod()->setMass(0.5));
    EXPECT_EQ(t->getMass(), 0.5);
    EXPECT_NE(r->getJointCoupling(), nullptr);
    // No step has been taken, so the joint has no load yet.
    EXPECT_EQ(r->getJointLoad(), 0);
}

TEST(VehicleSetters, ATrackTakesItsWheelsAndIsMadeOfNodes) {
    ref_ptr<Track> t = newTrack();
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    // A turn between two different axes, without a shift. It is not the identity, so a wheel that
    // ignored its transform argument would fail the comparison below.
    zan::AffineMatrix4x4 frame(zan::Quat(Vec3::Y_AXIS(), Vec3::X_AXIS()), Vec3());
    ref_ptr<zanVehicle::TrackWheel> w =
        new zanVehicle::TrackWheel(zanVehicle::TrackWheel::IDLER, 0.3, body.get(), frame);
    EXPECT_EQ(w->getModel(), zanVehicle::TrackWheel::IDLER);
    EXPECT_EQ(w->getRadius(), 0.3);
    EXPECT_EQ(w->getRigidBody(), body.get());
    EXPECT_EQ(w->getLocalTransform(), frame);
    EXPECT_TRUE(t->add(w));
    EXPECT_EQ(t->getWheels().size(), 1u);
    // Built by hand and not put in the track, to read back its own arguments. The index and the
    // three half extents are distinct enough to show a mix-up of the components.
    ref_ptr<zanVehicle::TrackNode> node = new zanVehicle::TrackNode(3, body.get(), 0.2, Vec3(1, 2, 3));
    EXPECT_EQ(node->getIndex(), 3u);
    EXPECT_EQ(node->getLength(), 0.2);
    EXPECT_EQ(node->getHalfExtents(), Vec3(1, 2, 3));
    EXPECT_EQ(node->getRigidBody(), body.get());
}

TEST(TerrainSetters, HeightsAreSetInsideTheFieldToNumbers) {
    ref_ptr<zanTerrain::Terrain> t = newTerrain();
    // Compares addresses: the collision geometry must use the terrain's own height field and not a
    // copy, or heights set later would not reach it.
    EXPECT_EQ(t->getGeometry()->getShape(), t->getHeightField());
    // The far corner, and still valid: 20 by 10 elements have points 0 to 20 and 0 to 10. Index 21
    // along x, tried below, is the first one outside.
    EXPECT_TRUE(t->setHeight(20, 10, -0.25));
    EXPECT_EQ(t->getHeight(20, 10), -0.25);
    EXPECT_FALSE(t->setHeight(21, 0, 1));
    EXPECT_FALSE(t->setHeight(0, 0, nan));
}

TEST(TerrainSetters, AShovelOnItsBodyIsAddedOnce) {
    ref_ptr<zanTerrain::Terrain> t = newTerrain();
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    ref_ptr<zanTerrain::Shovel> s = new zanTerrain::Shovel(body.get(), kTop, kCut, Vec3(0, 1, 0), nullptr);
    EXPECT_EQ(s->getRigidBody(), body.get());
    EXPECT_TRUE(t->add(s.get()));
    // The second add returns false and must not grow the list, which is why the size is checked
    // after it.
    EXPECT_FALSE(t->add(s.get()));
    EXPECT_EQ(t->getShovels().size(), 1u);
}

TEST(GripperSetters, AGripperHoldsItsBodyAVacuumSystemAndEachCupOnce) {
    ref_ptr<zan::RigidBody> holder = new zan::RigidBody();
    ref_ptr<zanModel::SuctionGripper> g = new zanModel::SuctionGripper(holder.get());
    EXPECT_EQ(g->getRigidBody(), holder.get());
    // ASSERT and not EXPECT, since the next line goes through this pointer and would crash on
    // null.
    ASSERT_NE(g->getVacuumSystem(), nullptr);
    EXPECT_FALSE(g->getVacuumSystem()->getEnablePump());
    ref_ptr<SuctionCup> c = new SuctionCup(holder.get(), 0.02, 0.05, 8, Vec3(0, 0, -1), 0.01);
    EXPECT_EQ(c->getRigidBody(), holder.get());
    // With nothing to seal against, the gap is the whole rim times the lip reach: 2 * pi * 0.02 *
    // 0.01, about 0.001257. The tolerance of 1e-15 only allows for another order of the
    // multiplications.
    EXPECT_NEAR(c->getCurrentLeakageArea(), 2 * M_PI * 0.02 * 0.01, 1e-15);
    EXPECT_TRUE(g->addSuctionCup(c.get()));
    EXPECT_FALSE(g->addSuctionCup(c.get()));
    EXPECT_EQ(g->getSuctionCups().size(), 1u);
    // A cup that is held can be removed, and the call says so by returning true.
    EXPECT_TRUE(g->removeSuctionCup(c.get()));
}

TEST(MeshSetters, ADeformerKeepsItsMeshGeometryAndFrames) {
    ref_ptr<zanCollide::Trimesh> mesh = new zanCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(mesh.get());
    ref_ptr<zanUtil::TrimeshDeformer> d = new zanUtil::TrimeshDeformer(mesh.get(), geometry.get());
    EXPECT_EQ(d->getTrimesh(), mesh.get());
    EXPECT_EQ(d->getGeometry(), geometry.get());
    ref_ptr<zan::Frame> a = new zan::Frame();
    ref_ptr<zan::Frame> b = new zan::Frame();
    // Both frames and the axis are handed over in one call, and the getters below read them back.
    // The two frames have equal contents, so they are told apart by address, and an exchange of
    // first and second would still show.
    EXPECT_TRUE(d->activateDualFrameInterapolation(a.get(), b.get(), Vec3(0, 0, 1)));
    EXPECT_EQ(d->getFirstFrame(), a.get());
    EXPECT_EQ(d->getSecondFrame(), b.get());
    EXPECT_EQ(d->getAxis(), Vec3(0, 0, 1));
}

} // namespace
