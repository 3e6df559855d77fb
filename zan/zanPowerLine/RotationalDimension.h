#pragma once
// The rotational side of a power-line unit: where torque loads reach it.

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/observer_ptr.h"

namespace zanPowerLine {

class RotationalUnit;

class RotationalDimension : public zan::Referenced {
public:
    explicit RotationalDimension(RotationalUnit* unit);

    // Adds a torque that acts on the unit in the coming step only.
    void addLoad(zan::Real torque);
    // The torque gathered for the coming step.
    zan::Real getLoad() const;
    RotationalUnit* getUnit() const { return unit_.get(); }

protected:
    ~RotationalDimension() override;

private:
    zan::observer_ptr<RotationalUnit> unit_;
};

} // namespace zanPowerLine
