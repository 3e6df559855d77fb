#include "zanSDK/StepHook.h"

namespace zanSDK {

StepHook::StepHook() = default;
StepHook::~StepHook() = default;

void StepHook::beforeCollide(const zan::TimeStamp&) {}
void StepHook::preIntegrate(const zan::TimeStamp&) {}
void StepHook::postIntegrate(const zan::TimeStamp&) {}

zan::Real StepHook::getLongestStep() const {
    return zan::Infinity;
}

} // namespace zanSDK
