/*
 * Passes the solve type to the box friction and the frame and direction to OrientedFriction,
 * adding no behaviour.
 */
#include "zan/OrientedScaleBoxFrictionModel.h"

namespace zan {

OrientedScaleBoxFrictionModel::OrientedScaleBoxFrictionModel(const Frame* referenceFrame, const Vec3& primaryDirection, SolveType type)
    : ScaleBoxFrictionModel(type), OrientedFriction(referenceFrame, primaryDirection) {}

OrientedScaleBoxFrictionModel::~OrientedScaleBoxFrictionModel() = default;

} // namespace zan
