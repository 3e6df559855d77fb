/*
 * Passes the solve type on to the base friction model and adds no state.
 */
#include "zan/BoxFrictionModel.h"

namespace zan {

BoxFrictionModel::BoxFrictionModel(SolveType type) : FrictionModel(type) {}

BoxFrictionModel::~BoxFrictionModel() = default;

} // namespace zan
