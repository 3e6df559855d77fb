#pragma once
// A power-line unit that slides: its position, velocity and mass (the
// unit's inertia).

#include "zan/ref_ptr.h"
#include "zanPowerLine/Unit.h"

namespace zanPowerLine {

class TranslationalUnit : public Unit {
public:
    TranslationalUnit();

    bool setMass(zan::Real mass) { return setInertia(mass); }
    zan::Real getMass() const { return getInertia(); }
    void setPosition(zan::Real position) { coordinate_ = position; }
    zan::Real getPosition() const { return coordinate_; }
    void setVelocity(zan::Real velocity) { rate_ = velocity; }
    zan::Real getVelocity() const { return rate_; }
    // A force for the coming step only; loads added in one step add up.
    void addLoad(zan::Real force) { load_ += force; }
    zan::Real getLoad() const { return load_; }

protected:
    ~TranslationalUnit() override;
};

using TranslationalUnitRef = zan::ref_ptr<TranslationalUnit>;

} // namespace zanPowerLine
