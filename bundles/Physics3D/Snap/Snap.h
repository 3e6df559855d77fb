#pragma once
// The snapping solver: moves the bodies and subsystems whose poses a
// Physics3D model left at their defaults, so that the two connectors of every
// snappable mate coincide, honouring the mates' degrees of freedom, initial
// values and ranges. One solver per initialisation of a root system; it
// reports nothing but log messages (a warning for a mate left apart) and
// throws nothing of its own.
//
// Where Snap lives. The class is spread over seven sources, one area each,
// in the order a solve uses them; the private declarations below follow the
// same order, under one banner per source.
//   Snap.cpp            the entry point `snap` and the driver: sweeps and
//                       passes, the mate step that picks the solver which may
//                       close a mate, forcing, and what the worklist records
//   SnapTree.cpp        the frame tree: ranges, mates and frames collected
//                       from the model, parents, depths and common ancestors,
//                       constraints, and the walks `search`, `searchDOFs`,
//                       `isFullySnapped`
//   SnapConnectors.cpp  a connector as a transform, carried into a frame; the
//                       redirected and adaptive connectors
//   SnapConstrain.cpp   `constrain`: a free frame placed from a mate, then the
//                       mate's DOFs, its initial angle and position
//   SnapDOFs.cpp        the DOFs a mate leaves on a frame; turning and sliding
//                       a frame through a DOF
//   SnapRotation.cpp    the solvers that close a mate through DOFs alone:
//                       `rotateOneFrame`, `rotateFrames`, `rotateTranslateFrames`
//   SnapRanges.cpp      the range checks a solver asks before it moves a frame
// Beside the class, each in its own header: the records SnapFrame, SnapMate,
// SnapDOF and SnapConstraint; SnapWorklist, which mates to look at again;
// SnapGeometry, the pure geometric kernels; SnapInternal, the small helpers
// that more than one of the sources above uses.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/SnapConstraint.h"
#include "bundles/Physics3D/Snap/SnapDOF.h"
#include "bundles/Physics3D/Snap/SnapFrame.h"
#include "bundles/Physics3D/Snap/SnapGeometry.h"
#include "bundles/Physics3D/Snap/SnapMate.h"
#include "bundles/Physics3D/Snap/SnapWorklist.h"
#include "korvo.runtime/ClassAnswers.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Physics3D::Snap {

using FramePtr = std::shared_ptr<SnapFrame>;
using MatePtr = std::shared_ptr<SnapMate>;
using DOFPtr = std::shared_ptr<SnapDOF>;
using ConnectorPtr = std::shared_ptr<Charges::MateConnector>;
using RotationalRanges = std::vector<Interactions::RotationalRange*>;
using LinearRanges = std::vector<Interactions::LinearRange*>;
// Ranges by their charges, each list in collection order.
template <typename Range>
using RangesByCharges = std::map<std::vector<const Korvo::Core::Object*>, std::vector<Range*>>;

// The deepest frame that is an ancestor-or-self of both; empty when there is
// none or either is empty.
FramePtr findCommonAncestor(FramePtr a, FramePtr b);

class Snap {
public:
    Snap();
    ~Snap();
    Snap(const Snap&) = delete;
    Snap& operator=(const Snap&) = delete;

    // The whole solve of the root system.
    void snap(Korvo::Physics3D::System* root);

private:
    // ---- Snap.cpp: the driver ----------------------------------------------
    void startWorklist();
    bool sweep(int maxDepth);
    int tryToCloseRecorded(const MatePtr& mate);
    int tryToClose(const MatePtr& mate);
    // What the two sides of a mate offer a solver (defined in Snap.cpp).
    struct Candidates;
    Candidates findCandidates(const MatePtr& mate) const;
    bool placeLoneFrame(const MatePtr& mate, const Candidates& found);
    int tryToCloseByDOFs(const MatePtr& mate, const std::vector<DOFPtr>& a, const std::vector<DOFPtr>& b);
    int rotateAndTranslateOneSide(const MatePtr& mate, const std::vector<DOFPtr>& side, bool order);
    static void markPending(SnapMate& mate, const Candidates& found);
    bool forceOneChoice();
    void warnOfMatesLeftApart() const;
    // What a look at a mate reads and what changes a frame: the worklist's
    // record of which mates to look at again.
    void noteReadPath(const FramePtr& from, const FramePtr& to) const;
    void noteReadConnector(const ConnectorPtr& connector) const;
    void noteChanged(const FramePtr& frame) const;
    void noteChangedConnector(const ConnectorPtr& connector) const;
    void markUsed(SnapDOF& dof) const;
    void setPose(const FramePtr& frame, const TransformPtr& pose) const;

    // ---- SnapTree.cpp: collection and the frame tree -----------------------
    // Each system of the tree once (walkSystems), so that a system holding
    // one it sits in, or two holding one, ends the walk all the same.
    void collect(Korvo::Physics3D::System* root, std::vector<Korvo::Core::Object*>& kinematic);
    void collectRanges(const Korvo::Physics3D::System& root, RotationalRanges& rotational,
                       LinearRanges& linear) const;
    void collectMatesAndFrames(const Korvo::Physics3D::System& root, std::vector<Korvo::Core::Object*>& kinematic,
                               const RangesByCharges<Interactions::RotationalRange>& rotational,
                               const RangesByCharges<Interactions::LinearRange>& linear);
    void linkParentsAndDepths();
    int attachCommonAncestors();
    void fixGivenFrames(const std::vector<Korvo::Core::Object*>& kinematic);
    const FramePtr& connectorFrame(const ConnectorPtr& connector, bool ignoreRedirection) const;
    void search(const ConnectorPtr& connector, const MatePtr& mate, std::vector<FramePtr>& out) const;
    void searchDOFs(const ConnectorPtr& connector, const MatePtr& mate, std::vector<DOFPtr>& out) const;
    bool isFullySnapped(FramePtr from, const FramePtr& to) const;
    void addConstraint(const FramePtr& frame, SnapConstraintType type);
    bool isConstrained(const FramePtr& frame) const;

    // ---- SnapConnectors.cpp: connector frames, redirected and adaptive -----
    static void updateConnectorTransform(const ConnectorPtr& connector, const TransformPtr& transform,
                                         const Vec3Ptr& mainAxis, const Vec3Ptr& normal);
    // The connector's frame in its owner's coordinates (z along the main
    // axis, x along the normal), and the pose from the frame that holds the
    // connector into the target frame, as plain poses.
    static Korvo::Math::Internal::PlainPose connectorLocalPose(const ConnectorPtr& connector);
    Korvo::Math::Internal::PlainPose connectorPoseIn(const ConnectorPtr& connector, const FramePtr& target) const;
    // The connector's point and directions (not made unit) in the target's coordinates.
    struct Carried {
        Vec3Ptr position, mainAxis, normal;
    };
    Carried carry(const ConnectorPtr& connector, const FramePtr& target) const;
    // The connector's point in the target's coordinates, as carry gives it,
    // once the sweeps are over: nothing is noted as read, no object is made.
    Korvo::Math::Internal::VecElements finalPosition(const ConnectorPtr& connector, const FramePtr& target) const;
    bool hasUnhandledRedirectedConnector(const SnapMate& mate) const;
    bool handleRedirectedConnectors(const SnapMate& mate);
    bool redirectLocalTransform(const std::shared_ptr<Charges::RedirectedMateConnector>& connector);
    bool hasAdaptiveConnector(const SnapMate& mate) const;
    bool handleAdaptiveConnector(const SnapMate& mate);
    FramePtr findCommonAncestorChildFrame(const ConnectorPtr& c1, const ConnectorPtr& c2) const;

    // ---- SnapConstrain.cpp: placing a free frame ---------------------------
    void constrain(const FramePtr& frame, const MatePtr& mate, const ConnectorPtr& from, const ConnectorPtr& to);
    void applyInitialAngle(const MatePtr& mate, const std::vector<DOFPtr>& dofs, bool isDefault, double angle);
    void applyInitialPosition(const MatePtr& mate, const std::vector<DOFPtr>& dofs, bool isDefault,
                              double position);
    // A mate between a connector and the world connector: the world side
    // stands where the other connector is, so the mate places nothing, but
    // its initial angle and position turn and slide the nearest frame above
    // the other connector that nothing holds yet, which the mate then holds.
    // Where every such frame is held (placed by the model, say), nothing
    // moves, and the joint starts at its initial values counted from there.
    void placeWorldMates();

    // ---- SnapDOFs.cpp: degrees of freedom ----------------------------------
    std::vector<DOFPtr> updateDOFs(const MatePtr& mate, const ConnectorPtr& connector, const FramePtr& frame) const;
    // The DOF's axis and origin in the ancestor's coordinates; false when
    // the DOF's connector has no frame.
    bool getAncestorFrameLine(const FramePtr& ancestor, const SnapDOF& dof, Vec3Ptr& axis, Vec3Ptr& origin) const;
    void rotateFrame(double angle, const SnapDOF& dof) const;
    void translateFrame(double distance, const SnapDOF& dof) const;

    // ---- SnapRotation.cpp: closing a mate through its DOFs -----------------
    bool rotateOneFrame(const DOFPtr& dof, const MatePtr& mate) const;
    bool rotateFrames(const DOFPtr& dof1, const DOFPtr& dof2, const MatePtr& mate) const;
    bool rotateTranslateFrames(const DOFPtr& dofR, const DOFPtr& dofT, const MatePtr& mate, bool order) const;
    bool tryCircleIntersection(double r1, double r2, const Vec3Ptr& d, const Vec3Ptr& n,
                               std::pair<Vec3Ptr, Vec3Ptr>& solutions, const SnapMate& mate) const;
    FramePtr commonFrameOfDOFs(const SnapDOF& dof1, const SnapDOF& dof2, const ConnectorPtr& k1,
                               const ConnectorPtr& k2, const std::string& failure) const;

    // ---- SnapRanges.cpp: range checks --------------------------------------
    bool rotationalRangesAccept(const RotationalRanges& ranges, const SnapMate& mate, double change) const;
    bool linearRangesAccept(const LinearRanges& ranges, const SnapMate& mate, double change) const;
    bool validateRotationalRangesForDof(const SnapDOF& dof, double turn) const;
    bool validateLinearRangesForDof(const SnapDOF& dof, double travel) const;
    bool validateRotateToTranslational(double angle1, double angle2, const Vec3Ptr& r1, const Vec3Ptr& r2,
                                       const Vec3Ptr& c1, const Vec3Ptr& c2, const Vec3Ptr& axis1,
                                       const Vec3Ptr& axis2, const Vec3Ptr& direction, const SnapMate& mate) const;

    Korvo::Physics3D::System* system = nullptr;
    std::unique_ptr<SnapWorklist> worklist;
    // Keyed by identity, walked in the order of collection, so two runs
    // handle and force the mates in the same order.
    Korvo::Internal::InsertionOrderedMap<const Interactions::Mate*, MatePtr> mate_states;
    // The mates to the world, in collection order; not among mate_states.
    std::vector<MatePtr> world_mates;
    Korvo::Internal::InsertionOrderedMap<const Korvo::Core::Object*, FramePtr> frames;
    // Only presence and count are read.
    std::unordered_map<const SnapFrame*, std::shared_ptr<SnapConstraint>> constraints;
    std::unordered_set<const Charges::RedirectedMateConnector*> handled_redirected;
    // Each connector's frame, with the redirection followed and without.
    mutable std::unordered_map<const Charges::MateConnector*, std::array<FramePtr, 2>> connector_frames;
    // The class of each kind of member the collection filters for, judged
    // once per class.
    mutable Korvo::Core::ClassAnswers classes;
};

}  // namespace Korvo::Physics3D::Snap
