#pragma once
// A suction gripper: an assembly on the rigid body that holds its suction
// cups, with the vacuum system that serves them. While the gripper is in a
// simulation its cups are probed and hold or let go once per step, before
// the collision detection, in the order they were added; the cups that
// hold one body share its load, and let go of it together when it pulls
// harder than their holding forces together.

#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanModel/SuctionCup.h"
#include "zanModel/VacuumSystem.h"
#include "zanSDK/Assembly.h"

namespace zan::Internal {
class SuctionStepper;
}

namespace zanModel {

class SuctionGripper : public zanSDK::Assembly {
public:
    // Starts with a vacuum system of level 0.5 whose pump is off.
    explicit SuctionGripper(zan::RigidBody* holder);

    zan::RigidBody* getRigidBody() const;
    // Null leaves the cups without vacuum.
    void setVacuumSystem(VacuumSystem* vacuumSystem) { vacuumSystem_ = vacuumSystem; }
    VacuumSystem* getVacuumSystem() const { return vacuumSystem_.get(); }

    // False for null or a cup added already.
    bool addSuctionCup(SuctionCup* cup);
    bool removeSuctionCup(SuctionCup* cup);
    const zan::Vector<SuctionCupRef>& getSuctionCups() const { return cups_; }

    void addNotification(zanSDK::Simulation* simulation) override;
    void removeNotification(zanSDK::Simulation* simulation) override;

    // Engine use: one step of the cups.
    void updateCups(zanSDK::Simulation* simulation);

protected:
    ~SuctionGripper() override;

private:
    void tearOffOverloadedCups(const zan::Vector<SuctionCupRef>& cups);

    zan::ref_ptr<zan::RigidBody> holder_;
    VacuumSystemRef vacuumSystem_;
    zan::Vector<SuctionCupRef> cups_;
    zan::observer_ptr<zan::Internal::SuctionStepper> stepper_;
};

using SuctionGripperRef = zan::ref_ptr<SuctionGripper>;

} // namespace zanModel
