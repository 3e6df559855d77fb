#pragma once
// A suction cup on a rigid body. Its lip is a circle of the lip radius
// around the point the resting height out from the body's origin along the
// lip normal (in the body's coordinates), facing along that normal. Each
// step its gripper probes the lip at its lip points: the gap between each
// point and the nearest surface ahead of it, up to the lip reach, times the
// point's share of the lip's length gives the leakage area. While its
// gripper's pump is on and the leakage area stays below 1e-5, the cup holds
// the dynamic body that most lip points touch, locked where it is, from the
// step it seals in; it lets go in the step the pump goes off or the lip
// leaks. The vacuum holds against a pull along the lip normal of at most
// the pressure difference (the vacuum level times atmospheric pressure)
// times the lip's area; its gripper tears off the cups whose load goes
// beyond that, and such a cup holds again only once its seal has broken.

#include "zan/LockJoint.h"
#include "zan/Object.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zanSDK {
class Simulation;
}

namespace zanModel {

class VacuumSystem;

class SuctionCup : public zan::Object {
public:
    // Below this leakage area a cup under vacuum holds.
    static constexpr zan::Real SEALED_LEAKAGE_AREA = 1e-5;
    // The pressure a vacuum level is a fraction of, in pascals.
    static constexpr zan::Real ATMOSPHERIC_PRESSURE = 101325;

    // Values that make no lip (a null body, a radius, point count, normal
    // or reach that is not positive) are logged; the cup then never holds.
    SuctionCup(zan::RigidBody* body, zan::Real lipRadius, zan::Real restingHeight, unsigned long numLipPoints,
               const zan::Vec3& lipNormal, zan::Real lipReach);

    zan::RigidBody* getRigidBody() const;
    void setLipRadius(zan::Real radius) { lipRadius_ = radius; }
    zan::Real getLipRadius() const { return lipRadius_; }
    void setRestingHeight(zan::Real height) { restingHeight_ = height; }
    zan::Real getRestingHeight() const { return restingHeight_; }
    void setNumLipPoints(unsigned long count) { numLipPoints_ = count; }
    unsigned long getNumLipPoints() const { return numLipPoints_; }
    void setLipNormal(const zan::Vec3& normal) { lipNormal_ = normal; }
    const zan::Vec3& getLipNormal() const { return lipNormal_; }
    void setLipReach(zan::Real reach) { lipReach_ = reach; }
    zan::Real getLipReach() const { return lipReach_; }
    bool isValid() const;

    // As the last probe found it; the whole open lip before any probe, and
    // infinity for a cup without a lip.
    zan::Real getCurrentLeakageArea() const { return leakageArea_; }
    // The body the cup holds, or null.
    zan::RigidBody* getHeldBody() const { return held_.get(); }
    // The most the vacuum holds against a pull along the lip normal:
    // level x ATMOSPHERIC_PRESSURE x pi x lip radius squared (0 without a
    // vacuum system or a lip).
    zan::Real getHoldingForce(const VacuumSystem* vacuum) const;
    // The pull along the lip normal that the hold carried in the last step
    // (negative where the held body presses on the lip); 0 holding nothing.
    zan::Real getPull() const;
    // True from a tear-off until the seal breaks or the pump goes off.
    bool isTornOff() const { return tornOff_; }

    // Engine use, by the gripper once per step: probes the lip, then holds
    // or lets go.
    void update(zanSDK::Simulation* simulation, const VacuumSystem* vacuum);
    void release();
    // Lets go of a load beyond the vacuum's hold.
    void tearOff();

protected:
    ~SuctionCup() override;

private:
    // Measures the leakage area and returns the dynamic body most lip
    // points touch, or null.
    zan::RigidBody* probe(const zanSDK::Simulation& simulation);
    void hold(zanSDK::Simulation* simulation, zan::RigidBody* target);
    zan::Real openArea() const;

    zan::ref_ptr<zan::RigidBody> body_;
    zan::Real lipRadius_;
    zan::Real restingHeight_;
    unsigned long numLipPoints_;
    zan::Vec3 lipNormal_;
    zan::Real lipReach_;
    zan::Real leakageArea_;
    zan::ref_ptr<zan::LockJoint> lock_;
    zan::observer_ptr<zan::RigidBody> held_;
    zan::observer_ptr<zanSDK::Simulation> simulation_;
    bool tornOff_ = false;
};

using SuctionCupRef = zan::ref_ptr<SuctionCup>;

} // namespace zanModel
