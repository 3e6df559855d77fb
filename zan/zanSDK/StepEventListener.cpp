#include "zanSDK/StepEventListener.h"

namespace zanSDK {

StepEventListener::StepEventListener(int mask) : EventListener(mask) {}

StepEventListener::~StepEventListener() = default;

void StepEventListener::preCollide(const zan::TimeStamp&) {}
void StepEventListener::pre(const zan::TimeStamp&) {}
void StepEventListener::post(const zan::TimeStamp&) {}
void StepEventListener::last(const zan::TimeStamp&) {}

} // namespace zanSDK
