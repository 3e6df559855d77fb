#pragma once
// Friction inside the cone of the coefficient times the normal force: a
// contact point that slips is braked along the cone's force, a point at rest
// held by the pyramid (internal/ContactFriction.h). Exact cone projection is
// a stored switch.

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
