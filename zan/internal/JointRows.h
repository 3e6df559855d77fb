#pragma once
// A constraint's own rows built from ODE's pieces, each on its own axis with
// its own compliance, damping and free play. As ODE's joints do, the rows
// hold the attachments as they were when the joint was made: they measure
// the first attachment against where that puts it on the second (the
// reference), along and about the reference's axes. The rotational rows
// are the axes of one ODE angular motor held by its stops; the translational
// rows act at the first attachment's origin, as an ODE ball joint where
// three point rows are alike and rigid both ways, else as contact rows
// (ContactRows). A row with free play is held by stops at plus and minus its
// slack, a row without by stops that meet.

#include "internal/ContactRows.h"
#include "zan/AffineMatrix4x4.h"
#include "zan/Math.h"
#include "zan/OdeFwd.h"

#include <memory>
#include <vector>

namespace zan::Internal {

class JointRows {
public:
    struct Row {
        bool rotational;
        // Of the reference: 0 x, 1 y, 2 z.
        int axis;
        Real compliance;
        Real relaxationTime;
        Real slack;
    };
    // Where the joint is this step: the attachments in the world, the ODE
    // bodies (the first never null), and +1 when the first ODE body carries
    // the first attachment, else -1.
    struct Place {
        AffineMatrix4x4 first;
        AffineMatrix4x4 second;
        dxBody* bodies[2];
        Real sign;
    };

    JointRows() = default;
    ~JointRows();
    JointRows(const JointRows&) = delete;
    JointRows& operator=(const JointRows&) = delete;

    // The ODE joints that keep the bodies joined (and out of each other's
    // contacts) from the first step on, and the attachments' place now.
    void attach(dxWorld* world, const Place& place);
    void release();
    // Whether the rows join exactly these ODE bodies (see attachedTo).
    bool joins(dxBody* first, dxBody* second) const;
    // The rows that carry force, for the coming step.
    void apply(const std::vector<Row>& rows, const Place& place, Real h);
    void disable();
    // The force the translational rows put on the first ODE body in the last
    // step.
    Vec3 force() const;

private:
    void applyRotational(const std::vector<Row>& rows, const AffineMatrix4x4& first,
                         const AffineMatrix4x4& reference, Real sign, Real h);
    void applyTranslational(const std::vector<Row>& rows, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& reference, Real sign, Real h);
    bool wantsBall(const std::vector<Row>& rows) const;
    void ensureBall(const Vec3& point, const Vec3& reference, Real sign);
    void releaseBall();

    dxWorld* world_ = nullptr;
    dxBody* bodies_[2] = {nullptr, nullptr};
    // The first attachment in the second's coordinates, when the joint was
    // made.
    AffineMatrix4x4 offset_;
    dxJoint* motor_ = nullptr;
    dxJoint* ball_ = nullptr;
    std::unique_ptr<dJointFeedback> ballFeedback_;
    ContactRows contacts_;
};

} // namespace zan::Internal
