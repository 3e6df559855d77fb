#pragma once
// Friction inside the cone of the coefficient times the normal force. Exact
// cone projection is a stored switch: the contacts use the pyramid that
// ODE's friction approximation solves.

#include "zan/FrictionModel.h"

namespace zan {

class IterativeProjectedConeFriction : public FrictionModel {
public:
    explicit IterativeProjectedConeFriction(SolveType type = SPLIT);

    void setEnableDirectExactConeProjection(bool enable) { exactConeProjection_ = enable; }
    bool getEnableDirectExactConeProjection() const { return exactConeProjection_; }

protected:
    ~IterativeProjectedConeFriction() override;

private:
    bool exactConeProjection_ = false;
};

} // namespace zan
