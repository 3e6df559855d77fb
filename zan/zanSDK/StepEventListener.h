#pragma once
// Notified around each step: before collision detection (PRE_COLLIDE), after
// it and before integration (PRE_STEP), after integration (POST_STEP) and
// last (LAST_STEP). The mask selects the events; the hooks do nothing unless
// replaced.

#include "zan/Math.h"
#include "zanSDK/EventListener.h"

namespace zanSDK {

class StepEventListener : public EventListener {
public:
    enum ActivationMask { PRE_COLLIDE = 1, PRE_STEP = 2, POST_STEP = 4, LAST_STEP = 8, ALL = 15 };

    explicit StepEventListener(int mask = ALL);

    virtual void preCollide(const zan::TimeStamp& time);
    virtual void pre(const zan::TimeStamp& time);
    virtual void post(const zan::TimeStamp& time);
    virtual void last(const zan::TimeStamp& time);

protected:
    ~StepEventListener() override;
};

} // namespace zanSDK
