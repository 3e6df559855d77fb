/*
 * Passes the solve type to FrictionModel and adds no state.
 */
#include "zan/ScaleBoxFrictionModel.h"

namespace zan {

ScaleBoxFrictionModel::ScaleBoxFrictionModel(SolveType type) : FrictionModel(type) {}

ScaleBoxFrictionModel::~ScaleBoxFrictionModel() = default;

} // namespace zan
