/*
 * Runs the cups of one gripper through a simulation's steps. Entering a simulation adds a stepper
 * to it. Each updateCups first judges the loads the cups carried in the last step, then lets each
 * cup probe, hold or let go. Leaving releases the cups and removes the stepper.
 */
#include "zanModel/SuctionGripper.h"

#include "internal/SuctionStepper.h"
#include "zan/RefLists.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

#include <algorithm>
#include <vector>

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
    const zan::Vector<SuctionCupRef> cups = cups_;
    // Before the updates: a torn-off cup is marked, so its update does not grab the load again.
    tearOffOverloadedCups(cups);
    for (const SuctionCupRef& cup : cups) cup->update(simulation, vacuumSystem_.get());
}

void SuctionGripper::tearOffOverloadedCups(const zan::Vector<SuctionCupRef>& cups) {
    // The cups that hold one body share its load: together they hold up to
    // the sum of their holding forces, and beyond it they all let go.
    struct Load {
        zan::RigidBody* body;
        zan::Real pull;
        zan::Real holding;
    };
    std::vector<Load> loads;
    for (const SuctionCupRef& cup : cups) {
        zan::RigidBody* held = cup->getHeldBody();
        if (!held) continue;
        auto load = std::find_if(loads.begin(), loads.end(), [held](const Load& l) { return l.body == held; });
        if (load == loads.end()) load = loads.insert(loads.end(), Load{held, 0, 0});
        load->pull += cup->getPull();
        load->holding += cup->getHoldingForce(vacuumSystem_.get());
    }
    for (const Load& load : loads) {
        // The sums decide, not single cups: at level 0.5 and lip radius 0.02 each cup holds about
        // 63.7, so two cups pulled with 100 and 20 stay on, as 120 is below 127.3.
        if (!(load.pull > load.holding)) continue;
        for (const SuctionCupRef& cup : cups)
            if (cup->getHeldBody() == load.body) cup->tearOff();
    }
}

void SuctionGripper::addNotification(zanSDK::Simulation* simulation) {
    zan::ref_ptr<zan::Internal::SuctionStepper> stepper = new zan::Internal::SuctionStepper(this, simulation);
    // The member only observes the stepper; the local reference keeps it alive until add has run.
    stepper_ = stepper.get();
    simulation->add(stepper.get());
}

void SuctionGripper::removeNotification(zanSDK::Simulation* simulation) {
    for (const SuctionCupRef& cup : cups_) cup->release();
    if (stepper_) simulation->remove(stepper_.get());
}

} // namespace zanModel
