#pragma once
// A one-row controller of one degree of freedom of a constraint, acting
// through an ODE angular motor (rotational) or linear motor (translational)
// between the constraint's bodies, or through stops: the angular motor's
// for a rotational degree of freedom, a contact row at the first
// attachment's origin for a translational one. Its row's force range bounds
// a motor's force; a range with different ends is met by a fixed force at
// the centre of the range plus the motor's symmetric bound (an infinite end
// leaves the force unbounded). Position-holding controllers turn the row's
// compliance and relaxation time into the motor's target speed and
// compliance as ODE does for its stops.

#include "zan/ConstraintAngleBasedData.h"
#include "zan/ElementaryConstraint.h"
#include "zan/OdeFwd.h"

#include <memory>

struct dJointFeedback;

namespace zan::Internal {
class ContactRows;
struct DofContext;
struct Drive;
}

namespace zan {

class BasicControllerConstraint : public ElementaryConstraint {
public:
    const ConstraintAngleBasedData& getData() const { return data_; }
    Angle* getAngle() const { return data_.getAngle(); }
    Real getCurrentForce(std::size_t row = 0) const override;

    // Engine use, once per step while the constraint is simulated.
    void applyToOde(const Internal::DofContext& context);
    void readBack();
    // Takes the controller out of the step, keeping its ODE joint.
    void suspendOde();
    void releaseOde();

protected:
    BasicControllerConstraint(const ConstraintAngleBasedData& data, const Name& name);
    ~BasicControllerConstraint() override;

    virtual Internal::Drive computeDrive(const Internal::DofContext& context) = 0;
    // Holds the degree of freedom at `target` as a spring of the row's
    // compliance and relaxation time.
    Internal::Drive holdAt(Real target, const Internal::DofContext& context) const;

private:
    void ensureJoint(const Internal::DofContext& context);
    void setParam(int parameter, Real value);
    void applyMotor(const Internal::Drive& drive, const Internal::DofContext& context);
    void applyStops(const Internal::Drive& drive, const Internal::DofContext& context);
    void applyLinearStops(const Internal::Drive& drive, const Internal::DofContext& context);

    ConstraintAngleBasedData data_;
    dxJoint* joint_ = nullptr;
    bool jointRotational_ = true;
    std::unique_ptr<dJointFeedback> feedback_;
    std::unique_ptr<Internal::ContactRows> linearStops_;
    bool active_ = false;
    Real sign_ = 1;
    Vec3 axis_;
    Real bias_ = 0;
    Real currentForce_ = 0;
};

} // namespace zan
