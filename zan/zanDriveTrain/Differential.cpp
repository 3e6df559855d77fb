/*
 * Couples one input unit to two outputs by adding constraint rows to the solver's list. The
 * setters validate the ratio and slip torque, which addCouplingRows() reads afresh whenever it is
 * called, so changes show up in the next rows built.
 */
#include "zanDriveTrain/Differential.h"

#include "internal/PowerLineRows.h"
#include "zan/DynamicsSystem.h"

#include <spdlog/spdlog.h>

namespace zanDriveTrain {

using zanPowerLine::INPUT;
using zanPowerLine::OUTPUT;

Differential::Differential(zan::Real ratio, bool lock, zan::Real limitedSlipTorque) : lock_(lock) {
    setGearRatio(ratio);
    setLimitedSlipTorque(limitedSlipTorque);
}

Differential::~Differential() = default;

bool Differential::setGearRatio(zan::Real ratio) {
    if (!zan::isFinite(ratio)) {
        SPDLOG_ERROR("Gear ratio {} of differential {} is not a finite number and is refused", ratio,
                     getName().str());
        return false;
    }
    ratio_ = ratio;
    return true;
}

bool Differential::setLimitedSlipTorque(zan::Real torque) {
    // Written as a negated comparison so that NaN is refused too, while infinity passes and leaves
    // the lock unlimited.
    if (!(torque > 0)) {
        SPDLOG_ERROR("Limited-slip torque {} of differential {} is not a positive number and is refused", torque,
                     getName().str());
        return false;
    }
    limitedSlipTorque_ = torque;
    return true;
}

std::size_t Differential::getCapacity(zanPowerLine::Side side) const {
    return side == INPUT ? 1 : 2;
}

std::size_t Differential::addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real) {
    zan::Vector<zanPowerLine::Unit*> in = getUnits(INPUT);
    zan::Vector<zanPowerLine::Unit*> out = getUnits(OUTPUT);
    if (in.size() != 1 || out.size() != 2) return rows.size();
    const zan::Real compliance = zan::DynamicsSystem::DEFAULT_COMPLIANCE;
    // With ratio 4 each output has coefficient -2: outputs at 10 and 20 need the input at 60, four
    // times their mean of 15.
    std::size_t split = addRow(rows, {{in[0], 1.0}, {out[0], -ratio_ / 2}, {out[1], -ratio_ / 2}}, 0, compliance);
    if (lock_)
        rows.add({{out[0], 1.0}, {out[1], -1.0}}, 0, compliance,
                 zan::RangeReal(-limitedSlipTorque_, limitedSlipTorque_));
    // The split row's result is returned even when a lock row follows it.
    return split;
}

} // namespace zanDriveTrain
