#pragma once
// The group pairs whose contacts a collision space ignores, by number and by
// name, in the order they were disabled.

#include "zan/Math.h"
#include "zan/Name.h"
#include "zan/Vector.h"

#include <utility>

namespace zanCollide {

class DisabledCollisionsState {
public:
    using IdPair = std::pair<zan::UInt32, zan::UInt32>;
    using NamePair = std::pair<zan::Name, zan::Name>;

    DisabledCollisionsState() = default;
    DisabledCollisionsState(zan::Vector<IdPair> ids, zan::Vector<NamePair> names)
        : ids_(std::move(ids)), names_(std::move(names)) {}

    const zan::Vector<IdPair>& getDisabledIds() const { return ids_; }
    const zan::Vector<NamePair>& getDisabledNames() const { return names_; }

private:
    zan::Vector<IdPair> ids_;
    zan::Vector<NamePair> names_;
};

} // namespace zanCollide
