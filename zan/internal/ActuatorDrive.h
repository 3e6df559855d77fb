#pragma once
// The motor by which an actuator makes its joint follow the power line: a
// target rate that yields by a compliance under the joint's load, solved by
// ODE together with the joint.

#include "zan/BasicControllerConstraint.h"

namespace zan::Internal {

class ActuatorDrive : public BasicControllerConstraint {
public:
    explicit ActuatorDrive(const ConstraintAngleBasedData& data);

    void set(Real speed, Real compliance) {
        speed_ = speed;
        compliance_ = compliance;
    }

protected:
    ~ActuatorDrive() override;
    Drive computeDrive(const DofContext& context) override;

private:
    Real speed_ = 0;
    Real compliance_ = 0;
};

} // namespace zan::Internal
