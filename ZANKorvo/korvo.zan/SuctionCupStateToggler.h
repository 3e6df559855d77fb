#pragma once
// Before every step, holds a six-degree-of-freedom suction cup on its
// gripper by the collapsed joint while the cup seals under vacuum (the pump
// on and the cup's leakage area below 1e-5), and by the resting joint
// otherwise. It observes everything it is given, the cup included, so an
// object deleted before the toggler is left alone rather than read.

#include "zan/Constraint.h"
#include "zan/Frame.h"
#include "zan/observer_ptr.h"
#include "zanModel/SuctionCup.h"
#include "zanModel/VacuumSystem.h"
#include "zanSDK/StepEventListener.h"

namespace KorvoZan {

class SuctionCupStateToggler : public zanSDK::StepEventListener {
public:
    static constexpr double SEALED_LEAKAGE_AREA = 1e-5;

    // `collapsed` holds the cup while it grips, `resting` while it does not;
    // the two frames are kept for the cup's mesh deformer. Null arguments
    // are allowed.
    SuctionCupStateToggler(zanModel::SuctionCup* cup, zan::Frame* frame_a, zan::Frame* frame_b,
                           zan::Constraint* collapsed, zan::Constraint* resting, zanModel::VacuumSystem* vacuum_system);

    void pre(const zan::TimeStamp& time) override;

    zanModel::SuctionCup* getCup() const { return cup.get(); }
    zan::Frame* getFrameA() const { return frame_a.get(); }
    zan::Frame* getFrameB() const { return frame_b.get(); }
    zan::Constraint* getCollapsedConstraint() const { return constraint_a.get(); }
    zan::Constraint* getRestingConstraint() const { return constraint_b.get(); }
    zanModel::VacuumSystem* getVacuumSystem() const { return vacuum_system.get(); }

protected:
    ~SuctionCupStateToggler() override;

private:
    bool sealed() const;

    zan::observer_ptr<zanModel::SuctionCup> cup;
    zan::observer_ptr<zan::Frame> frame_a;
    zan::observer_ptr<zan::Frame> frame_b;
    zan::observer_ptr<zan::Constraint> constraint_a;
    zan::observer_ptr<zan::Constraint> constraint_b;
    zan::observer_ptr<zanModel::VacuumSystem> vacuum_system;
};

using SuctionCupStateTogglerRef = zan::ref_ptr<SuctionCupStateToggler>;

}  // namespace KorvoZan
