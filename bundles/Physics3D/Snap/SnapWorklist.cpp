/*
 * Keeps the mates still worth looking at, grouped by depth and sorted by solve order. takeNext
 * removes a mate from the list; between beginLook and endLook, read records which frames that
 * mate's outcome depended on, and changed lists the mate again once such a frame changes. Every
 * mate's order must equal its index in mates, since states and the pending sets are keyed by it.
 */
#include "bundles/Physics3D/Snap/SnapWorklist.h"

#include "bundles/Physics3D/Snap/SnapMate.h"

namespace Korvo::Physics3D::Snap {

SnapWorklist::SnapWorklist(std::vector<std::shared_ptr<SnapMate>> mates_, const std::vector<int>& depths)
    : mates(std::move(mates_)), states(mates.size()) {
    for (std::size_t order = 0; order < mates.size(); ++order) {
        states[order].depth = depths[order];
        list(order);
    }
}

void SnapWorklist::list(std::size_t order) {
    auto& state = states[order];
    if (!state.listed) {
        state.listed = true;
        listedByDepth[state.depth].insert(order);
    }
}

// Picks the lowest order not below from among all buckets at the given depth or deeper. With {5}
// at depth 2 and {1, 4} at depth 3, takeNext(2, 2) returns mate 4.
std::shared_ptr<SnapMate> SnapWorklist::takeNext(std::size_t from, int depth) {
    std::set<std::size_t>* bucket = nullptr;
    std::set<std::size_t>::iterator next;
    for (auto it = listedByDepth.lower_bound(depth); it != listedByDepth.end(); ++it) {
        auto candidate = it->second.lower_bound(from);
        if (candidate != it->second.end() && (!bucket || *candidate < *next)) {
            bucket = &it->second;
            next = candidate;
        }
    }
    if (!bucket) {
        return nullptr;
    }
    const std::size_t order = *next;
    bucket->erase(next);
    states[order].listed = false;
    return mates[order];
}

void SnapWorklist::beginLook(SnapMate& mate) {
    looking = &mate;
    states[mate.order].look = ++lookSerial;
}

void SnapWorklist::endLook() { looking = nullptr; }

void SnapWorklist::read(const SnapFrame* frame) {
    if (!looking || !frame) {
        return;
    }
    auto& list = readers[frame];
    const std::uint64_t look = states[looking->order].look;
    // Comparing with the last entry is enough to drop repeated reads, as only one mate is looked
    // at at a time.
    if (list.empty() || list.back().mate != looking || list.back().look != look) {
        list.push_back(Reader{looking, look});
    }
}

void SnapWorklist::changed(const SnapFrame* frame) {
    auto found = readers.find(frame);
    if (found == readers.end()) {
        return;
    }
    // Every reader goes back on the list, so the record starts afresh; a
    // reader looked at since it read this frame has newer inputs on record.
    std::vector<Reader> waiting;
    waiting.swap(found->second);
    // A reader recorded under look 7 whose mate has since begun look 9 is skipped.
    for (const auto& reader : waiting) {
        if (states[reader.mate->order].look == reader.look && !reader.mate->satisfied) {
            list(reader.mate->order);
        }
    }
}

// Must be called again whenever the marks or satisfied change, or the pending sets go stale.
void SnapWorklist::noteMarks(const SnapMate& mate) {
    const bool open = !mate.satisfied;
    if (open && mate.pending_dof) {
        pendingDOF.insert(mate.order);
    } else {
        pendingDOF.erase(mate.order);
    }
    if (open && mate.pending_frame) {
        pendingFrame.insert(mate.order);
    } else {
        pendingFrame.erase(mate.order);
    }
}

std::shared_ptr<SnapMate> SnapWorklist::first(const std::set<std::size_t>& orders) const {
    return orders.empty() ? nullptr : mates[*orders.begin()];
}

std::shared_ptr<SnapMate> SnapWorklist::firstWithPendingDOF() const { return first(pendingDOF); }

std::shared_ptr<SnapMate> SnapWorklist::firstWithPendingFrame() const { return first(pendingFrame); }

}  // namespace Korvo::Physics3D::Snap
