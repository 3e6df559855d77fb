// Snap, the DOF solvers: they close a mate whose frames are all placed, by
// turning one frame about a DOF, turning two frames about parallel DOFs, or
// turning one and sliding another.

#include "bundles/Physics3D/Snap/Snap.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "bundles/Physics3D/Snap/SnapInternal.h"

namespace Korvo::Physics3D::Snap {

namespace {

using Internal::nameOf;
using Korvo::Math::Quat;
using Korvo::Math::Vec3;

// The change of the mate's angle (from its first connector's normal to its
// second's, about the first connector's axis) when `moved` turns by angle
// about turnAxis; firstAxis is the first connector's axis in the same frame.
double mateAngleChange(const SnapMate& mate, const ConnectorPtr& moved, double angle, const Vec3Ptr& turnAxis,
                       const Vec3Ptr& firstAxis) {
    // An axis pointing against the first connector's axis reverses the sense of the turn, so the
    // sign flips. Turning connector B by 0.5 about such an opposed axis changes the mate's angle
    // by -0.5; turning connector A the same way changes it by +0.5.
    double along = turnAxis->dot(firstAxis) < 0.0 ? -angle : angle;
    return moved == mate.connector_a ? -along : along;
}

Vec3Ptr turned(const Vec3Ptr& v, double angle, const Vec3Ptr& axis) { return Quat::angleAxis(angle, axis)->rotate(v); }

}  // namespace

// Folds the outcomes of intersectCircles into a yes or no and leaves the cause to the trace, where
// the mate serves only as a name. rotateFrames reads the solutions only after true.
bool Snap::tryCircleIntersection(double r1, double r2, const Vec3Ptr& d, const Vec3Ptr& n,
                                 std::pair<Vec3Ptr, Vec3Ptr>& solutions, const SnapMate& mate) const {
    const char* reason = nullptr;
    switch (intersectCircles(r1, r2, d, n, solutions)) {
    case CircleIntersection::Solved:
        return true;
    case CircleIntersection::TooFar:
        SPDLOG_TRACE("Rotate frames did not reach, too far apart");
        return false;
    case CircleIntersection::ZeroRadius:
        reason = "Zero radius rotation is not possible";
        break;
    case CircleIntersection::SameCentres:
        reason = "Rotate frames failed since both rotation centers are the same";
        break;
    case CircleIntersection::TooClose:
        reason = "Rotate frames did not reach, too close to each other";
        break;
    case CircleIntersection::NoRealRoot:
        reason = "Unsolvable second degree equation";
        break;
    }
    SPDLOG_TRACE("SNAP failed to rotated frames for mate: {}", mate.mate->getName());
    SPDLOG_TRACE("{}", reason);
    return false;
}

// Closes the mate with a single turn: it finds which connector the DOF's frame carries, checks
// that both connectors lie at the same radius from the rotation axis, and turns the moving one
// onto the fixed one. False means that no frame was moved.
bool Snap::rotateOneFrame(const DOFPtr& dof, const MatePtr& mate) const {
    const auto& c0 = mate->connector_a;
    const auto& c1 = mate->connector_b;
    const std::string& name = mate->mate->getNameRef();  // for the trace lines only
    auto a0 = findCommonAncestor(connectorFrame(c0, false), dof->frame);
    auto a1 = findCommonAncestor(connectorFrame(c1, false), dof->frame);
    // Both a0 and a1 lie on the way up from the DOF's frame, so their common ancestor is the
    // higher of the two. If c1 hangs below the DOF's frame and c0 below that frame's parent, a1 is
    // the frame, a0 the parent, and c0 is the fixed connector.
    auto common = findCommonAncestor(a0, a1);
    if (!common) {
        SPDLOG_TRACE("SNAP failed to rotated frames for mate: {}", name);
        SPDLOG_TRACE("{}, {} and {} does not have a common ancestor", nameOf(c0.get()), nameOf(c1.get()),
                     nameOf(dof->connector.get()));
        return false;
    }
    // The fixed connector X meets the DOF's frame at the common frame.
    const auto& fixed = common == a0 ? c0 : c1;
    const auto& moving = common == a0 ? c1 : c0;
    auto line = carry(dof->connector, common);
    auto axis = line.mainAxis->normal();
    auto x = carry(fixed, common);
    auto y = carry(moving, common);
    // The dot product keeps its sign, so connector axes that are parallel but opposed are refused
    // too.
    if (x.mainAxis->normal()->dot(y.mainAxis->normal()) < kParallelCosine) {
        SPDLOG_TRACE("SNAP failed to rotated frames for mate: {}", name);
        SPDLOG_TRACE("Rotation axes of the mate connectors does not point in the same direction");
        return false;
    }
    // Everything is flattened onto the plane across the rotation axis, because a turn changes only
    // that part of a position; foot is where the axis meets this plane.
    auto foot = projectOntoPlane(line.position, axis);
    auto fixedRadius = projectOntoPlane(x.position, axis) - foot;
    auto movingRadius = projectOntoPlane(y.position, axis) - foot;
    double rFixed = fixedRadius->length();
    // A turn keeps the distance from the axis, so a point at radius 2 can never reach one at
    // radius 3. Once the radii are known to agree, testing the fixed one for zero covers both.
    if (std::abs(movingRadius->length() - rFixed) > kRadiusTolerance) {
        SPDLOG_TRACE("Rotational dof can't satisfy mate: {} since the rotated position would not align.", name);
        return false;
    }
    if (rFixed < kRadiusTolerance) {
        SPDLOG_TRACE("Rotational dof can't satisfy mate: {}. Can't rotate a zero length vector.", name);
        return false;
    }
    double theta = Vec3::angleBetweenVectors(movingRadius, fixedRadius, axis);
    // The mate's angle is measured about connector A's axis, whichever of the two connectors is
    // the moving one.
    auto firstAxis = (fixed == c0 ? x : y).mainAxis;
    // The turn has to suit two sets of ranges: those of the mate being closed and those of the
    // mate the DOF came from. Both are tested against the present pose, so this must come before
    // rotateFrame.
    if (!rotationalRangesAccept(mate->rotational_ranges, *mate, mateAngleChange(*mate, moving, theta, axis, firstAxis)) ||
        !validateRotationalRangesForDof(*dof, theta)) {
        return false;
    }
    rotateFrame(theta, *dof);
    return true;
}

// The common frame of two DOFs and the two connectors they bring together;
// empty, with the solver's failure line, when there is none.
FramePtr Snap::commonFrameOfDOFs(const SnapDOF& dof1, const SnapDOF& dof2, const ConnectorPtr& k1,
                                 const ConnectorPtr& k2, const std::string& failure) const {
    // Each connector is paired with the other DOF's frame, so the result lies at or above both DOF
    // frames and both connector frames, and all four can be carried into it. A missing frame at
    // any step makes the whole result empty.
    auto common = findCommonAncestor(
        findCommonAncestor(dof1.frame, dof2.frame),
        findCommonAncestor(findCommonAncestor(connectorFrame(k1, false), dof2.frame),
                           findCommonAncestor(connectorFrame(k2, false), dof1.frame)));
    if (!common) {
        SPDLOG_TRACE("{}", failure);
        SPDLOG_TRACE("{}, {}, {} and {} does not have a common ancestor", nameOf(k1.get()), nameOf(k2.get()),
                     nameOf(dof1.connector.get()), nameOf(dof2.connector.get()));
    }
    return common;
}

// Here dof1 turns connector A and dof2 turns connector B, so the caller must pass the DOFs in that
// order. Connector axes parallel to the rotation axes are solved by intersecting the two circles
// the connectors travel on; otherwise a cylindrical or prismatic mate is solved by turning both
// axes onto the line through the centres.
bool Snap::rotateFrames(const DOFPtr& dof1, const DOFPtr& dof2, const MatePtr& mate) const {
    const auto& c0 = mate->connector_a;
    const auto& c1 = mate->connector_b;
    const std::string& name = mate->mate->getNameRef();  // for the trace lines only
    auto common = commonFrameOfDOFs(*dof1, *dof2, c0, c1, "SNAP failed to rotated frames for mate: " + name);
    if (!common) {
        return false;
    }
    auto line1 = carry(dof1->connector, common);
    auto line2 = carry(dof2->connector, common);
    auto a1 = line1.mainAxis->normal();
    auto a2 = line2.mainAxis->normal();
    // Opposed rotation axes pass as well: each angle below is measured about its own DOF's axis,
    // which takes care of the sign.
    if (std::abs(a1->dot(a2)) < kParallelCosine) {
        SPDLOG_TRACE("SNAP failed to rotated frames for mate: {}", name);
        SPDLOG_TRACE("Rotation axes of the rotational degrees of freedom are not parallel.");
        return false;
    }
    auto first = carry(c0, common);
    auto second = carry(c1, common);
    auto b0 = first.mainAxis->normal();
    auto b1 = second.mainAxis->normal();
    bool planar = std::abs(b0->dot(a2)) >= kParallelCosine && b0->dot(b1) >= kParallelCosine;
    bool sliding = dynamic_cast<const Interactions::Cylindrical*>(mate->mate.get()) ||
                   dynamic_cast<const Interactions::Prismatic*>(mate->mate.get());
    if (!planar && !sliding) {
        SPDLOG_TRACE("SNAP failed to rotated frames for mate: {}", name);
        SPDLOG_TRACE("The mate type can't be solved for this current situation");
        return false;
    }
    // All four points are flattened with a1, since the two axes span the same plane and the
    // circles must share it.
    auto q1 = projectOntoPlane(line1.position, a1);
    auto q2 = projectOntoPlane(line2.position, a1);
    auto centres = q2 - q1;
    auto r1 = projectOntoPlane(first.position, a1) - q1;
    auto r2 = projectOntoPlane(second.position, a1) - q2;

    struct Candidate {
        double theta1, theta2;
        bool valid;
    };
    std::vector<Candidate> candidates;
    if (planar) {
        double rA = r1->length();
        std::pair<Vec3Ptr, Vec3Ptr> solutions;
        if (!tryCircleIntersection(rA, r2->length(), centres, a1, solutions, *mate)) {
            return false;
        }
        // Each solution is a direction from q1, scaled by rA to give the meeting point. With radii
        // 3 and 4 and centres 5 apart along x, the directions are (0.6, 0.8) and (0.6, -0.8), and
        // the meeting points (1.8, 2.4) and (1.8, -2.4), both 4 away from q2.
        for (const auto& s : {solutions.first, solutions.second}) {
            auto meeting = q1 + s * rA;
            candidates.push_back({Vec3::angleBetweenVectors(r1, s, a1),
                                  Vec3::angleBetweenVectors(r2, (meeting - q2)->normal(), a2), true});
        }
    } else {
        // Both connector axes turned onto the centre line, forwards first.
        auto u1 = b0 - a1 * a1->dot(b0);
        // Taking away the part along the rotation axis leaves the heading within the plane, the
        // only part a turn can aim.
        auto u2 = b1 - a2 * a2->dot(b1);
        for (const auto& direction : {centres, -centres}) {
            double theta1 = Vec3::angleBetweenVectors(u1, direction, a1);
            double theta2 = Vec3::angleBetweenVectors(u2, direction, a2);
            candidates.push_back({theta1, theta2,
                                  validateRotateToTranslational(theta1, theta2, r1, r2, q1, q2, a1, a2, direction,
                                                                *mate)});
        }
    }
    for (const auto& c : candidates) {
        // Both turns act on the same mate angle, so their effects are summed before the test. If
        // both DOF axes run along b0, turning both connectors by 0.3 gives -0.3 + 0.3 and leaves
        // the angle as it was.
        double change = mateAngleChange(*mate, c0, c.theta1, a1, b0) + mateAngleChange(*mate, c1, c.theta2, a2, b0);
        if (c.valid && rotationalRangesAccept(mate->rotational_ranges, *mate, change) &&
            validateRotationalRangesForDof(*dof1, c.theta1) && validateRotationalRangesForDof(*dof2, c.theta2)) {
            // The first candidate that passes is taken, and neither frame turns before every check
            // has passed, so a failure leaves both as they were.
            rotateFrame(c.theta1, *dof1);
            rotateFrame(c.theta2, *dof2);
            return true;
        }
    }
    SPDLOG_TRACE("SNAP failed to rotate frames for mate: {}, due to range limits", name);
    return false;
}

// The turn happens in the rotation plane of dofR; the slide along dofT moves
// the connector within that plane by the in-plane part of dofT's axis, so
// the slide is scaled to make the in-plane travel the distance solved for.
bool Snap::rotateTranslateFrames(const DOFPtr& dofR, const DOFPtr& dofT, const MatePtr& mate, bool order) const {
    // The geometry below slides the moved connector first and then turns it about dofR's axis onto
    // the target; order picks connector A as the moved one.
    const auto& moved = order ? mate->connector_a : mate->connector_b;
    const auto& target = order ? mate->connector_b : mate->connector_a;
    const std::string& name = mate->mate->getNameRef();  // for the trace lines only
    auto failure = "SNAP failed to rotate and translate frames for mate: " + name;
    auto common = commonFrameOfDOFs(*dofR, *dofT, moved, target, failure);
    if (!common) {
        return false;
    }
    auto turn = carry(dofR->connector, common);
    auto axisR = turn.mainAxis->normal();
    auto axisT = carry(dofT->connector, common).mainAxis;
    auto a = carry(moved, common);
    auto b = carry(target, common);
    auto radius = a.position - turn.position;
    auto radiusInPlane = projectOntoPlane(radius, axisR);
    auto slide = projectOntoPlane(axisT, axisR);
    // A slide axis parallel to the rotation axis has no in-plane part: it could not change the
    // radius, and the scale below would divide by zero.
    if (slide->length() < kRadiusTolerance) {
        SPDLOG_TRACE("{}", failure);
        SPDLOG_TRACE("There is no vector to move along in the circle plane.");
        return false;
    }
    auto direction = slide->normal();
    auto toTarget = projectOntoPlane(b.position, axisR) - projectOntoPlane(turn.position, axisR);
    if (toTarget->length() < kRadiusTolerance) {
        SPDLOG_TRACE("{}", failure);
        SPDLOG_TRACE("Vector to rotate has zero radius.");
        return false;
    }
    double t1 = 0.0, t2 = 0.0;
    // Looks for the travel t that brings the moved connector to the target's distance from the
    // rotation axis. From (3, 0), sliding along (0, 1) towards radius 5, t is 4 or -4.
    if (!slideOntoCircle(radiusInPlane, direction, toTarget->length(), t1, t2)) {
        SPDLOG_TRACE("{}", failure);
        SPDLOG_TRACE(" Translational dof does not cut circle of rotational dof.");
        return false;
    }
    auto firstAxis = (moved == mate->connector_a ? a : b).mainAxis;
    double scale = 1.0 / slide->length();
    double axisLength = axisT->length();
    // The range test takes a distance, while translateFrame below gets a multiple of the axis
    // vector. For an in-plane axis of length 2, scale is 0.5, so t = 3 is tested as 3 and applied
    // as 1.5.
    auto accepts = [&](double theta, double t) {
        return validateLinearRangesForDof(*dofT, t * scale * axisLength) &&
               rotationalRangesAccept(mate->rotational_ranges, *mate,
                                      mateAngleChange(*mate, moved, theta, axisR, firstAxis)) &&
               validateRotationalRangesForDof(*dofR, theta);
    };
    // The angle is taken after the slide: a connector slid to (3, 4) with its target at (0, 5)
    // still needs a turn of about 0.64.
    auto thetaOf = [&](double t) {
        return Vec3::angleBetweenVectors((radiusInPlane + direction * t)->normal(), toTarget, axisR);
    };
    double theta = thetaOf(t1);
    double t = t1;
    // The first root must also leave the connector's radius, turned but not slid, pointing towards
    // the target's side; the second root is judged by the ranges alone.
    bool taken = turned(radius, theta, axisR)->dot(toTarget) > 0.0 && accepts(theta, t);
    if (!taken) {
        theta = thetaOf(t2);
        t = t2;
        taken = accepts(theta, t);
    }
    if (!taken) {
        SPDLOG_TRACE("SNAP failed to rotate and translate frames for mate: {}, due to range limits", name);
        return false;
    }
    rotateFrame(theta, *dofR);
    translateFrame(t * scale, *dofT);
    return true;
}

}  // namespace Korvo::Physics3D::Snap
