// Snap, the driver: the entry point `snap`, which lists every step of a solve,
// and the sweeps that run the mate step over the open mates, deepest common
// ancestors first, until nothing changes, then force one choice and sweep
// again. The driver moves nothing itself: the mate step picks the solver that
// may close a mate (`constrain`, the DOF solvers, the special connectors) and
// calls it. Last, what the worklist records as a look reads and changes frames.

#include "bundles/Physics3D/Snap/Snap.h"

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Snap/SnapInternal.h"

namespace Korvo::Physics3D::Snap {

using Internal::nameOf;
using Internal::transformOwnerName;

Snap::Snap() = default;

// DOFs and pending marks point back at frames and mate records; the links are
// cut here so that every record is released with the solver. A frame holds
// its parent: those links are cut too, so that a deep tree of frames is not
// freed one nested destructor per level.
Snap::~Snap() {
    for (const auto& entry : frames) {
        entry.second->dofs.clear();
        entry.second->parent.reset();
    }
    for (const auto& entry : mate_states) {
        entry.second->pending_dof.reset();
        entry.second->pending_frame.reset();
    }
}

// Collect the tree, link its frames, hold what the model gave; then sweep
// until a sweep changes nothing, force one choice and sweep again, until
// there is nothing left to force.
void Snap::snap(Korvo::Physics3D::System* root) {
    SPDLOG_TRACE("Snapping {} {} {} {}", nameOf(root), mate_states.size(), frames.size(), constraints.size());
    system = root;
    std::vector<Korvo::Core::Object*> kinematic;
    collect(root, kinematic);
    linkParentsAndDepths();
    const int maxDepth = attachCommonAncestors();
    SPDLOG_TRACE("Collection counts: {}, {}, {}", mate_states.size(), frames.size(), constraints.size());
    fixGivenFrames(kinematic);
    startWorklist();
    placeWorldMates();
    do {
        while (sweep(maxDepth)) {
        }
    } while (forceOneChoice());
    warnOfMatesLeftApart();
}

// Mates with snapping off are never looked at. The others are listed in
// collection order, the order in which every pass takes them and forcing
// chooses among them.
void Snap::startWorklist() {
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
        const auto a = finalPosition(record->connector_a, common);
        const auto b = finalPosition(record->connector_b, common);
        const double gap = Korvo::Math::Internal::length({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        if (gap > tolerance) {
            SPDLOG_WARN("Mate {} leaves its connectors {} apart: the bodies it joins are placed apart", nameOf(mate),
                        gap);
        }
    }
}

// Repeats passes at each depth, deepest first, with the mates whose common
// ancestor lies at that depth or deeper, so that a deeper mate still open is
// tried again at every shallower level. A pass looks only at the open mates
// whose frames changed since their last look: the others would answer as
// before. True when the sweep changed anything.
//
// The change counts only ever answer "did anything move"; a placement shows
// as a new constraint instead, and closing an adaptive mate as neither.
bool Snap::sweep(int maxDepth) {
    std::size_t constraintsBefore = constraints.size();
    int sweepChanges = 0;
    for (int depth = maxDepth; depth >= 0; --depth) {
        int passChanges = 0;
        std::size_t passConstraints = 0;
        do {
            passConstraints = constraints.size();
            passChanges = 0;
            // One pass takes the mates once, in solve order: a mate listed
            // again behind the one being looked at waits for the next pass,
            // just as a pass over every mate would reach it only then.
            std::size_t from = 0;
            while (auto record = worklist->takeNext(from, depth)) {
                from = record->order + 1;
                if (!record->satisfied) {
                    passChanges += tryToCloseRecorded(record);
                }
            }
            sweepChanges += passChanges;
        } while (passChanges != 0 || constraints.size() != passConstraints);
    }
    return sweepChanges != 0 || constraints.size() != constraintsBefore;
}

// One look at a mate, in the worklist's terms: its marks from its last look
// go, the mate step decides afresh, and the frames it read are kept as its
// inputs. A mate the worklist skips would mark the same again, so its marks
// stand, and forcing finds them through the worklist's index of marks.
int Snap::tryToCloseRecorded(const MatePtr& mate) {
    mate->pending_frame.reset();
    mate->pending_dof.reset();
    worklist->beginLook(*mate);
    int changes = tryToClose(mate);
    worklist->endLook();
    worklist->noteMarks(*mate);
    return changes;
}

// What the two sides of a mate offer, each list nearest first: the frames
// between each connector and the common ancestor that `constrain` may still
// place, and the open DOFs that can still move each side.
struct Snap::Candidates {
    std::vector<FramePtr> framesA, framesB;
    std::vector<DOFPtr> dofsA, dofsB;
};

// The mate step: runs the first solver whose case fits, else remembers one
// choice to force. Returns the change count.
int Snap::tryToClose(const MatePtr& mate) {
    // The connectors' poses, and whether their redirections are done, go with their frames.
    noteReadConnector(mate->connector_a);
    noteReadConnector(mate->connector_b);
    if (hasUnhandledRedirectedConnector(*mate) && !handleRedirectedConnectors(*mate)) {
        return 0;
    }
    const bool adaptive = hasAdaptiveConnector(*mate);
    const auto found = findCandidates(mate);
    const bool noFrames = found.framesA.empty() && found.framesB.empty();
    const bool noDOFs = found.dofsA.empty() && found.dofsB.empty();
    // An adaptive connector takes its partner's pose once nothing is left to place.
    if (adaptive && noFrames) {
        mate->satisfied = mate->satisfied || handleAdaptiveConnector(*mate);
        return 0;
    }
    if (!adaptive && noDOFs && placeLoneFrame(mate, found)) {
        return 0;
    }
    if (!adaptive && noFrames) {
        return tryToCloseByDOFs(mate, found.dofsA, found.dofsB);
    }
    markPending(*mate, found);
    return 0;
}

Snap::Candidates Snap::findCandidates(const MatePtr& mate) const {
    const std::string& name = mate->mate->getNameRef();  // for the trace lines only
    SPDLOG_TRACE("Find candidates for {}", name);
    Candidates found;
    search(mate->connector_a, mate, found.framesA);
    search(mate->connector_b, mate, found.framesB);
    searchDOFs(mate->connector_a, mate, found.dofsA);
    searchDOFs(mate->connector_b, mate, found.dofsB);
    SPDLOG_TRACE("Candidates for {}: {} {}", name, found.framesA.size(), found.framesB.size());
    SPDLOG_TRACE("Dofs for {}: {} {}", name, found.dofsA.size(), found.dofsB.size());
    return found;
}

// With no open DOF and exactly one frame left to place, on one side only,
// that frame is placed so that its side's connector meets the other one,
// which closes the mate. False when the mate does not offer this.
bool Snap::placeLoneFrame(const MatePtr& mate, const Candidates& found) {
    const bool onA = found.framesA.size() == 1 && found.framesB.empty();
    const bool onB = found.framesA.empty() && found.framesB.size() == 1;
    if (!onA && !onB) {
        return false;
    }
    const auto& frame = onA ? found.framesA[0] : found.framesB[0];
    const auto& moved = onA ? mate->connector_a : mate->connector_b;
    const auto& other = onA ? mate->connector_b : mate->connector_a;
    constrain(frame, mate, moved, other);
    mate->satisfied = true;
    frame->placed = true;
    noteChanged(frame);
    return true;
}

// With every frame placed, the open DOFs may still close the mate: one
// rotational DOF on each side, a rotational and a translational DOF on one
// side, or a single rotational DOF. Any other mix, or a solver that fails,
// leaves the mate open with no mark for this pass. Returns the change count.
int Snap::tryToCloseByDOFs(const MatePtr& mate, const std::vector<DOFPtr>& a, const std::vector<DOFPtr>& b) {
    const std::string& name = mate->mate->getNameRef();  // for the trace lines only
    if (a.size() == 1 && b.size() == 1) {
        if (a[0]->type != SnapDOFType::Rotational || b[0]->type != SnapDOFType::Rotational ||
            !rotateFrames(a[0], b[0], mate)) {
            return 0;
        }
        SPDLOG_TRACE("Satisfying {} by rotating {} and {}", name, a[0]->connector->getName(),
                     b[0]->connector->getName());
        mate->satisfied = true;
        markUsed(*a[0]);
        markUsed(*b[0]);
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
        markUsed(*dof);
        return 1;
    }
    return 0;
}

// Two DOFs on one side (order: they lie on connector A's side) close the mate
// only as one turn and one slide; two of the same type do nothing.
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
    markUsed(*r);
    markUsed(*t);
    return 2;
}

// No case applied: one choice is remembered to force should nothing else
// move. A DOF goes before a frame, side A before side B, nearest first.
void Snap::markPending(SnapMate& mate, const Candidates& found) {
    if (!found.dofsA.empty()) {
        mate.pending_dof = found.dofsA[0];
    } else if (!found.dofsB.empty()) {
        mate.pending_dof = found.dofsB[0];
    } else if (!found.framesA.empty()) {
        mate.pending_frame = found.framesA[0];
    } else if (!found.framesB.empty()) {
        mate.pending_frame = found.framesB[0];
    }
}

// The model left a choice open: gives up the first pending DOF, keeping its
// current value, else fixes the first pending frame where it is, in the
// order of the mates. One choice at a time, since the sweep that follows may
// settle the others by solving. True when something was forced.
bool Snap::forceOneChoice() {
    if (auto mate = worklist->firstWithPendingDOF()) {
        auto dof = mate->pending_dof;
        SPDLOG_TRACE("Forcing DOF of {}", transformOwnerName(dof->frame));
        markUsed(*dof);
        return true;
    }
    if (auto mate = worklist->firstWithPendingFrame()) {
        auto frame = mate->pending_frame;
        SPDLOG_TRACE("Forcing {}", transformOwnerName(frame));
        addConstraint(frame, SnapConstraintType::Fixed);
        frame->placed = true;
        noteChanged(frame);
        return true;
    }
    return false;
}

// A look reads every frame it passes on the way up, as reduceTo and
// reduceInverseTo compose them.
void Snap::noteReadPath(const FramePtr& from, const FramePtr& to) const {
    if (from == to) {
        return;
    }
    for (auto* frame = from.get(); frame && frame != to.get(); frame = frame->parent.get()) {
        worklist->read(frame);
    }
}

// A connector's pose and whether its redirection is done go with its frames.
void Snap::noteReadConnector(const ConnectorPtr& connector) const {
    worklist->read(connectorFrame(connector, false).get());
    worklist->read(connectorFrame(connector, true).get());
}

// Frames fixed before the first sweep change nothing on record: no mate has
// been looked at yet, and there is no worklist.
void Snap::noteChanged(const FramePtr& frame) const {
    if (worklist) {
        worklist->changed(frame.get());
    }
}

void Snap::noteChangedConnector(const ConnectorPtr& connector) const {
    noteChanged(connectorFrame(connector, false));
    noteChanged(connectorFrame(connector, true));
}

void Snap::markUsed(SnapDOF& dof) const {
    dof.used = true;
    noteChanged(dof.frame);
}

void Snap::setPose(const FramePtr& frame, const TransformPtr& pose) const {
    frame->updateTransform(pose);
    noteChanged(frame);
}

}  // namespace Korvo::Physics3D::Snap
