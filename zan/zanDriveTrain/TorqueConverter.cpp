/*
 * Looks up pump and turbine torques at the current velocity ratio and adds them as plain forces,
 * without a solver row. addCouplingRows keeps the step's torques in the pending fields; readBack
 * then moves them to the fields the getters read.
 */
#include "zanDriveTrain/TorqueConverter.h"

#include "internal/PowerLineRows.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace zanDriveTrain {

TorqueConverter::TorqueConverter() = default;

TorqueConverter::~TorqueConverter() = default;

bool TorqueConverter::insert(zan::Internal::LookupTable& table, zan::Real velocityRatio, zan::Real value,
                             const char* what) {
    if (!zan::isFinite(velocityRatio) || !zan::isFinite(value)) {
        SPDLOG_ERROR("Torque converter {} refuses the {} point ({}, {}): not finite numbers", getName().str(), what,
                     velocityRatio, value);
        return false;
    }
    table.insert(velocityRatio, value);
    return true;
}

bool TorqueConverter::insertEfficiencyLookupValue(zan::Real velocityRatio, zan::Real efficiency) {
    return insert(efficiency_, velocityRatio, efficiency, "efficiency");
}

bool TorqueConverter::insertGeometryFactorLookupValue(zan::Real velocityRatio, zan::Real geometryFactor) {
    return insert(geometryFactor_, velocityRatio, geometryFactor, "geometry factor");
}

std::size_t TorqueConverter::getCapacity(zanPowerLine::Side) const {
    return 1;
}

std::size_t TorqueConverter::addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real) {
    pendingPump_ = pendingTurbine_ = 0;
    zanPowerLine::Unit* pump = firstUnit(zanPowerLine::INPUT);
    zanPowerLine::Unit* turbine = firstUnit(zanPowerLine::OUTPUT);
    // The pending torques are 0 by now, so readBack reports 0 for a converter with an open side.
    if (!pump || !turbine) return rows.size();
    zan::Real w = pump->getRate();
    // A resting pump would divide by zero; the ratio chosen does not matter then, as w makes the
    // torque 0.
    zan::Real ratio = w != 0 ? turbine->getRate() / w : 0;
    // w * |w| keeps the sign of w: a factor of 2 and w = -3 give -18, so the pump gets +18,
    // against its turn.
    zan::Real absorbed = geometryFactor_.value(ratio, 0) * w * std::fabs(w);
    pendingPump_ = -absorbed;
    pendingTurbine_ = efficiency_.value(ratio, 1) * absorbed;
    rows.addForce(pump, pendingPump_);
    rows.addForce(turbine, pendingTurbine_);
    return rows.size();
}

void TorqueConverter::readBack(const zan::Internal::PowerLineRows& rows) {
    Connector::readBack(rows);
    pumpTorque_ = pendingPump_;
    turbineTorque_ = pendingTurbine_;
    pendingPump_ = pendingTurbine_ = 0;
}

} // namespace zanDriveTrain
