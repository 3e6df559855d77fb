/*
 * Hands the solve type to FrictionModel; the exact projection switch starts off.
 */
#include "zan/IterativeProjectedConeFriction.h"

namespace zan {

IterativeProjectedConeFriction::IterativeProjectedConeFriction(SolveType type) : FrictionModel(type) {}

IterativeProjectedConeFriction::~IterativeProjectedConeFriction() = default;

} // namespace zan
