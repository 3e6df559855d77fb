// The snapping solver's collection of the model tree and its driver: sweeps
// over the mates, deepest common ancestors first, until nothing changes, then
// one forced choice and sweep again.

#include "bundles/Physics3D/Snap/Snap.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace Korvo::Physics3D::Snap {

namespace {

using Korvo::Core::Object;

std::string nameOf(const Object* object) { return object ? object->getName() : std::string(); }

std::string transformOwnerName(const FramePtr& frame) {
    if (!frame) {
        return std::string();
    }
    auto owner = frame->transform->getOwner();
    return owner ? owner->getName() : std::string();
}

std::vector<std::shared_ptr<Object>> objectMembers(const Object* object) {
    std::vector<std::shared_ptr<Object>> members;
    object->extractObjectFieldsTo(members);
    return members;
}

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
    std::vector<const Object*> key;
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

// The systems among the members that are not being walked already.
std::vector<Korvo::Physics3D::System*> subsystemsOffPath(const std::vector<std::shared_ptr<Object>>& members,
                                                        const std::vector<const Korvo::Physics3D::System*>& path) {
    std::vector<Korvo::Physics3D::System*> subsystems;
    for (const auto& member : members) {
        auto* subsystem = dynamic_cast<Korvo::Physics3D::System*>(member.get());
        if (subsystem && std::find(path.begin(), path.end(), subsystem) == path.end()) {
            subsystems.push_back(subsystem);
        }
    }
    return subsystems;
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

Snap::Snap() = default;

// DOFs and pending marks point back at frames and mate records; the links are
// cut here so that every record is released with the solver.
Snap::~Snap() {
    for (const auto& entry : frames) {
        entry.second->dofs.clear();
    }
    for (const auto& entry : mate_states) {
        entry.second->pending_dof.reset();
        entry.second->pending_frame.reset();
    }
}

void Snap::snap(Korvo::Physics3D::System* root) {
    SPDLOG_TRACE("Snapping {} {} {} {}", nameOf(root), mate_states.size(), frames.size(), constraints.size());
    system = root;
    RotationalRanges rotational;
    LinearRanges linear;
    SystemPath path;
    collectRanges(root, rotational, linear, path);
    std::vector<Object*> kinematic;
    collectMatesAndFrames(root, kinematic, indexByCharges(rotational), indexByCharges(linear), path);
    linkParentsAndDepths();
    int maxDepth = attachCommonAncestors();
    SPDLOG_TRACE("Collection counts: {}, {}, {}", mate_states.size(), frames.size(), constraints.size());
    fixGivenFrames(kinematic);
    // Mates with snapping off are never looked at.
    std::vector<MatePtr> order;
    std::vector<int> depths;
    for (const auto& [mate, record] : mate_states) {
        if (mate->enable_snap()) {
            record->order = order.size();
            order.push_back(record);
            depths.push_back(record->common_ancestor->depth);
        }
    }
    worklist = std::make_unique<SnapWorklist>(std::move(order), depths);
    do {
        while (sweep(maxDepth)) {
        }
    } while (force());
    warnOfMatesLeftApart();
}

// A mate whose connectors the solve could not bring together (both frames
// placed by the model, say) is joined where its bodies are: its joint holds
// them that far apart, which the user should hear of.
void Snap::warnOfMatesLeftApart() const {
    constexpr double tolerance = 1e-6;
    for (const auto& [mate, record] : mate_states) {
        if (!mate->enable_snap()) {
            continue;
        }
        const auto& common = record->common_ancestor;
        const double gap =
            (carry(record->connector_a, common).position - carry(record->connector_b, common).position)->length();
        if (gap > tolerance) {
            SPDLOG_WARN("Mate {} leaves its connectors {} apart: the bodies it joins are placed apart", nameOf(mate),
                        gap);
        }
    }
}

void Snap::collectRanges(Korvo::Physics3D::System* from, RotationalRanges& rotational, LinearRanges& linear,
                         SystemPath& path) const {
    path.push_back(from);
    auto members = objectMembers(from);
    for (const auto& member : members) {
        if (auto* range = dynamic_cast<Interactions::RotationalRange*>(member.get())) {
            rotational.push_back(range);
        }
    }
    for (const auto& member : members) {
        if (auto* range = dynamic_cast<Interactions::LinearRange*>(member.get())) {
            linear.push_back(range);
        }
    }
    for (auto* subsystem : subsystemsOffPath(members, path)) {
        collectRanges(subsystem, rotational, linear, path);
    }
    path.pop_back();
}

void Snap::collectMatesAndFrames(Korvo::Physics3D::System* from, std::vector<Object*>& kinematic,
                                 const RangesByCharges<Interactions::RotationalRange>& rotational,
                                 const RangesByCharges<Interactions::LinearRange>& linear, SystemPath& path) {
    path.push_back(from);
    auto members = objectMembers(from);
    for (const auto& member : members) {
        auto mate = std::dynamic_pointer_cast<Interactions::Mate>(member);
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
        auto* body = dynamic_cast<Bodies::Body*>(member.get());
        if (auto transform = body ? bodyTransform(*body) : nullptr) {
            frames.insert(body, std::make_shared<SnapFrame>(std::move(transform)));
        }
    }
    if (auto transform = from->local_transform()) {
        frames.insert(from, std::make_shared<SnapFrame>(std::move(transform)));
    }
    for (auto* subsystem : subsystemsOffPath(members, path)) {
        collectMatesAndFrames(subsystem, kinematic, rotational, linear, path);
    }
    for (const auto& body : from->kinematically_controlled()) {
        kinematic.push_back(body.get());
    }
    path.pop_back();
}

// The parent of a frame is the frame of the nearest owner that is a system
// or a body and has a frame; owners without a frame add no transform.
void Snap::linkParentsAndDepths() {
    for (const auto& [object, frame] : frames) {
        for (auto owner = object->getOwner(); owner; owner = owner->getOwner()) {
            bool framed = dynamic_cast<Korvo::Physics3D::System*>(owner.get()) ||
                          dynamic_cast<Bodies::Body*>(owner.get());
            if (auto parent = framed ? frames.find(owner.get()) : nullptr) {
                frame->parent = std::move(parent);
                break;
            }
        }
    }
    for (const auto& entry : frames) {
        const auto& frame = entry.second;
        frame->depth = 0;
        for (auto ancestor = frame->parent; ancestor; ancestor = ancestor->parent) {
            ++frame->depth;
        }
    }
}

// A mate whose connectors have no frame, or whose frames lie in different
// trees, is not snappable and leaves the solve here.
int Snap::attachCommonAncestors() {
    int maxDepth = 0;
    decltype(mate_states) snappableMates;
    for (const auto& [mate, record] : mate_states) {
        auto frameA = connectorFrame(record->connector_a, false);
        auto frameB = connectorFrame(record->connector_b, false);
        record->common_ancestor = findCommonAncestor(frameA, frameB);
        if (!record->common_ancestor) {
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
        auto* redirected = dynamic_cast<const Charges::RedirectedMateConnector*>(connector.get());
        found[0] = redirected ? frames.find(redirected->redirected_parent().get()) : found[1];
    }
    return found[ignoreRedirection ? 1 : 0];
}

void Snap::search(const ConnectorPtr& connector, const MatePtr& mate, std::vector<FramePtr>& out) const {
    for (auto f = connectorFrame(connector, false); f && f->parent && f != mate->common_ancestor; f = f->parent) {
        worklist->read(f.get());
        if (!isConstrained(f)) {
            out.push_back(f);
        }
    }
}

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
        changed(frame);
    }
}

bool Snap::isConstrained(const FramePtr& frame) const { return constraints.count(frame.get()) != 0; }

// A look reads every frame it passes on the way up, as reduceTo and
// reduceInverseTo compose them.
void Snap::readPath(const FramePtr& from, const FramePtr& to) const {
    if (from == to) {
        return;
    }
    for (auto* frame = from.get(); frame && frame != to.get(); frame = frame->parent.get()) {
        worklist->read(frame);
    }
}

// A connector's pose and whether its redirection is done go with its frames.
void Snap::readConnector(const ConnectorPtr& connector) const {
    worklist->read(connectorFrame(connector, false).get());
    worklist->read(connectorFrame(connector, true).get());
}

void Snap::changed(const FramePtr& frame) const {
    if (worklist) {
        worklist->changed(frame.get());
    }
}

void Snap::changedConnector(const ConnectorPtr& connector) const {
    changed(connectorFrame(connector, false));
    changed(connectorFrame(connector, true));
}

void Snap::use(SnapDOF& dof) const {
    dof.used = true;
    changed(dof.frame);
}

void Snap::place(const FramePtr& frame, const TransformPtr& pose) const {
    frame->updateTransform(pose);
    changed(frame);
}

// Repeats passes at each depth, deepest first, with the mates whose common
// ancestor lies at that depth or deeper. A pass looks only at the open mates
// whose frames changed since their last look: the others would answer as
// before. True when the sweep changed anything.
bool Snap::sweep(int maxDepth) {
    std::size_t constraintsBefore = constraints.size();
    int sweepChanges = 0;
    for (int depth = maxDepth; depth >= 0; --depth) {
        int passChanges = 0;
        std::size_t passConstraints = 0;
        do {
            passConstraints = constraints.size();
            passChanges = 0;
            std::size_t from = 0;
            while (auto record = worklist->takeNext(from, depth)) {
                from = record->order + 1;
                if (!record->satisfied) {
                    passChanges += look(record);
                }
            }
            sweepChanges += passChanges;
        } while (passChanges != 0 || constraints.size() != passConstraints);
    }
    return sweepChanges != 0 || constraints.size() != constraintsBefore;
}

// One look at a mate: its marks from the last look go, mateStep decides
// afresh, and the frames it read are kept as its inputs.
int Snap::look(const MatePtr& mate) {
    mate->pending_frame.reset();
    mate->pending_dof.reset();
    worklist->beginLook(*mate);
    int changes = mateStep(mate);
    worklist->endLook();
    worklist->noteMarks(*mate);
    return changes;
}

// Decides which solver may close the mate and calls it. Returns the change count.
int Snap::mateStep(const MatePtr& mate) {
    readConnector(mate->connector_a);
    readConnector(mate->connector_b);
    if (hasUnhandledRedirectedConnector(*mate) && !handleRedirectedConnectors(*mate)) {
        return 0;
    }
    bool adaptive = hasAdaptiveConnector(*mate);
    auto name = mate->mate->getName();
    SPDLOG_TRACE("Find candidates for {}", name);
    const auto& a = mate->connector_a;
    const auto& b = mate->connector_b;
    std::vector<FramePtr> candidatesA, candidatesB;
    std::vector<DOFPtr> dofsA, dofsB;
    search(a, mate, candidatesA);
    search(b, mate, candidatesB);
    searchDOFs(a, mate, dofsA);
    searchDOFs(b, mate, dofsB);
    SPDLOG_TRACE("Candidates for {}: {} {}", name, candidatesA.size(), candidatesB.size());
    SPDLOG_TRACE("Dofs for {}: {} {}", name, dofsA.size(), dofsB.size());

    bool noFrames = candidatesA.empty() && candidatesB.empty();
    bool noDofs = dofsA.empty() && dofsB.empty();
    if (adaptive && noFrames) {
        mate->satisfied = mate->satisfied || handleAdaptiveConnector(*mate);
        return 0;
    }
    if (!adaptive && noDofs && candidatesA.size() == 1 && candidatesB.empty()) {
        constrain(candidatesA[0], mate, a, b);
        mate->satisfied = true;
        candidatesA[0]->placed = true;
        changed(candidatesA[0]);
        return 0;
    }
    if (!adaptive && noDofs && candidatesA.empty() && candidatesB.size() == 1) {
        constrain(candidatesB[0], mate, b, a);
        mate->satisfied = true;
        candidatesB[0]->placed = true;
        changed(candidatesB[0]);
        return 0;
    }
    if (!adaptive && noFrames) {
        return dofCases(mate, dofsA, dofsB);
    }
    // One choice to fix if nothing else moves: a DOF before a frame.
    if (!dofsA.empty()) {
        mate->pending_dof = dofsA[0];
    } else if (!dofsB.empty()) {
        mate->pending_dof = dofsB[0];
    } else if (!candidatesA.empty()) {
        mate->pending_frame = candidatesA[0];
    } else if (!candidatesB.empty()) {
        mate->pending_frame = candidatesB[0];
    }
    return 0;
}

int Snap::dofCases(const MatePtr& mate, const std::vector<DOFPtr>& a, const std::vector<DOFPtr>& b) {
    auto name = mate->mate->getName();
    if (a.size() == 1 && b.size() == 1) {
        if (a[0]->type != SnapDOFType::Rotational || b[0]->type != SnapDOFType::Rotational ||
            !rotateFrames(a[0], b[0], mate)) {
            return 0;
        }
        SPDLOG_TRACE("Satisfying {} by rotating {} and {}", name, a[0]->connector->getName(),
                     b[0]->connector->getName());
        mate->satisfied = true;
        use(*a[0]);
        use(*b[0]);
        return 2;
    }
    if (a.size() == 2 && b.empty()) {
        return rotateAndTranslateOneSide(mate, a, true);
    }
    if (a.empty() && b.size() == 2) {
        return rotateAndTranslateOneSide(mate, b, false);
    }
    if (a.size() + b.size() == 1) {
        const auto& dof = a.empty() ? b[0] : a[0];
        if (dof->type != SnapDOFType::Rotational || !rotateOneFrame(dof, mate)) {
            return 0;
        }
        SPDLOG_TRACE("Satisfying {} by rotating {} ", name, dof->connector->getName());
        mate->satisfied = true;
        use(*dof);
        return 1;
    }
    return 0;
}

int Snap::rotateAndTranslateOneSide(const MatePtr& mate, const std::vector<DOFPtr>& side, bool order) {
    const auto& r = side[0]->type == SnapDOFType::Rotational ? side[0] : side[1];
    const auto& t = side[1]->type == SnapDOFType::Translational ? side[1] : side[0];
    if (r->type != SnapDOFType::Rotational || t->type != SnapDOFType::Translational ||
        !rotateTranslateFrames(r, t, mate, order)) {
        return 0;
    }
    SPDLOG_TRACE("Satisfying {} by rotating {} and translating {}", mate->mate->getName(), r->connector->getName(),
                 t->connector->getName());
    mate->satisfied = true;
    use(*r);
    use(*t);
    return 2;
}

// Gives up the first pending DOF, else fixes the first pending frame, in
// the order of the mates. True when something was forced.
bool Snap::force() {
    if (auto mate = worklist->firstWithPendingDOF()) {
        auto dof = mate->pending_dof;
        SPDLOG_TRACE("Forcing DOF of {}", transformOwnerName(dof->frame));
        use(*dof);
        return true;
    }
    if (auto mate = worklist->firstWithPendingFrame()) {
        auto frame = mate->pending_frame;
        SPDLOG_TRACE("Forcing {}", transformOwnerName(frame));
        addConstraint(frame, SnapConstraintType::Fixed);
        frame->placed = true;
        changed(frame);
        return true;
    }
    return false;
}

}  // namespace Korvo::Physics3D::Snap
