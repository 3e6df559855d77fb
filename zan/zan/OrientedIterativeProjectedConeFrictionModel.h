#pragma once
// Cone friction whose primary direction follows a reference frame.

#include "zan/IterativeProjectedConeFriction.h"
#include "zan/OrientedFriction.h"

namespace zan {

class OrientedIterativeProjectedConeFrictionModel : public IterativeProjectedConeFriction, public OrientedFriction {
public:
    OrientedIterativeProjectedConeFrictionModel(const Frame* referenceFrame, const Vec3& primaryDirection, SolveType type = SPLIT);

protected:
    ~OrientedIterativeProjectedConeFrictionModel() override;
};

} // namespace zan
