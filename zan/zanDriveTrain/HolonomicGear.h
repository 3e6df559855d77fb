#pragma once
// A gear that keeps its angles in ratio, not only its rates: the input's
// turn since the gear first stepped stays `ratio` times the output's, held
// like a spring whose compliance is the viscous compliance and whose
// relaxation time is the viscous damping.

#include "zanDriveTrain/SlipGear.h"

namespace zanDriveTrain {

class HolonomicGear : public SlipGear {
public:
    explicit HolonomicGear(zan::Real ratio = 1.0);

    void setViscousDamping(zan::Real relaxationTime) { viscousDamping_ = relaxationTime; }
    zan::Real getViscousDamping() const { return viscousDamping_; }

protected:
    ~HolonomicGear() override;
    void rowTargetAndCompliance(zan::Real h, zan::Real& target, zan::Real& compliance) const override;

private:
    zan::Real viscousDamping_;
    // The angles when the gear first stepped with both units.
    mutable bool anchored_ = false;
    mutable const zanPowerLine::Unit* anchoredUnits_[2] = {nullptr, nullptr};
    mutable zan::Real anchor_[2] = {0, 0};
};

using HolonomicGearRef = zan::ref_ptr<HolonomicGear>;

} // namespace zanDriveTrain
