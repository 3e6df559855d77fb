#pragma once
// The vacuum source of a suction gripper: its pump and the vacuum level it
// draws (a fraction of the surrounding pressure). Its cups hold while the
// pump is on and the level is above 0.

#include "zan/Math.h"
#include "zan/Object.h"
#include "zan/ref_ptr.h"

namespace zanModel {

class VacuumSystem : public zan::Object {
public:
    // A level outside 0 to 1 (or not a number) is logged and read as 0.
    explicit VacuumSystem(zan::Real vacuumLevel = 0.5);

    // A level outside 0 to 1 (or not a number) is refused and logged.
    bool setVacuumLevel(zan::Real level);
    zan::Real getVacuumLevel() const { return level_; }
    void setEnablePump(bool enable) { pump_ = enable; }
    bool getEnablePump() const { return pump_; }

protected:
    ~VacuumSystem() override;

private:
    zan::Real level_ = 0;
    bool pump_ = false;
};

using VacuumSystemRef = zan::ref_ptr<VacuumSystem>;

} // namespace zanModel
