#pragma once
// Ties an actuator's unit to the one free degree of freedom of a joint. The
// power line drives the joint through an ODE motor whose target rate and
// compliance are the unit's response, then moves the unit at the rate the
// joint reached; so the joint turns with the unit and the unit feels the
// joint's load.

#include "zan/Angle.h"
#include "zan/Constraint1DOF.h"
#include "zan/ref_ptr.h"

namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class ActuatorDrive;

class JointCoupling {
public:
    // A joint whose degree of freedom is not of the type given (or none) is
    // logged and leaves the coupling without effect.
    JointCoupling(Constraint1DOF* joint, Angle::Type type, const char* actuatorKind);
    // Out of line, where the drive it holds is a whole type.
    ~JointCoupling();

    Constraint1DOF* getJoint() const { return joint_.get(); }
    bool isValid() const { return drive_.valid(); }
    // Whether the simulation steps the joint now.
    bool takesPart(const zanSDK::Simulation* simulation) const;
    // Drives the joint for the coming step.
    void drive(zanSDK::Simulation* simulation, Real speed, Real compliance, Real h);
    // Leaves the joint alone for the coming step.
    void idle();
    // The joint's rate as the last step left it.
    Real getJointSpeed() const { return joint_->getCurrentSpeed(); }
    ActuatorDrive* getDrive() const { return drive_.get(); }

    // The force the joint put on the unit in the last step.
    Real getLoad() const { return load_; }
    void setLoad(Real load) { load_ = load; }

private:
    ref_ptr<Constraint1DOF> joint_;
    ref_ptr<ActuatorDrive> drive_;
    Real load_ = 0;
};

} // namespace zan::Internal
