/*
 * Turns the gear's angle drift since its anchor into a row target and compliance, so the solver
 * pulls the ratio back like a damped spring.
 */
#include "zanDriveTrain/HolonomicGear.h"

#include "internal/Regularization.h"
#include "zan/DynamicsSystem.h"

namespace zanDriveTrain {

HolonomicGear::HolonomicGear(zan::Real ratio)
    : SlipGear(ratio), viscousDamping_(zan::DynamicsSystem::DEFAULT_RELAXATION_TIME) {}

HolonomicGear::~HolonomicGear() = default;

void HolonomicGear::rowTargetAndCompliance(zan::Real h, zan::Real& target, zan::Real& compliance) const {
    const zanPowerLine::Unit* in = firstUnit(zanPowerLine::INPUT);
    const zanPowerLine::Unit* out = firstUnit(zanPowerLine::OUTPUT);
    zan::Real inAngle = in ? in->getCoordinate() : 0;
    zan::Real outAngle = out ? out->getCoordinate() : 0;
    // A different unit on either side restarts the anchor; the error then begins at 0 instead of
    // jumping by the new unit's angle.
    if (!anchored_ || anchoredUnits_[0] != in || anchoredUnits_[1] != out) {
        anchored_ = true;
        anchoredUnits_[0] = in;
        anchoredUnits_[1] = out;
        anchor_[0] = inAngle;
        anchor_[1] = outAngle;
    }
    // With ratio 2, an input turned by 1.0 and an output by 0.4 leave an error of 1.0 - 2 * 0.4 =
    // 0.2.
    zan::Real error = (inAngle - anchor_[0]) - getGearRatio() * (outAngle - anchor_[1]);
    zan::Real c = getViscousCompliance();
    zan::Real t = getViscousDamping();
    // The negated comparisons catch NaN as well.
    if (!(c >= 0) || !zan::isFinite(c) || !(t >= 0) || !zan::isFinite(t)) {
        // Not a spring the solver can hold: no coupling.
        compliance = zan::Infinity;
        target = 0;
        return;
    }
    zan::Internal::Regularization r = zan::Internal::Regularization::of(c, t, h);
    target = -r.erp * error / h;
    compliance = r.cfm;
}

} // namespace zanDriveTrain
