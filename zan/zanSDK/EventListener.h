#pragma once
// Base of everything a simulation notifies: a mask of the events wanted and
// the simulation it was added to.

#include "zan/Component.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zanSDK {

class Simulation;

class EventListener : public zan::Component {
public:
    void setMask(int mask) { mask_ = mask; }
    int getMask() const { return mask_; }
    Simulation* getSimulation() const { return simulation_.get(); }

    // Called when the listener is added to, and removed from, a simulation.
    virtual void addNotification() {}
    virtual void removeNotification() {}

protected:
    explicit EventListener(int mask);
    ~EventListener() override;

private:
    friend class Simulation;
    void setSimulation(Simulation* simulation);

    int mask_;
    zan::observer_ptr<Simulation> simulation_;
};

using EventListenerRef = zan::ref_ptr<EventListener>;

} // namespace zanSDK
