#pragma once
// Engine work that runs inside every step, right before and right after the
// integration, in the order the hooks were added; the power line solves its
// units here.

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zanSDK {

class StepHook : public zan::Referenced {
public:
    virtual void preIntegrate(const zan::TimeStamp& time);
    virtual void postIntegrate(const zan::TimeStamp& time);

protected:
    StepHook();
    ~StepHook() override;
};

} // namespace zanSDK
