/*
 * Each unit holds a dimension that only observes it back, avoiding a reference cycle.
 */
#include "zanPowerLine/RotationalUnit.h"

namespace zanPowerLine {

RotationalUnit::RotationalUnit() : dimension_(new RotationalDimension(this)) {}

RotationalUnit::~RotationalUnit() = default;

} // namespace zanPowerLine
