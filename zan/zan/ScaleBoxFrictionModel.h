#pragma once
// Friction bounded separately along each friction direction, scaled by the
// normal force.

#include "zan/FrictionModel.h"

namespace zan {

class ScaleBoxFrictionModel : public FrictionModel {
public:
    explicit ScaleBoxFrictionModel(SolveType type = SPLIT);

protected:
    ~ScaleBoxFrictionModel() override;
};

} // namespace zan
