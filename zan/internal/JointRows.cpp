#include "internal/JointRows.h"

#include "internal/Ode.h"
#include "internal/OdeJointSetup.h"
#include "internal/Regularization.h"

#include <algorithm>
#include <cmath>

namespace zan::Internal {

namespace {

// The turn of the first frame relative to the second as a rotation vector in
// the world: all of it, or only the tilt of its z axis (where the turn
// about z is free).
Vec3 turnBetween(const Matrix3x3& first, const Matrix3x3& second, bool tiltOnly) {
    Vec3 sine;
    Real cosine;
    if (tiltOnly) {
        sine = second.row(2) ^ first.row(2);
        cosine = second.row(2) * first.row(2);
    } else {
        // The skew part of the turn from the second frame's axes to the
        // first's, and its trace.
        Real trace = 0;
        for (int i = 0; i < 3; ++i) {
            sine += (second.row(i) ^ first.row(i)) * 0.5;
            trace += second.row(i) * first.row(i);
        }
        cosine = (trace - 1) / 2;
    }
    Real s = sine.length();
    if (!(s > 0)) return Vec3();
    return sine * (std::atan2(s, cosine) / s);
}

} // namespace

JointRows::~JointRows() {
    release();
}

void JointRows::attach(dxWorld* world, const Place& place) {
    release();
    world_ = world;
    bodies_[0] = place.bodies[0];
    bodies_[1] = place.bodies[1];
    offset_ = place.first * place.second.inverse();
    motor_ = dJointCreateAMotor(world, nullptr);
    dJointAttach(motor_, bodies_[0], bodies_[1]);
    dJointSetAMotorMode(motor_, dAMotorUser);
    dJointSetAMotorNumAxes(motor_, 0);
}

bool JointRows::joins(dxBody* first, dxBody* second) const {
    return attachedTo(motor_, first, second);
}

void JointRows::release() {
    releaseBall();
    contacts_.clear();
    if (motor_) dJointDestroy(motor_);
    motor_ = nullptr;
}

void JointRows::releaseBall() {
    if (ball_) dJointDestroy(ball_);
    ball_ = nullptr;
    ballFeedback_.reset();
}

void JointRows::disable() {
    contacts_.clear();
    if (motor_) dJointDisable(motor_);
    if (ball_) dJointDisable(ball_);
}

Vec3 JointRows::force() const {
    Vec3 f = contacts_.force();
    if (ball_) f += toVec3(ballFeedback_->f1);
    return f;
}

void JointRows::apply(const std::vector<Row>& rows, const Place& place, Real h) {
    dJointEnable(motor_);
    const AffineMatrix4x4 reference = offset_ * place.second;
    applyRotational(rows, place.first, reference, place.sign, h);
    applyTranslational(rows, place.first, reference, place.sign, h);
}

// Each rotational row is an axis of the angular motor, turned as the
// reference is, its angle the row's part of the first attachment's turn
// relative to the reference (seen from the first ODE body), held between
// stops at plus and minus the slack.
void JointRows::applyRotational(const std::vector<Row>& rows, const AffineMatrix4x4& first,
                                const AffineMatrix4x4& reference, Real sign, Real h) {
    bool aboutZ = false;
    int axesUsed = 0;
    for (const Row& r : rows) {
        aboutZ |= r.rotational && r.axis == 2;
        axesUsed += r.rotational ? 1 : 0;
    }
    dJointSetAMotorNumAxes(motor_, axesUsed);
    const Matrix3x3 axes = reference.get3x3();
    const Vec3 turn = turnBetween(first.get3x3(), axes, !aboutZ);
    int count = 0;
    for (const Row& r : rows) {
        if (!r.rotational) continue;
        const Vec3 axis = axes.row(r.axis);
        Regularization reg = Regularization::of(r.compliance, r.relaxationTime, h);
        dJointSetAMotorAxis(motor_, count, 0, axis[0], axis[1], axis[2]);
        dJointSetAMotorAngle(motor_, count, sign * (turn * axis));
        holdBetweenStops(motor_, count, -r.slack, r.slack, reg.erp, reg.cfm);
        ++count;
    }
}

bool JointRows::wantsBall(const std::vector<Row>& rows) const {
    const Row* first = nullptr;
    int count = 0;
    for (const Row& r : rows) {
        if (r.rotational) continue;
        if (r.slack != 0) return false;
        if (first && (r.compliance != first->compliance || r.relaxationTime != first->relaxationTime)) return false;
        first = first ? first : &r;
        ++count;
    }
    return count == 3;
}

void JointRows::ensureBall(const Vec3& point, const Vec3& reference, Real sign) {
    if (ball_) return;
    ball_ = dJointCreateBall(world_, nullptr);
    dJointAttach(ball_, bodies_[0], bodies_[1]);
    // Made after the attachments moved apart from where they were joined,
    // the ball still holds the first one at its place on the second.
    const Vec3& onFirst = sign > 0 ? point : reference;
    const Vec3& onSecond = sign > 0 ? reference : point;
    dJointSetBallAnchor(ball_, onFirst[0], onFirst[1], onFirst[2]);
    // ODE takes the second anchor in the second body's frame.
    dVector3 local = {onSecond[0], onSecond[1], onSecond[2]};
    if (bodies_[1]) dBodyGetPosRelPoint(bodies_[1], onSecond[0], onSecond[1], onSecond[2], local);
    dJointSetBallAnchor2(ball_, local[0], local[1], local[2]);
    ballFeedback_ = std::make_unique<dJointFeedback>();
    dJointSetFeedback(ball_, ballFeedback_.get());
}

// Rows held both ways go by pairs into one contact's friction rows; rows with
// free play are stops on the side the first attachment has gone past.
void JointRows::applyTranslational(const std::vector<Row>& rows, const AffineMatrix4x4& first,
                                   const AffineMatrix4x4& reference, Real sign, Real h) {
    contacts_.begin(world_, bodies_[0], bodies_[1]);
    const Vec3 point = first.getTranslate();
    if (wantsBall(rows)) {
        ensureBall(point, reference.getTranslate(), sign);
        dJointEnable(ball_);
        const Row& r = *std::find_if(rows.begin(), rows.end(), [](const Row& row) { return !row.rotational; });
        Regularization reg = Regularization::of(r.compliance, r.relaxationTime, h);
        dJointSetBallParam(ball_, dParamERP, reg.erp);
        dJointSetBallParam(ball_, dParamCFM, reg.cfm);
        return;
    }
    releaseBall();
    const Matrix3x3 axes = reference.get3x3();
    const Vec3 offset = point - reference.getTranslate();
    std::vector<ContactRows::Bilateral> held;
    for (const Row& r : rows) {
        if (r.rotational) continue;
        const Vec3 axis = axes.row(r.axis);
        const Real error = offset * axis;
        Regularization reg = Regularization::of(r.compliance, r.relaxationTime, h);
        if (r.slack == 0) {
            held.push_back({axis, -sign * reg.erp * error / h, reg.cfm});
            continue;
        }
        if (error > r.slack) contacts_.addStop(point, axis * -sign, reg.erp * (error - r.slack) / h, reg.cfm);
        if (error < -r.slack) contacts_.addStop(point, axis * sign, reg.erp * (-r.slack - error) / h, reg.cfm);
    }
    for (std::size_t i = 0; i < held.size(); i += 2) {
        if (i + 1 < held.size())
            contacts_.addBilateral(point, held[i], held[i + 1]);
        else
            contacts_.addBilateral(point, held[i]);
    }
}

} // namespace zan::Internal
