/*
 * Couples one input to one output with a single constraint row. addCouplingRows() asks the virtual
 * rowTargetAndCompliance() for the row's right-hand side and softness, so a derived class can
 * change these and keep the rest.
 */
#include "zanDriveTrain/Gear.h"

#include "internal/PowerLineRows.h"
#include "zan/DynamicsSystem.h"

#include <spdlog/spdlog.h>

namespace zanDriveTrain {

// Starts at 1 so that a refused ratio leaves a usable one.
Gear::Gear(zan::Real ratio) : ratio_(1.0) {
    setGearRatio(ratio);
}

Gear::~Gear() = default;

bool Gear::setGearRatio(zan::Real ratio) {
    if (!zan::isFinite(ratio)) {
        SPDLOG_ERROR("Gear ratio {} of {} is not a finite number and is refused", ratio, getName().str());
        return false;
    }
    ratio_ = ratio;
    return true;
}

std::size_t Gear::getCapacity(zanPowerLine::Side) const {
    return 1;
}

// The rigid case: no speed offset, and only the default compliance.
void Gear::rowTargetAndCompliance(zan::Real, zan::Real& target, zan::Real& compliance) const {
    target = 0;
    compliance = zan::DynamicsSystem::DEFAULT_COMPLIANCE;
}

std::size_t Gear::addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real h) {
    zanPowerLine::Unit* in = firstUnit(zanPowerLine::INPUT);
    zanPowerLine::Unit* out = firstUnit(zanPowerLine::OUTPUT);
    zan::Real target = 0;
    zan::Real compliance = 0;
    rowTargetAndCompliance(h, target, compliance);
    // A compliance that is not a finite number couples nothing.
    if (!in || !out || !zan::isFinite(target) || !(compliance >= 0) || !zan::isFinite(compliance))
        return rows.size();
    // With ratio 3 and target 0, an output at 10 holds the input near 30.
    return addRow(rows, {{in, 1.0}, {out, -ratio_}}, target, compliance);
}

} // namespace zanDriveTrain
