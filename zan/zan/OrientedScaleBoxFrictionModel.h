#pragma once
// Scaled box friction whose primary direction follows a reference frame.

#include "zan/ScaleBoxFrictionModel.h"
#include "zan/OrientedFriction.h"

namespace zan {

class OrientedScaleBoxFrictionModel : public ScaleBoxFrictionModel, public OrientedFriction {
public:
    OrientedScaleBoxFrictionModel(const Frame* referenceFrame, const Vec3& primaryDirection, SolveType type = SPLIT);

protected:
    ~OrientedScaleBoxFrictionModel() override;
};

} // namespace zan
