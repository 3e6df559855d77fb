#pragma once
// Drives a rotational unit of a power line at a target angular velocity
// with a torque inside its row's force range; the row's compliance lets the
// speed yield per unit of torque. It acts while it is enabled, in a
// simulation, and its unit is stepped by a power line of that simulation.

#include "zan/Constraint.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/PowerLineRowSource.h"
#include "zanPowerLine/RotationalUnit.h"

namespace zanDriveTrain {

class VelocityConstraint : public zan::Constraint, public zan::Internal::PowerLineRowSource {
public:
    // A null unit is logged; the constraint then acts on nothing.
    explicit VelocityConstraint(zanPowerLine::RotationalUnit* unit);

    void setTargetVelocity(zan::Real velocity) { targetVelocity_ = velocity; }
    zan::Real getTargetVelocity() const { return targetVelocity_; }
    zanPowerLine::RotationalUnit* getUnit() const { return unit_.get(); }
    // The torque it gave its unit in the last step.
    zan::Real getCurrentTorque() const { return currentTorque_; }

    // Engine use.
    void addRows(zan::Internal::PowerLineRows& rows, zan::Real h) override;
    void readBack(const zan::Internal::PowerLineRows& rows) override;

protected:
    ~VelocityConstraint() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const zan::AffineMatrix4x4& first,
                            const zan::AffineMatrix4x4& second) override;

private:
    zanPowerLine::RotationalUnitRef unit_;
    zan::Real targetVelocity_ = 0;
    zan::Real currentTorque_ = 0;
    bool acting_ = false;
    std::size_t row_ = 0;
};

using VelocityConstraintRef = zan::ref_ptr<VelocityConstraint>;

} // namespace zanDriveTrain
