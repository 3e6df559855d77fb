// Snap, the frame tree: what the solver reads from the evaluated model (the
// ranges, the snappable mates and a frame for every body and system), how the
// frames hang together (parents, depths, common ancestors), which frames are
// constrained, and the walks from a connector up to its mate's common
// ancestor that every solver step starts from.

#include "bundles/Physics3D/Snap/Snap.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "bundles/Physics3D/Snap/SnapInternal.h"
#include "bundles/Physics3D/SystemWalk.h"

namespace Korvo::Physics3D::Snap {

namespace {

using Korvo::Core::Object;
using Internal::nameOf;
using Internal::transformOwnerName;

// Each range once, under its exact list of charges, in collection order.
template <typename Range>
RangesByCharges<Range> indexByCharges(const std::vector<Range*>& ranges) {
    RangesByCharges<Range> index;
    for (auto* range : ranges) {
        std::vector<const Object*> key;
        for (const auto& charge : range->charges()) {
            key.push_back(charge.get());
        }
        auto& attached = index[std::move(key)];
        if (std::find(attached.begin(), attached.end(), range) == attached.end()) {
            attached.push_back(range);
        }
    }
    return index;
}

// The ranges whose charges are exactly the connectors, in the same order.
template <typename Range>
std::vector<Range*> rangesOf(const RangesByCharges<Range>& index, const std::vector<ConnectorPtr>& connectors) {
    // Most models have no ranges of a kind: their mates need no key made.
    if (index.empty()) {
        return {};
    }
    std::vector<const Object*> key;
    key.reserve(connectors.size());
    for (const auto& connector : connectors) {
        key.push_back(connector.get());
    }
    auto found = index.find(key);
    return found == index.end() ? std::vector<Range*>() : found->second;
}

// At least two connectors, each with a position, a main axis and a normal.
bool snappable(const std::vector<ConnectorPtr>& connectors) {
    if (connectors.size() < 2) {
        return false;
    }
    return std::all_of(connectors.begin(), connectors.end(), [](const ConnectorPtr& c) {
        return c && c->main_axis() && c->position() && c->normal();
    });
}

std::shared_ptr<Korvo::Physics3D::Transform> bodyTransform(const Bodies::Body& body) {
    auto kinematics = body.kinematics();
    return kinematics ? kinematics->local_transform() : nullptr;
}

}  // namespace

FramePtr findCommonAncestor(FramePtr a, FramePtr b) {
    while (a && b) {
        if (a == b) {
            return a;
        }
        if (a->depth == b->depth) {
            a = a->parent;
            b = b->parent;
        } else if (b->depth < a->depth) {
            a = a->parent;
        } else {
            b = b->parent;
        }
    }
    return nullptr;
}

// The ranges come first, so that each mate takes the ranges whose charges
// are its connectors as it is collected, found by their charges rather than
// by a scan of every range for every mate. Both walks enter each system
// once, in the same order.
void Snap::collect(Korvo::Physics3D::System* root, std::vector<Object*>& kinematic) {
    RotationalRanges rotational;
    LinearRanges linear;
    collectRanges(*root, rotational, linear);
    collectMatesAndFrames(*root, kinematic, indexByCharges(rotational), indexByCharges(linear));
}

void Snap::collectRanges(const Korvo::Physics3D::System& root, RotationalRanges& rotational,
                         LinearRanges& linear) const {
    const auto enter = [&](const Object&, const ObjectFields& members) {
        for (const auto& member : members) {
            if (auto* range = classes.as<Interactions::RotationalRange>(member.get())) {
                rotational.push_back(range);
            }
        }
        for (const auto& member : members) {
            if (auto* range = classes.as<Interactions::LinearRange>(member.get())) {
                linear.push_back(range);
            }
        }
    };
    walkSystems(root, SharedSystems::Once, enter, [](const Object&, const ObjectFields&) {});
}

void Snap::collectMatesAndFrames(const Korvo::Physics3D::System& root, std::vector<Object*>& kinematic,
                                 const RangesByCharges<Interactions::RotationalRange>& rotational,
                                 const RangesByCharges<Interactions::LinearRange>& linear) {
    const auto enter = [&](const Object& system, const ObjectFields& members) {
        for (const auto& member : members) {
            auto mate = classes.as<Interactions::Mate>(member);
            if (!mate) {
                continue;
            }
            auto connectors = mate->charges();
            if (!snappable(connectors)) {
                continue;
            }
            auto record = std::make_shared<SnapMate>();
            record->mate = mate;
            record->connector_a = connectors[0];
            record->connector_b = connectors[1];
            record->rotational_ranges = rangesOf(rotational, connectors);
            record->linear_ranges = rangesOf(linear, connectors);
            mate_states.insert(mate.get(), std::move(record));
        }
        for (const auto& member : members) {
            auto* body = classes.as<Bodies::Body>(member.get());
            if (auto transform = body ? bodyTransform(*body) : nullptr) {
                frames.insert(body, std::make_shared<SnapFrame>(std::move(transform)));
            }
        }
        if (auto transform = static_cast<const Korvo::Physics3D::System&>(system).local_transform()) {
            frames.insert(&system, std::make_shared<SnapFrame>(std::move(transform)));
        }
    };
    const auto leave = [&](const Object& system, const ObjectFields&) {
        for (const auto& body : static_cast<const Korvo::Physics3D::System&>(system).kinematically_controlled()) {
            kinematic.push_back(body.get());
        }
    };
    walkSystems(root, SharedSystems::Once, enter, leave);
}

// The parent of a frame is the frame of the nearest owner that is a system
// or a body and has a frame; owners without a frame add no transform. An
// owner without a frame is passed over once, whatever the number of frames
// below it: what its chain leads to is kept. So is each frame's depth, worked
// out once from the nearest frame whose depth is known.
void Snap::linkParentsAndDepths() {
    std::unordered_map<const Object*, FramePtr> passedOver;
    std::vector<const Object*> unresolved;
    for (const auto& [object, frame] : frames) {
        FramePtr parent;
        for (auto owner = object->getOwner(); owner; owner = owner->getOwner()) {
            bool framed = classes.isA<Korvo::Physics3D::System>(*owner) || classes.isA<Bodies::Body>(*owner);
            if ((parent = framed ? frames.find(owner.get()) : nullptr)) {
                break;
            }
            if (auto known = passedOver.find(owner.get()); known != passedOver.end()) {
                parent = known->second;
                break;
            }
            unresolved.push_back(owner.get());
        }
        for (const auto* owner : unresolved) {
            passedOver.emplace(owner, parent);
        }
        unresolved.clear();
        frame->parent = std::move(parent);
    }
    constexpr std::int32_t unknown = -1;
    for (const auto& entry : frames) {
        entry.second->depth = unknown;
    }
    std::vector<SnapFrame*> chain;
    for (const auto& entry : frames) {
        SnapFrame* frame = entry.second.get();
        for (; frame && frame->depth == unknown; frame = frame->parent.get()) {
            chain.push_back(frame);
        }
        std::int32_t depth = frame ? frame->depth + 1 : 0;
        for (auto below = chain.rbegin(); below != chain.rend(); ++below, ++depth) {
            (*below)->depth = depth;
        }
        chain.clear();
    }
}

// A mate whose connectors have no frame, or whose frames lie in different
// trees, is not snappable and leaves the solve here. Returns the depth of
// the deepest common ancestor, where the sweeps begin.
int Snap::attachCommonAncestors() {
    int maxDepth = 0;
    decltype(mate_states) snappableMates;
    for (const auto& [mate, record] : mate_states) {
        auto frameA = connectorFrame(record->connector_a, false);
        auto frameB = connectorFrame(record->connector_b, false);
        record->common_ancestor = findCommonAncestor(frameA, frameB);
        if (!record->common_ancestor) {
            // The world connector has no frame: such a mate is placed on its own.
            const FramePtr& other = Internal::isWorld(record->connector_a) ? frameB : frameA;
            if (other && (Internal::isWorld(record->connector_a) || Internal::isWorld(record->connector_b))) {
                FramePtr top = other;
                while (top->parent) {
                    top = top->parent;
                }
                record->common_ancestor = top;
                world_mates.push_back(record);
                continue;
            }
            SPDLOG_TRACE("Mate {} is not snapped: its connectors have no common frame", nameOf(mate));
            continue;
        }
        SPDLOG_TRACE("Common ancestor of {} and {} is {}", transformOwnerName(frameA), transformOwnerName(frameB),
                     transformOwnerName(record->common_ancestor));
        maxDepth = std::max(maxDepth, static_cast<int>(record->common_ancestor->depth));
        snappableMates.insert(mate, record);
    }
    mate_states = std::move(snappableMates);
    return maxDepth;
}

// A pose the model gave, or a body something else drives, is never moved by
// a mate: it is constrained before the first sweep.
void Snap::fixGivenFrames(const std::vector<Object*>& kinematic) {
    for (auto* body : kinematic) {
        if (auto frame = frames.find(body)) {
            frame->kinematic = true;
        }
    }
    for (const auto& entry : frames) {
        if (!entry.second->free || entry.second->kinematic) {
            addConstraint(entry.second, SnapConstraintType::Fixed);
        }
    }
}

// The frames are found once per connector: neither the tree nor a
// redirection changes while the solver runs.
const FramePtr& Snap::connectorFrame(const ConnectorPtr& connector, bool ignoreRedirection) const {
    auto [entry, added] = connector_frames.try_emplace(connector.get());
    auto& found = entry->second;
    if (added) {
        found[1] = frames.find(connector->getOwner().get());
        const auto* redirected = classes.isA<Charges::RedirectedMateConnector>(*connector)
                                     ? static_cast<const Charges::RedirectedMateConnector*>(connector.get())
                                     : nullptr;
        found[0] = redirected ? frames.find(redirected->redirected_parent().get()) : found[1];
    }
    return found[ignoreRedirection ? 1 : 0];
}

// The frames between the connector and its mate's common ancestor (which
// the mate cannot move) that no constraint holds yet, nearest first.
void Snap::search(const ConnectorPtr& connector, const MatePtr& mate, std::vector<FramePtr>& out) const {
    for (auto f = connectorFrame(connector, false); f && f->parent && f != mate->common_ancestor; f = f->parent) {
        worklist->read(f.get());
        if (!isConstrained(f)) {
            out.push_back(f);
        }
    }
}

// The open DOFs on the same way up, nearest first, taken only from the
// unbroken run of constrained frames that starts at the connector's frame:
// the first frame still free ends the walk.
void Snap::searchDOFs(const ConnectorPtr& connector, const MatePtr& mate, std::vector<DOFPtr>& out) const {
    for (auto f = connectorFrame(connector, false); f && f->parent && f != mate->common_ancestor; f = f->parent) {
        worklist->read(f.get());
        if (!isConstrained(f)) {
            return;
        }
        for (const auto& dof : f->dofs) {
            if (!dof->used) {
                out.push_back(dof);
            }
        }
    }
}

// Nothing between from and to can move any more: every frame is placed or
// given, and no DOF on the way is open.
bool Snap::isFullySnapped(FramePtr from, const FramePtr& to) const {
    for (; from && from != to; from = from->parent) {
        worklist->read(from.get());
        if (!from->placed && from->free) {
            return false;
        }
        for (const auto& dof : from->dofs) {
            if (!dof->used) {
                return false;
            }
        }
    }
    return true;
}

// The first constraint of a frame stays.
void Snap::addConstraint(const FramePtr& frame, SnapConstraintType type) {
    auto constraint = std::make_shared<SnapConstraint>();
    constraint->type = type;
    if (constraints.emplace(frame.get(), std::move(constraint)).second) {
        noteChanged(frame);
    }
}

bool Snap::isConstrained(const FramePtr& frame) const { return constraints.count(frame.get()) != 0; }

}  // namespace Korvo::Physics3D::Snap
