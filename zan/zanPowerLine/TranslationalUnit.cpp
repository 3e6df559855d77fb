/*
 * Adds no state: position, velocity, mass and load live in Unit.
 */
#include "zanPowerLine/TranslationalUnit.h"

namespace zanPowerLine {

TranslationalUnit::TranslationalUnit() = default;

TranslationalUnit::~TranslationalUnit() = default;

} // namespace zanPowerLine
