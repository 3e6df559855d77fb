#pragma once
// Holds its degree of freedom at a position like a spring: stiffness from
// the row's compliance, damping from its relaxation time, force within the
// row's force range.

#include "zan/BasicControllerConstraint.h"

namespace zan {

class LockController : public BasicControllerConstraint {
public:
    explicit LockController(const ConstraintAngleBasedData& data, Real position = 0);

    void setPosition(Real position) { position_ = position; }
    Real getPosition() const { return position_; }

protected:
    ~LockController() override;
    Internal::Drive computeDrive(const Internal::DofContext& context) override;

private:
    Real position_;
};

} // namespace zan
