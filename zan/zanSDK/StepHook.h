#pragma once
// Engine work that runs inside every step, in the order the hooks were
// added: before the collision detection (after the pre-collide listeners,
// with every body where they left it), and right before and right after the
// integration. The power line solves its units around the integration;
// suction grippers hold or let go before the collision detection, so that
// what they hold or drop counts from that step on.
//
// A hook whose work stands ODE steps no longer than some bound says so
// (getLongestStep): the simulation then takes each step in equal parts no
// longer than the shortest such bound, each part a step of the engine's own
// (the hooks, the collision detection, ODE's step) of that length, while
// its listeners and its time see one step (see Simulation::stepForward).

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zanSDK {

class StepHook : public zan::Referenced {
public:
    virtual void beforeCollide(const zan::TimeStamp& time);
    virtual void preIntegrate(const zan::TimeStamp& time);
    virtual void postIntegrate(const zan::TimeStamp& time);
    // The longest ODE step the hook's work stands; infinite, no bound, by
    // default.
    virtual zan::Real getLongestStep() const;

protected:
    StepHook();
    ~StepHook() override;
};

} // namespace zanSDK
