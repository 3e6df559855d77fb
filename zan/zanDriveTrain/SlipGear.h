#pragma once
// A gear that slips: its rates yield by the viscous compliance per unit of
// the torque it carries (slip rate = compliance * torque).

#include "zanDriveTrain/Gear.h"

namespace zanDriveTrain {

class SlipGear : public Gear {
public:
    explicit SlipGear(zan::Real ratio = 1.0);

    void setViscousCompliance(zan::Real compliance) { viscousCompliance_ = compliance; }
    zan::Real getViscousCompliance() const { return viscousCompliance_; }

protected:
    ~SlipGear() override;
    void rowTargetAndCompliance(zan::Real h, zan::Real& target, zan::Real& compliance) const override;

private:
    zan::Real viscousCompliance_;
};

using SlipGearRef = zan::ref_ptr<SlipGear>;

} // namespace zanDriveTrain
