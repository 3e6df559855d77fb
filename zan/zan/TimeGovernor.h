#pragma once
// The simulation's clock: the fixed time step and the current time.

#include "zan/Math.h"
#include "zan/Referenced.h"

namespace zan {

class TimeGovernor : public Referenced {
public:
    TimeGovernor();

    // A step that is not a positive finite number is refused and logged.
    bool setTimeStep(Real step);
    Real getTimeStep() const { return timeStep_; }
    // A time that is not a finite number is refused and logged.
    bool setTimeStamp(TimeStamp time);
    TimeStamp getTimeStamp() const { return timeStamp_; }

protected:
    ~TimeGovernor() override;

private:
    Real timeStep_ = 1.0 / 60.0;
    TimeStamp timeStamp_ = 0;
};

} // namespace zan
