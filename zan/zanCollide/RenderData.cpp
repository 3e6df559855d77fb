/*
 * Supplies the defaulted constructor and destructor of a shape's drawing data.
 */
#include "zanCollide/RenderData.h"

namespace zanCollide {

RenderData::RenderData() = default;
RenderData::~RenderData() = default;

} // namespace zanCollide
