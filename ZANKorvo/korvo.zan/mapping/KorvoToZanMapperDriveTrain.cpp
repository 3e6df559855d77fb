// Drive-train units: rotational bodies, gears, differentials, torque
// converters, combustion engines and 1-D velocity motors onto the power
// line, wired through the 1-D connectors of the model.

#include <algorithm>
#include <cmath>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics1D/Physics1D.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zanDriveTrain/Gear.h"
#include "zanDriveTrain/Shaft.h"

namespace KorvoZan {

namespace {

using ConnectorPtr = std::shared_ptr<Korvo::Physics1D::Charges::MateConnector>;

// The first `count` charges of a mate, an empty entry standing for each one
// missing.
std::vector<ConnectorPtr> firstCharges(const Korvo::Physics1D::Interactions::Mate& mate, std::size_t count) {
    // Resizing also cuts: charges beyond the count are dropped, and a mate with one charge asked
    // for two yields that charge and a null. Callers can therefore index up to the count, but must
    // test each entry.
    std::vector<ConnectorPtr> charges = mate.charges();
    charges.resize(count);
    return charges;
}

}  // namespace

// Finiteness is tested first, so the report below is only about zero. Negative ratios pass, -2 for
// instance. On false the callers build nothing.
bool KorvoToZanMapper::checkRatio(const Korvo::Core::Object& object, const std::string& member, double ratio) {
    if (!checkFinite(object, member, ratio)) {
        return false;
    }
    if (ratio != 0) {
        return true;
    }
    reportValue(ZANKorvoError::ValueOutOfRange, object, member, "0 (any finite number but 0)");
    return false;
}

// Goes from the connector to the body that owns it and on to the unit mapped for that body, so
// bodies must be in object_to_unit before the interactions that use them are mapped. The result
// may be any kind of unit, and null covers a missing connector as well as an unmapped owner.
zanPowerLine::Unit* KorvoToZanMapper::unitOfConnector(const std::shared_ptr<Korvo::Core::Object>& connector) const {
    if (!connector) {
        return nullptr;
    }
    return object_to_unit.find(connector->getOwner()).get();
}

// Stricter than unitOfConnector: the owner has to be a shaft. The side is written only once a
// shaft is found, so callers initialize it and use it only with a non-null result.
zanPowerLine::Unit* KorvoToZanMapper::shaftUnitOfConnector(const std::shared_ptr<Korvo::Core::Object>& connector,
                                                            zanPowerLine::Side& shaftSide) const {
    if (!connector) {
        return nullptr;
    }
    auto shaft = std::dynamic_pointer_cast<Korvo::DriveTrain::Shaft>(connector->getOwner());
    if (!shaft) {
        return nullptr;
    }
    // Only the shaft's input connector counts as the input side; every other connector it owns is
    // taken as the output.
    shaftSide = shaft->input() == connector ? zanPowerLine::INPUT : zanPowerLine::OUTPUT;
    return object_to_unit.find(shaft).get();
}

// Works in two steps: it first resolves every shaft, then connects. A missing shaft therefore
// leaves the connector with no connections at all rather than half wired. Only the first missing
// one is reported, and the callers still return their unit.
void KorvoToZanMapper::connectShafts(zanPowerLine::Connector& connector,
                                     const Korvo::Physics1D::Interactions::Mate& mate, std::size_t count,
                                     const std::string& key, const Korvo::Physics3D::System& system) {
    connector.setName(mapName(mate.getName()));
    std::vector<std::shared_ptr<Korvo::Physics1D::Charges::MateConnector>> charges = firstCharges(mate, count);
    std::vector<zanPowerLine::Unit*> units(count);
    std::vector<zanPowerLine::Side> sides(count);
    for (std::size_t i = 0; i < count; ++i) {
        units[i] = shaftUnitOfConnector(charges[i], sides[i]);
        if (!units[i]) {
            reportErrorFromKey(key, ZANKorvoError::MissingRigidBodyConnector, system);
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Charge 0 feeds the connector and the later ones take its output. With a count of 3,
        // charge 0 is the input and charges 1 and 2 are both outputs.
        connector.connect(i == 0 ? zanPowerLine::INPUT : zanPowerLine::OUTPUT, sides[i], units[i]);
    }
}

// A body without an inertia object is accepted and keeps what the new unit starts with. A refused
// inertia returns null before any unit is created.
zanPowerLine::UnitRef KorvoToZanMapper::mapRotationalBody(
    const std::shared_ptr<Korvo::Physics1D::Bodies::RotationalBody>& body) {
    // An inertia left at its default of 0 takes the engine's default.
    if (auto inertia = body->inertia();
        inertia && (inertia->inertia() != 0 || !inertia->isDefault("inertia")) &&
        !checkPositive(*inertia, "inertia", inertia->inertia())) {
        return nullptr;
    }
    zanPowerLine::UnitRef unit;
    // The kind of unit follows the model class, and shaftUnitOfConnector relies on the same class
    // test when it looks for a body to wire.
    if (std::dynamic_pointer_cast<Korvo::DriveTrain::Shaft>(body)) {
        unit = new zanDriveTrain::Shaft();
    } else {
        unit = new zanPowerLine::RotationalUnit();
    }
    unit->setName(mapName(body->getName()));
    if (auto inertia = body->inertia()) {
        unit->setInertia(inertia->inertia());
    }
    return unit;
}

zanDriveTrain::HolonomicGearRef KorvoToZanMapper::mapGear(const Korvo::DriveTrain::Gear& gear, const std::string& key,
                                                          const Korvo::Physics3D::System& system) {
    // The values are checked before the gear exists, so a refused one leaves nothing half built.
    // Stiffness may be 0, which is why it needs a branch of its own below.
    if (!checkRatio(gear, "ratio", gear.ratio()) || !checkNotNegative(gear, "stiffness", gear.stiffness()) ||
        !checkNotNegative(gear, "damping", gear.damping())) {
        return nullptr;
    }
    zanDriveTrain::HolonomicGearRef engineGear = new zanDriveTrain::HolonomicGear();
    engineGear->setGearRatio(gear.ratio());
    if (gear.stiffness() == 0.0) {
        // No stiffness, no torque: the gear's rows hold nothing, as an
        // elastic joint row of stiffness 0 does.
        engineGear->getConstraint()->setForceRange(0.0, 0.0);
    } else {
        // Stiffness is known to be nonzero here, so both divisions are defined. Stiffness 200 with
        // damping 10 gives a viscous damping of 0.05 and a compliance of 0.005.
        engineGear->setViscousDamping(gear.damping() / gear.stiffness());
        engineGear->setViscousCompliance(1.0 / gear.stiffness());
    }
    std::vector<zanPowerLine::Unit*> units;
    // Unlike connectShafts, this takes any mapped unit and tolerates a missing end: the gear is
    // wired to whichever of its two units were found.
    for (const auto& connector : firstCharges(gear, 2)) {
        if (zanPowerLine::Unit* unit = unitOfConnector(connector)) {
            units.push_back(unit);
        }
    }
    for (zanPowerLine::Unit* unit : units) {
        unit->connect(engineGear.get());
    }
    for (zanPowerLine::Unit* unit : units) {
        engineGear->connect(unit);
    }
    // Only a gear with no unit at all is reported, and even then it is named and returned. One
    // missing end passes without an error.
    if (units.empty()) {
        reportErrorFromKey(key, ZANKorvoError::MissingRigidBodyConnector, system);
    }
    engineGear->setName(mapName(gear.getName()));
    return engineGear;
}

zanDriveTrain::DifferentialRef KorvoToZanMapper::mapDifferential(
    const std::shared_ptr<Korvo::DriveTrain::Differential>& differential, const std::string& key,
    const Korvo::Physics3D::System& system) {
    if (!checkRatio(*differential, "gear_ratio", differential->gear_ratio())) {
        return nullptr;
    }
    // Null for a plain differential, which then skips the torque check here and the lock settings
    // below.
    auto limitedSlip = std::dynamic_pointer_cast<Korvo::DriveTrain::TorqueLimitedSlipDifferential>(differential);
    if (limitedSlip && !checkPositive(*limitedSlip, "breakaway_torque", limitedSlip->breakaway_torque())) {
        return nullptr;
    }
    zanDriveTrain::DifferentialRef engineDifferential = new zanDriveTrain::Differential();
    if (limitedSlip) {
        // The lock and its torque limit are set together. A plain differential gets neither and
        // keeps the engine's own settings.
        engineDifferential->setLock(true);
        engineDifferential->setLimitedSlipTorque(limitedSlip->breakaway_torque());
    }
    engineDifferential->setGearRatio(differential->gear_ratio());

    // Three charges: the first is the input shaft, the other two are the output shafts. If one is
    // missing the error is reported inside, and the unconnected differential is still returned.
    connectShafts(*engineDifferential, *differential, 3, key, system);
    return engineDifferential;
}

zanDriveTrain::TorqueConverterRef KorvoToZanMapper::mapTorqueConverter(
    const std::shared_ptr<Korvo::DriveTrain::EmpiricalTorqueConverter>& converter, const std::string& key,
    const Korvo::Physics3D::System& system) {
    // Both lists are checked in full before the converter is created, so a bad number in the last
    // pair yields null and not a converter with partly filled tables.
    for (const auto& pair : converter->velocity_ratio_geometry_factor_list()) {
        if (pair && !(checkFinite(*pair, "velocity_ratio", pair->velocity_ratio()) &&
                      checkFinite(*pair, "geometry_factor", pair->geometry_factor()))) {
            return nullptr;
        }
    }
    for (const auto& pair : converter->velocity_ratio_torque_multiplier_list()) {
        if (pair && !(checkFinite(*pair, "velocity_ratio", pair->velocity_ratio()) &&
                      checkFinite(*pair, "multiplier", pair->multiplier()))) {
            return nullptr;
        }
    }
    zanDriveTrain::TorqueConverterRef engineConverter = new zanDriveTrain::TorqueConverter();
    // Emptied first, so that the tables hold the model's pairs and nothing a new converter may
    // have brought along.
    engineConverter->clearEfficiencyTable();
    engineConverter->clearGeometryFactorTable();
    // An empty entry of either list (an element of another class) has no
    // lookup value and is left out of the table.
    for (const auto& pair : converter->velocity_ratio_geometry_factor_list()) {
        if (pair) {
            engineConverter->insertGeometryFactorLookupValue(pair->velocity_ratio(), pair->geometry_factor());
        }
    }
    for (const auto& pair : converter->velocity_ratio_torque_multiplier_list()) {
        if (pair) {
            // The model's torque multipliers are what fills the engine's efficiency table, keyed
            // by velocity ratio.
            engineConverter->insertEfficiencyLookupValue(pair->velocity_ratio(), pair->multiplier());
        }
    }

    connectShafts(*engineConverter, *converter, 2, key, system);
    return engineConverter;
}

zanDriveTrain::CombustionEngineRef KorvoToZanMapper::mapCombustionEngine(
    const std::shared_ptr<Korvo::DriveTrain::CombustionEngine>& engine, const std::string& key,
    const Korvo::Physics3D::System& system) {
    const Korvo::DriveTrain::CombustionEngine& model = *engine;
    // The chain stops at the first refused value, so a model with several bad members has them
    // reported one at a time. The two RPM values and the crank shaft inertia must be above 0,
    // while the volume, torque, power and idle speed may be 0.
    if (!checkNotNegative(model, "displacement_volume", model.displacement_volume()) ||
        !checkNotNegative(model, "max_torque", model.max_torque()) ||
        !checkPositive(model, "max_torque_RPM", model.max_torque_RPM()) ||
        !checkNotNegative(model, "max_power", model.max_power()) ||
        !checkPositive(model, "max_power_RPM", model.max_power_RPM()) ||
        !checkNotNegative(model, "idle_RPM", model.idle_RPM()) ||
        !checkPositive(model, "crank_shaft_inertia", model.crank_shaft_inertia()) ||
        !checkWithin(model, "initial_throttle", model.initial_throttle(), 0, 1)) {
        return nullptr;
    }
    zanDriveTrain::CombustionEngineParameters parameters;
    parameters.displacementVolume = engine->displacement_volume();
    parameters.maxTorque = engine->max_torque();
    parameters.maxTorqueRPM = engine->max_torque_RPM();
    parameters.maxPower = engine->max_power();
    parameters.maxPowerRPM = engine->max_power_RPM();
    parameters.idleRPM = engine->idle_RPM();
    parameters.crankShaftInertia = engine->crank_shaft_inertia();
    zanDriveTrain::CombustionEngineRef engineUnit = new zanDriveTrain::CombustionEngine(parameters);
    // Named first, so that what the engine logs names it.
    engineUnit->setName(mapName(engine->getName()));
    engineUnit->setEnable(true);
    engineUnit->setThrottle(engine->initial_throttle());

    // The engine drives its shaft through a gear of ratio 1, which the
    // engine unit holds.
    zanDriveTrain::GearRef output = new zanDriveTrain::Gear(1.0);
    // The first argument names the gear's own side, the second the side of the unit it joins: the
    // engine's output feeds the gear's input, and further down the gear's output feeds the shaft's
    // input.
    output->connect(zanPowerLine::INPUT, zanPowerLine::OUTPUT, engineUnit.get());
    std::vector<std::shared_ptr<Korvo::Physics::Charges::Charge>> charges = engine->charges();
    zanPowerLine::Side side = zanPowerLine::INPUT;
    // No charge, a charge that is not a 1-D connector and a connector not owned by a mapped shaft
    // all end as null here. They share one error below, and the engine is returned without a
    // shaft.
    zanPowerLine::Unit* shaft =
        charges.empty()
            ? nullptr
            : shaftUnitOfConnector(std::dynamic_pointer_cast<Korvo::Physics1D::Charges::MateConnector>(charges.front()),
                                   side);
    if (shaft) {
        output->connect(zanPowerLine::OUTPUT, zanPowerLine::INPUT, shaft);
    } else {
        reportErrorFromKey(key, ZANKorvoError::MissingRigidBodyConnector, system);
    }
    return engineUnit;
}

zanDriveTrain::VelocityConstraintRef KorvoToZanMapper::map1DRotationalVelocityMotor(
    const Korvo::Physics1D::Interactions::RotationalVelocityMotor& motor) {
    std::vector<ConnectorPtr> charges = motor.charges();
    // A dynamic cast of null gives null, so a motor without charges, one whose body has no unit
    // and one whose unit is not rotational all leave through the same test below.
    auto* unit = dynamic_cast<zanPowerLine::RotationalUnit*>(charges.empty() ? nullptr
                                                                             : unitOfConnector(charges.front()));
    // The missing unit is tested first, and it returns null without a report from this method; the
    // speed is then not looked at.
    if (!unit || !checkSpeed(motor, "desired_speed", motor.desired_speed())) {
        return nullptr;
    }
    // Only NaN is refused, so infinite efforts pass as unlimited bounds. It has to be caught
    // before the swap, since comparing with NaN is false and would let it through into the force
    // range.
    for (const char* member : {"min_effort", "max_effort"}) {
        if (std::isnan(motor.getNumber(member))) {
            reportValue(ZANKorvoError::ValueNotFinite, motor, member, "nan");
            return nullptr;
        }
    }
    zanDriveTrain::VelocityConstraintRef constraint = new zanDriveTrain::VelocityConstraint(unit);
    double lower = motor.min_effort();
    double upper = motor.max_effort();
    // Bounds given the wrong way round are exchanged: 10 and -10 become the range -10 to 10.
    if (lower > upper) {
        std::swap(lower, upper);
    }
    constraint->setForceRange(zan::RangeReal(lower, upper));
    constraint->setName(mapName(motor.getName()));
    constraint->setTargetVelocity(motor.desired_speed());
    return constraint;
}

}  // namespace KorvoZan
