/*
 * Decides before each step which of two constraints carries the cup. The decision is made afresh
 * from the pump and the cup's leakage, so nothing is remembered between steps and an outside
 * change to either constraint is overwritten at the next one.
 */
#include "korvo.zan/SuctionCupStateToggler.h"

namespace KorvoZan {

namespace {

void setEnable(const zan::observer_ptr<zan::Constraint>& constraint, bool enable) {
    if (zan::Constraint* c = constraint.get()) {
        c->setEnable(enable);
    }
}

}  // namespace

SuctionCupStateToggler::SuctionCupStateToggler(zanModel::SuctionCup* cup, zan::Frame* frame_a, zan::Frame* frame_b,
                                               zan::Constraint* collapsed, zan::Constraint* resting,
                                               zanModel::VacuumSystem* vacuum_system)
    : zanSDK::StepEventListener(PRE_STEP | POST_STEP),
      cup(cup),
      frame_a(frame_a),
      frame_b(frame_b),
      constraint_a(collapsed),
      constraint_b(resting),
      vacuum_system(vacuum_system) {
    // Of the two step events, this class overrides just the pre-step one.
    setMask(PRE_STEP);
}

SuctionCupStateToggler::~SuctionCupStateToggler() = default;

bool SuctionCupStateToggler::sealed() const {
    const zanModel::VacuumSystem* vacuum = vacuum_system.get();
    // A missing pump system or cup counts as unsealed, which enables the resting constraint. The
    // limit is strict: a leakage of exactly 1e-5 is unsealed too.
    const zanModel::SuctionCup* suctionCup = cup.get();
    // A leakage area that is not a number is not below the limit.
    return vacuum && vacuum->getEnablePump() && suctionCup &&
           suctionCup->getCurrentLeakageArea() < SEALED_LEAKAGE_AREA;
}

void SuctionCupStateToggler::pre(const zan::TimeStamp& /*time*/) {
    if (sealed()) {
        setEnable(constraint_a, true);
        setEnable(constraint_b, false);
    } else {
        setEnable(constraint_a, false);
        setEnable(constraint_b, true);
    }
}

}  // namespace KorvoZan
