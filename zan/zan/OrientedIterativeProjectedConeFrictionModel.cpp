/*
 * Joins two independent bases: the solve type goes to the cone friction, the frame and direction
 * to OrientedFriction, with no behaviour added here.
 */
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"

namespace zan {

OrientedIterativeProjectedConeFrictionModel::OrientedIterativeProjectedConeFrictionModel(const Frame* referenceFrame, const Vec3& primaryDirection, SolveType type)
    : IterativeProjectedConeFriction(type), OrientedFriction(referenceFrame, primaryDirection) {}

OrientedIterativeProjectedConeFrictionModel::~OrientedIterativeProjectedConeFrictionModel() = default;

} // namespace zan
