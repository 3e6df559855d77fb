#include "zanModel/SuctionGripper.h"

#include "internal/RefLists.h"
#include "internal/SuctionStepper.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

namespace zanModel {

SuctionGripper::SuctionGripper(zan::RigidBody* holder) : holder_(holder), vacuumSystem_(new VacuumSystem(0.5)) {}

SuctionGripper::~SuctionGripper() = default;

zan::RigidBody* SuctionGripper::getRigidBody() const {
    return holder_.get();
}

bool SuctionGripper::addSuctionCup(SuctionCup* cup) {
    return zan::Internal::append(cups_, cup);
}

bool SuctionGripper::removeSuctionCup(SuctionCup* cup) {
    if (cup) cup->release();
    return zan::Internal::erase(cups_, cup);
}

void SuctionGripper::updateCups(zanSDK::Simulation* simulation) {
    for (const SuctionCupRef& cup : zan::Vector<SuctionCupRef>(cups_)) cup->update(simulation, vacuumSystem_.get());
}

void SuctionGripper::addNotification(zanSDK::Simulation* simulation) {
    zan::ref_ptr<zan::Internal::SuctionStepper> stepper = new zan::Internal::SuctionStepper(this, simulation);
    stepper_ = stepper.get();
    simulation->add(stepper.get());
}

void SuctionGripper::removeNotification(zanSDK::Simulation* simulation) {
    for (const SuctionCupRef& cup : cups_) cup->release();
    if (stepper_) simulation->remove(stepper_.get());
}

} // namespace zanModel
