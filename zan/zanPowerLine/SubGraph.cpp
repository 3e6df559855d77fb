/*
 * Passes the part's name to the object base, for lookup by name.
 */
#include "zanPowerLine/SubGraph.h"

namespace zanPowerLine {

SubGraph::SubGraph(const zan::Name& name) : zan::Object(name) {}

SubGraph::~SubGraph() = default;

} // namespace zanPowerLine
