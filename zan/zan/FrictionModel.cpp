/*
 * Stores the solve type that a derived friction model hands up.
 */
#include "zan/FrictionModel.h"

namespace zan {

FrictionModel::FrictionModel(SolveType type) : solveType_(type) {}

FrictionModel::~FrictionModel() = default;

} // namespace zan
