// Drive-train units and actuators from model text: power-line units of the
// rotational bodies, gears, differentials, torque converters, engines and
// velocity motors wired by their connectors, actuators on their joints, and
// a whole drive train turning two hinges when stepped.

#include <cmath>
#include <functional>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics1D/Physics1D.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"
#include "zanDriveTrain/Shaft.h"
#include "zanPowerLine/RotationalActuator.h"
#include "zanPowerLine/TranslationalActuator.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
namespace DT = Korvo::DriveTrain;
namespace P3 = Korvo::Physics3D;

// Shared base for the drive-train tests. A test loads model text, calls mapUnits(), then calls one
// mapper function at a time and inspects the engine object it returns. The order matters: unit()
// and mapGear() go through powerLine, which is null until mapUnits() has run.
class DriveTrainMapping : public MapperFixture {
protected:
    // Passes 1 and 2 as far as the drive train needs them.
    void mapUnits() {
        // The cast gives null unless the loaded root is a Physics3D system, so model texts for
        // this fixture must declare Test as one. The system tree is mapped before the units, and
        // tests that look up a rigid body rely on this call alone.
        system = std::dynamic_pointer_cast<P3::System>(root);
        mapSystemTree(system);
        powerLine = mapPowerLineUnits(system);
    }

    // The unit of the root's member `name`.
    zanPowerLine::Unit* unit(const std::string& name) const { return powerLine->getUnit(zan::Name("Test." + name)); }

    // Maps the gear named in the model and adds it to the power line at once, so that it takes
    // part when the test steps. Needs mapUnits() first, both for the units the gear joins and for
    // the power line itself.
    zanDriveTrain::HolonomicGearRef mapGear(const char* name) {
        auto gear = mapper->mapGear(*get<DT::Gear>(name), name, *system);
        powerLine->add(gear.get());
        return gear;
    }

    // The model's root, handed to the mapper calls as the system that owns the mapped member.
    std::shared_ptr<P3::System> system;
    zanPowerLine::PowerLineRef powerLine;
};

// Copies the engine's unit container into a plain vector, so that a test can compare it with an
// expected list in one assertion. The comparison is by pointer and by order. The result of
// getUnits() is kept in a local so that both iterators come from the same container.
std::vector<zanPowerLine::Unit*> units(const zanPowerLine::Connector& connector, zanPowerLine::Side side) {
    auto found = connector.getUnits(side);
    return std::vector<zanPowerLine::Unit*>(found.begin(), found.end());
}

// Common model text. It ends in a finished line at member level, so a test can append further
// members, or assignments to existing ones, indented by four blanks. The bodies differ on purpose:
// shafts, a rotational body that is no shaft, and a linear body that gets no unit.
const char* kShafts =
    "Test is Physics3D.System:\n"
    "    a is DriveTrain.Shaft\n"
    "    b is DriveTrain.Shaft\n"
    "    c is DriveTrain.Shaft\n"
    "    d is DriveTrain.Shaft\n"
    "    wheel is Physics1D.Bodies.RotationalBody:\n"
    "        inertia.inertia: 3\n"
    "        hub is Physics1D.Charges.MateConnector\n"
    "    slider is Physics1D.Bodies.LinearBody:\n"
    "        end is Physics1D.Charges.MateConnector\n"
    "    unmapped_shaft is DriveTrain.Shaft\n";

TEST_F(DriveTrainMapping, RotationalBodiesBecomeNamedUnitsWithTheirInertia) {
    // The appended line sets a nested value of b from the system's level. Shaft a is left
    // untouched, so its expected inertia of 1 is the default of the model class.
    load(std::string(kShafts) + "    b.inertia.inertia: 0.2\n");
    mapUnits();
    EXPECT_NE(dynamic_cast<zanDriveTrain::Shaft*>(unit("a")), nullptr);
    EXPECT_EQ(unit("a")->getInertia(), 1.0);
    EXPECT_EQ(unit("b")->getInertia(), 0.2);
    zanPowerLine::Unit* wheel = unit("wheel");
    ASSERT_NE(wheel, nullptr);
    // The wheel must be a rotational unit but not a Shaft. Differentials and engines depend on
    // this difference: they refuse a plain rotational body, while a gear accepts it.
    EXPECT_EQ(dynamic_cast<zanDriveTrain::Shaft*>(wheel), nullptr);
    EXPECT_NE(dynamic_cast<zanPowerLine::RotationalUnit*>(wheel), nullptr);
    EXPECT_EQ(wheel->getInertia(), 3.0);
    EXPECT_EQ(unit("slider"), nullptr) << "only rotational bodies are units";
}

// One row of the gear table. Units are given by member name and not by pointer, because the units
// exist only after the test has loaded and mapped the model.
struct GearCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Model text for the gear's charge list, pasted in as it stands.
    const char* charges;
    std::vector<const char*> input;   // the units on the gear's input side
    std::vector<const char*> output;  // and on its output side
    // True if the mapping must report exactly one MissingRigidBodyConnector, false if it must
    // report nothing.
    bool error;
};

class GearWiring : public DriveTrainMapping, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearWiring, JoinsTheUnitsOfItsFirstTwoCharges) {
    const GearCase& c = GetParam();
    load(std::string(kShafts) +
         "    gear is DriveTrain.Gear:\n"
         "        ratio: 2\n"
         "        damping: 0.5\n"
         "        stiffness: 1000\n"
         "        charges: " +
         c.charges + "\n");
    mapUnits();
    auto gear = mapGear("gear");
    EXPECT_EQ(gear->getName().str(), "Test.gear");
    EXPECT_EQ(gear->getGearRatio(), 2.0);
    // The engine takes compliance, the inverse of stiffness, and a damping divided by the
    // stiffness. With stiffness 1000 and damping 0.5 that gives 0.001 and 0.0005. The comparison
    // is exact, so the mapper has to arrive at the same doubles.
    EXPECT_EQ(gear->getViscousDamping(), 0.5 / 1000);
    EXPECT_EQ(gear->getViscousCompliance(), 1.0 / 1000);
    // Turns the member names of the row into unit pointers, in the order of the row, for
    // comparison with what units() returns.
    auto named = [this](const std::vector<const char*>& names) {
        std::vector<zanPowerLine::Unit*> out;
        for (const char* name : names) out.push_back(unit(name));
        return out;
    };
    EXPECT_EQ(units(*gear, zanPowerLine::INPUT), named(c.input));
    EXPECT_EQ(units(*gear, zanPowerLine::OUTPUT), named(c.output));
    // Compares the whole list of codes, so an unexpected extra error fails the case just as a
    // missing one does.
    EXPECT_EQ(errorCodes(), c.error ? std::vector<unsigned long>{KorvoZan::MissingRigidBodyConnector}
                                    : std::vector<unsigned long>{});
}

// One usable unit is enough for a gear: it is then joined to that unit alone, without an error.
// The unit found takes the input side even when it came second, so "[slider.end, b.input]" puts b
// on the input and leaves the output empty. The error appears when neither charge yields a unit. A
// third charge is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, GearWiring,
    ::testing::Values(GearCase{"ShaftToShaft", "[a.output, b.input]", {"a"}, {"b"}, false},
                      GearCase{"AnyRotationalBody", "[wheel.hub, a.input]", {"wheel"}, {"a"}, false},
                      GearCase{"OnlyTheFirstTwoCharges", "[a.output, b.input, c.input]", {"a"}, {"b"}, false},
                      GearCase{"SecondOutsideThePowerLine", "[a.output, slider.end]", {"a"}, {}, false},
                      GearCase{"FirstOutsideThePowerLine", "[slider.end, b.input]", {"b"}, {}, false},
                      GearCase{"ShaftWithoutUnit", "[unmapped_shaft.output, slider.end]", {}, {}, true},
                      GearCase{"NoCharges", "[]", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTrainMapping, AGearOfStiffnessZeroTransmitsNothing) {
    load(std::string(kShafts) +
         "    stiff is DriveTrain.Gear:\n"
         "        charges: [a.output, b.input]\n"
         "    soft is DriveTrain.Gear:\n"
         "        charges: [c.output, d.input]\n"
         "        stiffness: 0\n");
    mapUnits();
    mapGear("stiff");
    auto soft = mapGear("soft");
    EXPECT_TRUE(errors().empty());
    // Neither 1/0 nor 0/0 reaches the engine: the gear's rows hold no force.
    EXPECT_TRUE(std::isfinite(soft->getViscousCompliance()));
    EXPECT_TRUE(std::isfinite(soft->getViscousDamping()));
    // A force range of zero to zero keeps the constraint from acting, whatever finite compliance
    // and damping it was given.
    EXPECT_EQ(soft->getConstraint()->getForceRange(), zan::RangeReal(0, 0));

    // Both input shafts start at 4 rad/s and both output shafts at rest. Through the stiff gear a
    // momentum of 1 * 4 is spread over an inertia of 1 + 1, which gives 2 rad/s. The pair on the
    // soft gear is the counterpart that must stay as it was.
    for (const char* input : {"a", "c"}) {
        // The velocity setter is reached through the rotational unit type. The static cast holds
        // because a and c are shafts, which are rotational units.
        static_cast<zanPowerLine::RotationalUnit*>(unit(input))->setAngularVelocity(4);
    }
    step(10);
    // Equal inertias share the momentum through the stiff gear.
    EXPECT_NEAR(unit("b")->getRate(), 2.0, 1e-3);
    EXPECT_NEAR(unit("a")->getRate(), 2.0, 1e-3);
    // Compared exactly, unlike the stiff pair: with no force through the gear, not even a rounding
    // error may reach c or d.
    EXPECT_EQ(unit("d")->getRate(), 0.0);
    EXPECT_EQ(unit("c")->getRate(), 4.0);
}

// One row of the differential table. The expected lists of units are the same in every connected
// row, so a row carries just the sides that vary.
struct DifferentialCase {
    const char* name;
    const char* charges;
    // The sides the drive shaft and the two axles face the differential
    // with, or no connection at all and error 2.
    std::optional<std::array<zanPowerLine::Side, 3>> sides;
};

class DifferentialWiring : public DriveTrainMapping, public ::testing::WithParamInterface<DifferentialCase> {};

TEST_P(DifferentialWiring, JoinsDriveShaftAndAxlesBySide) {
    const DifferentialCase& c = GetParam();
    load(std::string(kShafts) +
         "    differential is DriveTrain.Differential:\n"
         "        gear_ratio: 3.5\n"
         "        charges: " +
         c.charges + "\n");
    mapUnits();
    // Here the differential is not added to the power line, since the test reads its wiring and
    // never steps.
    auto differential = mapper->mapDifferential(get<DT::Differential>("differential"), "differential", *system);
    EXPECT_EQ(differential->getName().str(), "Test.differential");
    EXPECT_EQ(differential->getGearRatio(), 3.5);
    EXPECT_FALSE(differential->getLock());
    // A failed connection must leave both sides empty, even though a and b have usable units. The
    // return skips the checks below, which would read the empty optional.
    if (!c.sides) {
        EXPECT_TRUE(units(*differential, zanPowerLine::INPUT).empty());
        EXPECT_TRUE(units(*differential, zanPowerLine::OUTPUT).empty());
        EXPECT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::MissingRigidBodyConnector});
        return;
    }
    EXPECT_TRUE(errors().empty());
    // The connector's own sides follow the order of the charges: the first is the drive shaft on
    // the input, the next two are the axles on the output. This holds whichever end of a shaft the
    // model names.
    EXPECT_EQ(units(*differential, zanPowerLine::INPUT), std::vector<zanPowerLine::Unit*>{unit("a")});
    EXPECT_EQ(units(*differential, zanPowerLine::OUTPUT), (std::vector<zanPowerLine::Unit*>{unit("b"), unit("c")}));
    // This is the other meaning of side: the end of the shaft that faces the differential. It
    // follows the connector named in the model, so "a.output" gives 1 and "a.input" gives 0.
    EXPECT_EQ(differential->getUnitSide(unit("a")), (*c.sides)[0]);
    EXPECT_EQ(differential->getUnitSide(unit("b")), (*c.sides)[1]);
    EXPECT_EQ(differential->getUnitSide(unit("c")), (*c.sides)[2]);
}

// The first three rows vary the end by which a shaft is attached. The last three each spoil the
// third charge. Unlike a gear, a differential is not joined to the units that remain: it needs
// three shafts or gets none, and a plain rotational body such as the wheel does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, DifferentialWiring,
    ::testing::Values(
        DifferentialCase{"AxleInputs", "[a.output, b.input, c.input]", std::array<zanPowerLine::Side, 3>{1, 0, 0}},
        DifferentialCase{"LeftAxleByItsOutput", "[a.output, b.output, c.input]",
                         std::array<zanPowerLine::Side, 3>{1, 1, 0}},
        DifferentialCase{"DriveShaftByItsInput", "[a.input, b.input, c.output]",
                         std::array<zanPowerLine::Side, 3>{0, 0, 1}},
        DifferentialCase{"ThirdShaftWithoutUnit", "[a.output, b.input, unmapped_shaft.input]", std::nullopt},
        DifferentialCase{"ThirdNotAShaft", "[a.output, b.input, wheel.hub]", std::nullopt},
        DifferentialCase{"OnlyTwoCharges", "[a.output, b.input]", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The limited-slip type is fetched through its base class and goes through the same mapper
// function as the open one. It differs in the result: the lock is on, and breakaway_torque becomes
// the torque at which the lock slips. The gear ratio is carried over as before.
TEST_F(DriveTrainMapping, ATorqueLimitedSlipDifferentialIsLocked) {
    load(std::string(kShafts) +
         "    differential is DriveTrain.TorqueLimitedSlipDifferential:\n"
         "        breakaway_torque: 50\n"
         "        gear_ratio: 2\n"
         "        charges: [a.output, b.input, c.input]\n");
    mapUnits();
    auto differential = mapper->mapDifferential(get<DT::Differential>("differential"), "differential", *system);
    EXPECT_TRUE(differential->getLock());
    EXPECT_EQ(differential->getLimitedSlipTorque(), 50.0);
    EXPECT_EQ(differential->getGearRatio(), 2.0);
}

// The first converter lists some of its own predefined pairs, skipping others, so the test shows
// that the lists decide the tables and not the set of pair members. The second has empty lists and
// one shaft that cannot be connected.
TEST_F(DriveTrainMapping, ATorqueConverterTakesItsTablesInOrder) {
    load(std::string(kShafts) +
         "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
         "        charges: [a.output, b.input]\n"
         "        velocity_ratio_torque_multiplier_list: [converter.mult_pair1, converter.mult_pair3, "
         "converter.mult_pair6]\n"
         "        velocity_ratio_geometry_factor_list: [converter.factor_pair2]\n"
         "    empty is DriveTrain.EmpiricalTorqueConverter:\n"
         "        charges: [c.output, unmapped_shaft.input]\n"
         "        velocity_ratio_torque_multiplier_list: []\n"
         "        velocity_ratio_geometry_factor_list: []\n");
    mapUnits();
    auto converter =
        mapper->mapTorqueConverter(get<DT::EmpiricalTorqueConverter>("converter"), "converter", *system);
    EXPECT_EQ(converter->getName().str(), "Test.converter");
    using Table = zanDriveTrain::TorqueConverter::Table;
    // Entries are pairs with the velocity ratio first and the looked-up value second, in the order
    // of the model's list. Pairs 1, 3 and 6 give three entries, and the pairs left out of the list
    // must not show up.
    EXPECT_EQ(converter->getEfficiencyTable(), (Table{{0.0, 2.2}, {0.4, 1.6}, {0.9, 1.0}}));
    EXPECT_EQ(converter->getGeometryFactorTable(), (Table{{0.25, 0.0034}}));
    EXPECT_EQ(units(*converter, zanPowerLine::INPUT), std::vector<zanPowerLine::Unit*>{unit("a")});
    EXPECT_EQ(units(*converter, zanPowerLine::OUTPUT), std::vector<zanPowerLine::Unit*>{unit("b")});
    // The two kinds of side look opposite here but agree: a sits on the converter's input side and
    // faces it with its own output end, and b the other way round.
    EXPECT_EQ(converter->getUnitSide(unit("a")), zanPowerLine::OUTPUT);
    EXPECT_EQ(converter->getUnitSide(unit("b")), zanPowerLine::INPUT);
    EXPECT_TRUE(errors().empty());

    // Empty lists give empty tables without an error. The one error expected below comes from the
    // missing shaft, and c stays unconnected although it has a unit. The list was checked to be
    // empty just before, so that error belongs to this call.
    auto empty = mapper->mapTorqueConverter(get<DT::EmpiricalTorqueConverter>("empty"), "empty", *system);
    EXPECT_TRUE(empty->getEfficiencyTable().empty());
    EXPECT_TRUE(empty->getGeometryFactorTable().empty());
    EXPECT_TRUE(units(*empty, zanPowerLine::INPUT).empty()) << "no connection without both shafts";
    EXPECT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::MissingRigidBodyConnector});
}

// The engine is a unit of its own, not a connector, so the mapper has to create a gear to join it
// to the shaft. The model declares no such gear.
TEST_F(DriveTrainMapping, AnEngineDrivesItsShaftThroughAGearOfRatioOne) {
    load(std::string(kShafts) +
         "    engine is DriveTrain.CombustionEngine:\n"
         "        charges: [a.output]\n"
         "        displacement_volume: 0.004\n"
         "        max_torque: 400\n"
         "        max_torque_RPM: 4000\n"
         "        max_power: 100000\n"
         "        max_power_RPM: 6000\n"
         "        idle_RPM: 900\n"
         "        crank_shaft_inertia: 0.3\n"
         "        initial_throttle: 0.25\n"
         "    stalled is DriveTrain.CombustionEngine:\n"
         "        charges: [wheel.hub]\n");
    mapUnits();
    auto engine = mapper->mapCombustionEngine(get<DT::CombustionEngine>("engine"), "engine", *system);
    EXPECT_EQ(engine->getName().str(), "Test.engine");
    const auto& p = engine->getParameters();
    // The order is displacement, maximum torque and its speed, maximum power and its speed, idle
    // speed, crank shaft inertia. Speeds stay in revolutions per minute, so 4000 arrives as 4000.
    EXPECT_EQ(p, (zanDriveTrain::CombustionEngineParameters{0.004, 400, 4000, 100000, 6000, 900, 0.3}));
    EXPECT_TRUE(engine->getEnable());
    EXPECT_EQ(engine->getThrottle(), 0.25);
    // Fatal, because the next line reads the first connector.
    ASSERT_EQ(engine->getConnectors().size(), 1u);
    auto* gear = dynamic_cast<zanDriveTrain::Gear*>(engine->getConnectors()[0].get());
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->getGearRatio(), 1.0);
    EXPECT_EQ(units(*gear, zanPowerLine::INPUT), std::vector<zanPowerLine::Unit*>{engine.get()});
    EXPECT_EQ(units(*gear, zanPowerLine::OUTPUT), std::vector<zanPowerLine::Unit*>{unit("a")});
    // The shaft faces the engine's gear with its input end although the model names a.output. The
    // named end does not decide the side here, as it does for a differential.
    EXPECT_EQ(gear->getUnitSide(engine.get()), zanPowerLine::OUTPUT);
    EXPECT_EQ(gear->getUnitSide(unit("a")), zanPowerLine::INPUT);
    EXPECT_TRUE(errors().empty());

    // A plain rotational body is no shaft: error 2, the gear joins the
    // engine alone.
    auto stalled = mapper->mapCombustionEngine(get<DT::CombustionEngine>("stalled"), "stalled", *system);
    ASSERT_EQ(stalled->getConnectors().size(), 1u);
    EXPECT_TRUE(units(*stalled->getConnectors()[0], zanPowerLine::OUTPUT).empty());
    EXPECT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::MissingRigidBodyConnector});
}

// Two motors are checked by stepping: one strong enough to reach its speed and one held back by
// its torque limit. Two more have no unit to drive and must give null without an error.
TEST_F(DriveTrainMapping, AVelocityMotorDrivesItsUnitWithinItsEffort) {
    load(std::string(kShafts) +
         "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [wheel.hub]\n"
         "        desired_speed: 2\n"
         "        min_effort: 10\n"
         "        max_effort: -10\n"
         "    weak is Physics1D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [a.input]\n"
         "        desired_speed: 100\n"
         "        min_effort: -1\n"
         "        max_effort: 1\n"
         "    unattached is Physics1D.Interactions.RotationalVelocityMotor:\n"
         "        charges: [unmapped_shaft.input]\n"
         "    nothing is Physics1D.Interactions.RotationalVelocityMotor\n");
    mapUnits();
    using Motor = Korvo::Physics1D::Interactions::RotationalVelocityMotor;
    auto motor = mapper->map1DRotationalVelocityMotor(*get<Motor>("motor"));
    ASSERT_TRUE(motor);
    EXPECT_EQ(motor->getName().str(), "Test.motor");
    // The model gives 10 as the minimum and -10 as the maximum. Passed on unsorted, that would be
    // a range with its ends reversed.
    EXPECT_EQ(motor->getForceRange(0), zan::RangeReal(-10, 10)) << "the bounds are swapped into order";
    EXPECT_EQ(motor->getTargetVelocity(), 2.0);
    EXPECT_EQ(motor->getUnit(), unit("wheel"));
    auto weak = mapper->map1DRotationalVelocityMotor(*get<Motor>("weak"));
    ASSERT_TRUE(weak);
    EXPECT_FALSE(mapper->map1DRotationalVelocityMotor(*get<Motor>("unattached")));
    EXPECT_FALSE(mapper->map1DRotationalVelocityMotor(*get<Motor>("nothing")));
    EXPECT_TRUE(errors().empty());

    // Nothing moves until the motors are in the simulation; mapping them just returns them.
    simulation->add(motor.get());
    simulation->add(weak.get());
    // Sixty steps make one second. The strong motor needs 3 * 2 / 10 = 0.6 seconds to bring the
    // wheel of inertia 3 to 2 rad/s, so the wheel is at its target well before the check.
    step(60);
    EXPECT_NEAR(unit("wheel")->getRate(), 2.0, 1e-6);
    // One newton metre for one second on one kilogram square metre.
    EXPECT_NEAR(unit("a")->getRate(), 1.0, 1e-6);
}

// An engine turns two wheels on hinges through a gear, a differential, two
// axle shafts and two hinge actuators. The right wheel is ten times as
// heavy to turn as the left.
std::string drivenWheels(const char* differential) {
    // The type of the differential is pasted in, so the same model serves the locked and the open
    // case. The right wheel and its anchor both sit at y = 2, which keeps that wheel clear of the
    // left one at the origin. Hubs and anchors share the Y axis, so the second entry of each
    // inertia tensor, 0.5 or 5, is the one that counts for turning.
    return std::string(
               "Test is Physics3D.System:\n"
               "    engine_shaft is DriveTrain.Shaft\n"
               "    gearbox_shaft is DriveTrain.Shaft\n"
               "    left_axle is DriveTrain.Shaft\n"
               "    right_axle is DriveTrain.Shaft\n"
               "    engine is DriveTrain.CombustionEngine:\n"
               "        charges: [engine_shaft.input]\n"
               "        initial_throttle: 0.2\n"
               "    gear is DriveTrain.Gear:\n"
               "        charges: [engine_shaft.output, gearbox_shaft.input]\n"
               "        ratio: 2\n"
               "    differential is ") +
           differential +
           ":\n"
           "        charges: [gearbox_shaft.output, left_axle.input, right_axle.input]\n"
           "    left_wheel is Physics3D.Bodies.RigidBody:\n"
           "        inertia.tensor: Math.Matrix3x3.diag(0.5, 0.5, 0.5)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.4, 0.1, 0.4)\n"
           "        hub is Physics3D.Charges.MateConnector:\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    right_wheel is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position.y: 2\n"
           "        inertia.tensor: Math.Matrix3x3.diag(5, 5, 5)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.8, 0.1, 0.8)\n"
           "        hub is Physics3D.Charges.MateConnector:\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    left_anchor is Physics3D.Charges.MateConnector:\n"
           "        main_axis: Math.Vec3.Y_AXIS()\n"
           "    right_anchor is Physics3D.Charges.MateConnector:\n"
           "        position: Math.Vec3.fromXYZ(0, 2, 0)\n"
           "        main_axis: Math.Vec3.Y_AXIS()\n"
           "    left_hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [left_wheel.hub, left_anchor]\n"
           "        enable_snap: false\n"
           "    right_hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [right_wheel.hub, right_anchor]\n"
           "        enable_snap: false\n"
           "    left_drive is DriveTrain.HingeActuator:\n"
           "        connector_1d: left_axle.output\n"
           "        mate_3d: left_hinge\n"
           "    right_drive is DriveTrain.HingeActuator:\n"
           "        connector_1d: right_axle.output\n"
           "        mate_3d: right_hinge\n";
}

// Runs the mapping steps by hand on the model of drivenWheels(), with the joints built in the
// fixture. The tests then step the simulation and compare hinge speeds with shaft speeds.
class DrivenWheels : public DriveTrainMapping {
protected:
    // Pass 4 and the actuators, as the mapping runs them: the drive-train
    // connectors and the engine into the power line, the hinges from their
    // connectors into the simulation, then the actuators.
    void mapDriveTrain() {
        mapUnits();
        powerLine->add(mapGear("gear").get());
        powerLine->add(mapper->mapDifferential(get<DT::Differential>("differential"), "differential", *system).get());
        powerLine->add(
            mapper->mapCombustionEngine(get<DT::CombustionEngine>("engine"), "engine", *system).get());
        // The order of the two names fixes the order of hinges: index 0 is the left one, index 1
        // the right one.
        for (const char* side : {"left", "right"}) {
            hinges.push_back(mapHinge(std::string(side) + "_hinge"));
            // This call just notes the actuator. The units are made by mapActuators() after the
            // loop, when both joints are on record for the actuators to sit on.
            Access::recordActuator(*mapper, get<DT::HingeActuator>(std::string(side) + "_drive"));
        }
        mapper->mapActuators();
        // A fatal assertion leaves only the function it stands in and needs a void return type,
        // which is why this helper returns nothing.
        ASSERT_TRUE(errors().empty());
    }

    // Builds the engine joint for a model hinge. It does three things later code needs: it gives
    // the joint the model's name, records it for the actuator that names this hinge as its mate,
    // and adds it to the simulation.
    zan::ref_ptr<zan::Hinge> mapHinge(const std::string& name) {
        auto hinge = get<P3::Interactions::Hinge>(name);
        // The first charge must belong to a rigid body, here the wheel's hub. The second is an
        // anchor owned by the system itself, so the joint gets a null second body and the wheel
        // turns against the fixed world.
        auto wheel = std::dynamic_pointer_cast<P3::Bodies::RigidBody>(hinge->charges()[0]->getOwner());
        zan::ref_ptr<zan::Hinge> joint =
            new zan::Hinge(mapper->lookupZanRigidBody(wheel).get(), mapper->mapMateConnector(hinge->charges()[0]).get(),
                           nullptr, mapper->mapMateConnector(hinge->charges()[1]).get());
        joint->setName(hinge->getName());
        Access::recordConstraint(*mapper, hinge, joint);
        simulation->add(joint.get());
        return joint;
    }

    // Filled by mapDriveTrain(), left before right; the references keep the joints alive for the
    // speed checks.
    std::vector<zan::ref_ptr<zan::Hinge>> hinges;
};

TEST_F(DrivenWheels, ALockedDifferentialTurnsBothHingesAtOneSpeed) {
    load(drivenWheels("DriveTrain.TorqueLimitedSlipDifferential"));
    mapDriveTrain();
    step(60);
    const double left = hinges[0]->getCurrentSpeed();
    const double right = hinges[1]->getCurrentSpeed();
    // Guards the checks below. Their tolerances are fractions of the left speed, so a drive train
    // standing still would pass them with zero against zero.
    EXPECT_GT(std::abs(left), 1.0);
    EXPECT_NEAR(right, left, 1e-3 * std::abs(left));
    // Each hinge turns with its axle, the engine twice as fast as the axles.
    EXPECT_NEAR(unit("left_axle")->getRate(), left, 1e-3 * std::abs(left));
    // The gear has ratio 2, so the engine shaft makes two turns for one of the gearbox shaft. The
    // tolerance is ten times wider than for the axle.
    EXPECT_NEAR(unit("engine_shaft")->getRate(), 2 * left, 1e-2 * std::abs(left));
}

TEST_F(DrivenWheels, AnOpenDifferentialLetsTheLighterWheelRunAhead) {
    load(drivenWheels("DriveTrain.Differential"));
    mapDriveTrain();
    step(60);
    const double left = hinges[0]->getCurrentSpeed();
    const double right = hinges[1]->getCurrentSpeed();
    EXPECT_GT(std::abs(right), 0.1);
    // An open differential gives both axles the same torque, so the speeds go by inertia. The axle
    // shafts add their own inertia of 1 to the wheels: about 1.5 on the left against 6 on the
    // right, a ratio near 4 and not 10. The factor 2 leaves room below that.
    EXPECT_GT(std::abs(left), 2 * std::abs(right));
    // The axles' mean speed is still the gearbox shaft's.
    EXPECT_NEAR((unit("left_axle")->getRate() + unit("right_axle")->getRate()) / 2, unit("gearbox_shaft")->getRate(),
                1e-2 * std::abs(left));
}

// The same locked drive train as above, but built by loading the model in one go. The test finds
// its objects by their full names in the result and repeats the speed checks, so a mapping step
// left out or run out of order shows up here.
TEST(DrivenWheelsLoaded, AnEngineTurnsBothHingesThroughTheLoadingApi) {
    KorvoZanTest::LoadedModel model(drivenWheels("DriveTrain.TorqueLimitedSlipDifferential"));
    auto* powerLine =
        dynamic_cast<zanPowerLine::PowerLine*>(model.result.assembly()->getAssembly("KorvoPowerLine", false));
    ASSERT_NE(powerLine, nullptr);
    // The engine and the two actuators are units of the power line just like the shafts, and are
    // found under their model names.
    for (const char* unit : {"engine_shaft", "gearbox_shaft", "left_axle", "right_axle", "engine", "left_drive",
                             "right_drive"}) {
        EXPECT_NE(powerLine->getUnit(zan::Name(std::string("Test.") + unit)), nullptr) << unit;
    }
    // Connectors are looked up apart from units. The cast turns both a missing connector and one
    // of another type into null, so the assertion below catches either.
    auto* differential = dynamic_cast<zanDriveTrain::Differential*>(powerLine->getConnector("Test.differential"));
    ASSERT_NE(differential, nullptr);
    EXPECT_TRUE(differential->getLock());
    EXPECT_EQ(units(*differential, zanPowerLine::OUTPUT),
              (std::vector<zanPowerLine::Unit*>{powerLine->getUnit("Test.left_axle"),
                                                powerLine->getUnit("Test.right_axle")}));
    auto* left = dynamic_cast<zan::Hinge*>(model.result.assembly()->getConstraint("Test.left_hinge"));
    auto* right = dynamic_cast<zan::Hinge*>(model.result.assembly()->getConstraint("Test.right_hinge"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);

    model.step(60);
    EXPECT_GT(std::abs(left->getCurrentSpeed()), 1.0);
    EXPECT_NEAR(right->getCurrentSpeed(), left->getCurrentSpeed(), 1e-3 * std::abs(left->getCurrentSpeed()));
    EXPECT_NEAR(powerLine->getUnit("Test.engine_shaft")->getRate(), 2 * left->getCurrentSpeed(),
                1e-2 * std::abs(left->getCurrentSpeed()));
}

// Common text for the actuator cases; a row appends the member "drive". The axle has a unit in the
// power line and the rod, a linear body, has none. Hinge and slide share the same connectors, so a
// row can choose either kind of joint.
const char* kActuated =
    "Test is Physics3D.System:\n"
    "    axle is DriveTrain.Shaft\n"
    "    rod is Physics1D.Bodies.LinearBody:\n"
    "        end is Physics1D.Charges.MateConnector\n"
    "    arm is Physics3D.Bodies.RigidBody:\n"
    "        box is Physics3D.Charges.Box\n"
    "        pin is Physics3D.Charges.MateConnector\n"
    "    anchor is Physics3D.Charges.MateConnector\n"
    "    hinge is Physics3D.Interactions.Hinge:\n"
    "        charges: [arm.pin, anchor]\n"
    "    slide is Physics3D.Interactions.Prismatic:\n"
    "        charges: [arm.pin, anchor]\n";

// One row of the actuator table: the model text to append, an optional change made after
// evaluation, and the unit, connection and log expected from it.
struct ActuatorCase {
    const char* name;
    const char* actuator;  // the member "drive" of the system, its lines indented by four blanks
    const char* kind;      // "rotational", "translational" or "" for no unit
    // The inertia of the input shaft for a rotational actuator, or the mass of the input rod for a
    // translational one. Not looked at when no unit is expected.
    double inertia;
    const char* connectedTo;  // the unit the actuator is connected to, if any
    // The exact error lines in order; an empty list means that nothing may be logged as an error.
    std::vector<std::string> logged;
    // What model text cannot say, done to the evaluated actuator.
    std::function<void(DT::Actuator&, Korvo::Core::Object& root)> adjust = nullptr;
};

// Appends the annotation the actuator already carries, so that it has two of the same name. The
// row's text must contain the annotation, since front() on an empty list is undefined.
void annotateInertiaTwice(DT::Actuator& actuator, Korvo::Core::Object&) {
    actuator.appendToAnnotations(actuator.findAnnotations("zan_actuator_internal_inertia").front());
}

// Points the actuator at the prismatic joint after the model has been evaluated. A hinge actuator
// then has a mate of the wrong kind.
void driveTheSlide(DT::Actuator& actuator, Korvo::Core::Object& root) {
    actuator.setDynamic("mate_3d", Korvo::Core::Any::fromObject(root.getObject("slide")));
}

// A connector of another class reads as none.
void dropTheConnector(DT::Actuator& actuator, Korvo::Core::Object& root) {
    actuator.setDynamic("connector_1d", Korvo::Core::Any::fromObject(root.getObject("anchor")));
}

class Actuators : public DriveTrainMapping, public ::testing::WithParamInterface<ActuatorCase> {};

TEST_P(Actuators, BecomeUnitsOnTheirJointsInThePowerLine) {
    const ActuatorCase& c = GetParam();
    load(std::string(kActuated) + c.actuator);
    mapUnits();
    zan::RigidBodyRef arm = mapper->lookupZanRigidBody(get<P3::Bodies::RigidBody>("arm"));
    // The joints are made by hand with default frames and never stepped. Their type and their link
    // to the model object are what the actuators need. They have to be recorded before
    // mapActuators() runs.
    Access::recordConstraint(*mapper, get<P3::Interactions::Hinge>("hinge"),
                             new zan::Hinge(arm.get(), new zan::Frame(), nullptr, new zan::Frame()));
    Access::recordConstraint(*mapper, get<P3::Interactions::Prismatic>("slide"),
                             new zan::Prismatic(arm.get(), new zan::Frame(), nullptr, new zan::Frame()));
    auto actuator = get<DT::Actuator>("drive");
    // The change comes after evaluation, which would otherwise set the members itself, and before
    // the actuator is recorded and mapped.
    if (c.adjust) {
        c.adjust(*actuator, *root);
    }
    Access::recordActuator(*mapper, actuator);
    // Opened right before the mapping, so that the lines compared are those of mapActuators().
    Korvo::Testing::LogCapture log;
    mapper->mapActuators();
    EXPECT_EQ(log.errors(), c.logged);
    // Problems with actuators go to the log and not to the mapper's error list, which must stay
    // empty even in the rows that expect a message.
    EXPECT_TRUE(errors().empty());

    zanPowerLine::Unit* drive = unit("drive");
    // The kinds are compared as strings, since comparing two character pointers would compare
    // addresses.
    if (std::string(c.kind).empty()) {
        EXPECT_EQ(drive, nullptr);
        return;
    }
    ASSERT_NE(drive, nullptr);
    if (std::string(c.kind) == "rotational") {
        auto* actuator = dynamic_cast<zanPowerLine::RotationalActuator*>(drive);
        ASSERT_NE(actuator, nullptr);
        EXPECT_NE(dynamic_cast<zan::Hinge*>(actuator->getConstraint()), nullptr);
        EXPECT_EQ(actuator->getInputShaft()->getInertia(), c.inertia);
    } else {
        auto* actuator = dynamic_cast<zanPowerLine::TranslationalActuator*>(drive);
        ASSERT_NE(actuator, nullptr);
        EXPECT_NE(dynamic_cast<zan::Prismatic*>(actuator->getConstraint()), nullptr);
        EXPECT_EQ(actuator->getInputRod()->getMass(), c.inertia);
    }
    if (c.connectedTo) {
        // The mapper itself creates the connector between the named unit and the actuator. There
        // must be exactly one, with the unit on its input side and the actuator on its output
        // side. The check is fatal because the next line takes the first element.
        ASSERT_EQ(unit(c.connectedTo)->getConnectors().size(), 1u);
        const zanPowerLine::Connector& joint = *unit(c.connectedTo)->getConnectors()[0];
        EXPECT_EQ(units(joint, zanPowerLine::INPUT), std::vector<zanPowerLine::Unit*>{unit(c.connectedTo)});
        EXPECT_EQ(units(joint, zanPowerLine::OUTPUT), std::vector<zanPowerLine::Unit*>{drive});
    } else {
        // Without a usable connector the actuator still becomes a unit on its joint, but nothing
        // drives it.
        EXPECT_TRUE(drive->getConnectors().empty());
    }
}

// Without a usable inertia annotation the value is 1e-4. Two annotations, or a string in place of
// a number, also fall back to it; the first of two is not taken. A mate of the wrong kind costs
// the actuator its unit, while a missing connection costs only the connector. The log line then
// names the connector's owner, so "rod.end" reports Test.rod. The last two rows have the same text
// and differ by the adjustment, which silences the message.
INSTANTIATE_TEST_SUITE_P(
    Table, Actuators,
    ::testing::Values(
        ActuatorCase{"HingeWithoutAnnotation",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, "axle", {}},
        ActuatorCase{"HingeWithInternalInertia",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        .zan_actuator_internal_inertia: 0.5\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: hinge\n",
                     "rotational", 0.5, "axle", {}},
        ActuatorCase{"InertiaGivenTwiceIsIgnored",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        .zan_actuator_internal_inertia: 0.5\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, "axle", {}, annotateInertiaTwice},
        ActuatorCase{"InertiaAsAStringIsIgnored",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        .zan_actuator_internal_inertia: \"0.5\"\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, "axle", {}},
        ActuatorCase{"PrismaticRodMass",
                     "    drive is DriveTrain.PrismaticActuator:\n"
                     "        .zan_actuator_internal_inertia: 2\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: slide\n",
                     "translational", 2, "axle", {}},
        ActuatorCase{"HingeActuatorOnAPrismaticMate",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        connector_1d: axle.output\n"
                     "        mate_3d: hinge\n",
                     "", 0, nullptr, {"Missing interaction for actuator: Test.drive"}, driveTheSlide},
        ActuatorCase{"ConnectorOfABodyWithoutUnit",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        connector_1d: rod.end\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, nullptr, {"Missing interaction for actuator: Test.rod"}},
        // An unassigned connector is the actuator's own, which has no unit.
        ActuatorCase{"UnassignedConnector",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, nullptr, {"Missing interaction for actuator: Test.drive"}},
        ActuatorCase{"NoConnector",
                     "    drive is DriveTrain.HingeActuator:\n"
                     "        mate_3d: hinge\n",
                     "rotational", 1e-4, nullptr, {}, dropTheConnector}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// An engine of the bundle's defaults (six litres, 1000 N m at 1500 rpm,
// 250 kW at 2500 rpm, idle at 800 rpm) turns a wheel on a hinge through a
// gear of ratio 10 at the throttle given.
std::string throttledWheel(double throttle) {
    // The throttle is written with six decimals, so 0.5 becomes 0.500000 in the model. The gear
    // makes the engine turn ten times as fast as the axle and the wheel, hence the division by 10
    // in the test that uses this model.
    return "Test is Physics3D.System:\n"
           "    engine_shaft is DriveTrain.Shaft\n"
           "    axle is DriveTrain.Shaft\n"
           "    engine is DriveTrain.CombustionEngine:\n"
           "        charges: [engine_shaft.input]\n"
           "        initial_throttle: " +
           std::to_string(throttle) +
           "\n"
           "    gear is DriveTrain.Gear:\n"
           "        charges: [engine_shaft.output, axle.input]\n"
           "        ratio: 10\n"
           "    wheel is Physics3D.Bodies.RigidBody:\n"
           "        inertia.tensor: Math.Matrix3x3.diag(1, 1, 1)\n"
           "        rim is Physics3D.Charges.Cylinder:\n"
           "            radius: 0.5\n"
           "            height: 0.2\n"
           "        hub is Physics3D.Charges.MateConnector:\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    anchor is Physics3D.Charges.MateConnector:\n"
           "        main_axis: Math.Vec3.Y_AXIS()\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [wheel.hub, anchor]\n"
           "        enable_snap: false\n"
           "    drive is DriveTrain.HingeActuator:\n"
           "        connector_1d: axle.output\n"
           "        mate_3d: hinge\n";
}

// The engine speed (rad/s) where the throttle's torque balances friction:
// t T(w) = (1 - t) F(w), F the friction of six litres (Heywood), T the
// full-load torque of 1000 N m at 1500 rpm and 250 kW at 2500 rpm. For the
// throttles here the balance lies beyond 2500 rpm, where T falls along the
// tangent of the power hyperbola there: T = (250 kW / 2500 rpm)(2 - n / 2500).
double balancedEngineSpeed(double throttle) {
    // The factor from radians per second to revolutions per minute, about 9.55. So w * rpm is a
    // speed in rpm, and 2500 / rpm is 2500 rpm in radians per second, about 261.8.
    const double rpm = 60 / (2 * M_PI);
    // Torque is power over angular speed: 250000 / 261.8 is about 955 N m at 2500 rpm.
    const double powerTorque = 250000 / (2500 / rpm);
    auto net = [&](double w) {
        const double n = w * rpm;
        // The tangent falls to zero at 5000 rpm; the maximum keeps the torque from going negative
        // beyond that. At 3000 rpm it gives 955 * 0.8, about 764 N m.
        const double full = std::max(powerTorque * (2 - n / 2500), 0.0);
        const double thousands = n / 1000;
        // The bracket is a friction pressure in bar, and 1e5 turns it into pascals. Times the
        // displacement and divided by 4 pi, the angle of the two turns of a four-stroke cycle, it
        // becomes a torque of about 47.7 N m per bar. At 3000 rpm the bracket is 1.87, which gives
        // about 89 N m.
        const double friction = (0.97 + 0.15 * thousands + 0.05 * thousands * thousands) * 1e5 * 0.006 / (4 * M_PI);
        return throttle * full - (1 - throttle) * friction;
    };
    // Bisection needs a surplus of torque at the low end and none at the high end. That holds for
    // throttles 0.5 and 1. At throttle 0 there is no surplus anywhere and the result would just be
    // the lower bound, so the caller must treat a closed throttle apart.
    double low = 2500 / rpm, high = 10000 / rpm;
    // The conditional picks which bound moves to the midpoint. At throttle 1 the friction term
    // drops out and the surplus is exactly zero from 5000 rpm on; zero counts as no surplus, so
    // the search settles at 5000 rpm. At 0.5 it settles near 4660 rpm. A hundred halvings go well
    // past the precision of a double.
    for (int i = 0; i < 100; ++i) (net((low + high) / 2) > 0 ? low : high) = (low + high) / 2;
    return low;
}

TEST(DrivenWheelsLoaded, TheWheelIdlesAtAClosedThrottleAndTurnsFasterTheMoreItOpens) {
    // Both start below anything a wheel turning forwards can reach, so the first throttle passes
    // the comparisons with the previous run.
    double previousSpeed = -1;
    double previousAngle = -1;
    // The throttles must rise from run to run, because each run is compared with the one before.
    // Every run loads a fresh model, so the wheel starts again from rest.
    for (double throttle : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(throttle);
        KorvoZanTest::LoadedModel model(throttledWheel(throttle));
        auto* hinge = dynamic_cast<zan::Hinge*>(model.result.assembly()->getConstraint("Test.hinge"));
        ASSERT_NE(hinge, nullptr);
        double turned = 0;
        // Ten seconds at sixty steps a second, long enough for the speed to settle before it is
        // compared with the steady-state value.
        for (int i = 0; i < 600; ++i) {
            model.step(1);
            // Adds up the angle independently of the hinge, from the speed after each step times
            // the step's length. The hinge's own angle must agree over many full turns and so may
            // not wrap around.
            turned += hinge->getCurrentSpeed() / 60;
        }
        const double speed = hinge->getCurrentSpeed();
        const double angle = hinge->getAngle();
        // The angle counts every turn, however fast the wheel goes.
        EXPECT_NEAR(angle, turned, 1e-6 * std::abs(turned) + 1e-9);
        EXPECT_GT(speed, previousSpeed);
        EXPECT_GT(angle, previousAngle);
        // The closed throttle has its own expectation, since the governor and not the balance of
        // torques sets the speed. 800 rpm is 83.8 rad/s at the engine and 8.38 rad/s at the wheel;
        // the tolerance of one percent covers the droop.
        if (throttle == 0.0) {
            // Idle, 800 rpm at the engine, less the governor's droop of about
            // half a percent.
            EXPECT_NEAR(speed, 800 * 2 * M_PI / 60 / 10, 0.01 * 800 * 2 * M_PI / 60 / 10);
        } else {
            // At full throttle the engine balances at 5000 rpm, so the wheel should turn at 500
            // rpm, about 52.4 rad/s, within one percent.
            EXPECT_NEAR(speed, balancedEngineSpeed(throttle) / 10, 0.01 * balancedEngineSpeed(throttle) / 10);
        }
        previousSpeed = speed;
        previousAngle = angle;
    }
}
