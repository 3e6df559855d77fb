#pragma once
// A part of a power line: a unit, which moves along one coordinate, or a
// connector, which joins units. Each is named, so that the power line finds
// it again by name.

#include "zan/Object.h"
#include "zan/ref_ptr.h"

namespace zanPowerLine {

// A side of a unit or of a connector: 0 the input, 1 the output.
using Side = int;
constexpr Side INPUT = 0;
constexpr Side OUTPUT = 1;

class SubGraph : public zan::Object {
public:
    explicit SubGraph(const zan::Name& name = zan::Name());

protected:
    ~SubGraph() override;
};

using SubGraphRef = zan::ref_ptr<SubGraph>;

} // namespace zanPowerLine
