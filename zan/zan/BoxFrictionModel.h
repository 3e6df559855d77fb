#pragma once
// Friction bounded separately along each of the two friction directions.

#include "zan/FrictionModel.h"

namespace zan {

class BoxFrictionModel : public FrictionModel {
public:
    explicit BoxFrictionModel(SolveType type = SPLIT);

protected:
    ~BoxFrictionModel() override;
};

} // namespace zan
