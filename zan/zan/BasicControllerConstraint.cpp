/*
 * Turns the drive computed for one degree of freedom into ODE terms and reads the resulting force
 * back. applyToOde picks the path: a motor joint, the angular joint's stops, or contact rows for
 * linear stops. It also stores sign_ and axis_, and the motor path bias_, from which readBack
 * expresses ODE's force in the constraint's own direction. The two calls therefore belong on
 * either side of the same ODE step.
 */
#include "zan/BasicControllerConstraint.h"

#include "internal/ContactRows.h"
#include "internal/DofContext.h"
#include "internal/Drive.h"
#include "internal/Ode.h"
#include "internal/OdeJointSetup.h"
#include "internal/Regularization.h"

#include <cmath>

namespace zan {
namespace {

// Softer than this a motor row carries no force worth solving for.
constexpr Real SOFTEST_MOTOR = 1e12;

} // namespace

BasicControllerConstraint::BasicControllerConstraint(const ConstraintAngleBasedData& data, const Name& name)
    : ElementaryConstraint(name, 1, false), data_(data) {}

BasicControllerConstraint::~BasicControllerConstraint() {
    releaseOde();
}

Real BasicControllerConstraint::getCurrentForce(std::size_t row) const {
    return row == 0 ? currentForce_ : 0;
}

Internal::Drive BasicControllerConstraint::holdAt(Real target, const Internal::DofContext& context) const {
    Internal::Regularization r = Internal::Regularization::of(getCompliance(0), getDamping(0), context.h);
    // The fraction erp of the error is closed in one step: with erp 0.2, a target of 1, a value of
    // 0.9 and a step of 0.01 s, the motor aims at 0.2 * 0.1 / 0.01 = 2 per second.
    return Internal::Drive::motor(r.erp * (target - context.value) / context.h, getForceRange(0), r.cfm);
}

void BasicControllerConstraint::ensureJoint(const Internal::DofContext& context) {
    bool sameBodies = Internal::attachedTo(joint_, context.body1, context.body2);
    // A joint of the other kind or between other bodies cannot be reused, so it goes and a new one
    // is made below.
    if (joint_ && (jointRotational_ != context.rotational || !sameBodies)) releaseOde();
    if (joint_) return;
    jointRotational_ = context.rotational;
    if (context.rotational) {
        joint_ = dJointCreateAMotor(context.world, nullptr);
        dJointAttach(joint_, context.body1, context.body2);
        dJointSetAMotorMode(joint_, dAMotorUser);
        dJointSetAMotorNumAxes(joint_, 1);
    } else {
        joint_ = dJointCreateLMotor(context.world, nullptr);
        dJointAttach(joint_, context.body1, context.body2);
        dJointSetLMotorNumAxes(joint_, 1);
    }
    feedback_ = std::make_unique<dJointFeedback>();
    dJointSetFeedback(joint_, feedback_.get());
}

void BasicControllerConstraint::setParam(int parameter, Real value) {
    if (jointRotational_)
        dJointSetAMotorParam(joint_, parameter, value);
    else
        dJointSetLMotorParam(joint_, parameter, value);
}

void BasicControllerConstraint::suspendOde() {
    if (joint_) dJointDisable(joint_);
    if (linearStops_) linearStops_->clear();
    active_ = false;
    bias_ = 0;
}

void BasicControllerConstraint::releaseOde() {
    // The joint goes before feedback_ is freed, as ODE keeps a plain pointer to that buffer.
    if (joint_) dJointDestroy(joint_);
    joint_ = nullptr;
    linearStops_.reset();
    feedback_.reset();
    active_ = false;
    bias_ = 0;
}

void BasicControllerConstraint::applyToOde(const Internal::DofContext& context) {
    Internal::Drive drive = getEnable() ? computeDrive(context) : Internal::Drive();
    sign_ = context.sign;
    axis_ = context.axis;
    // Bodies welded into one do not move against each other.
    if (drive.kind == Internal::Drive::NONE || context.body1 == context.body2) {
        suspendOde();
        return;
    }
    if (drive.kind == Internal::Drive::STOPS && !context.rotational) {
        applyLinearStops(drive, context);
        return;
    }
    ensureJoint(context);
    dJointEnable(joint_);
    active_ = true;
    if (context.rotational)
        dJointSetAMotorAxis(joint_, 0, 1, axis_[0], axis_[1], axis_[2]);
    else
        dJointSetLMotorAxis(joint_, 0, 1, axis_[0], axis_[1], axis_[2]);
    if (drive.kind == Internal::Drive::MOTOR)
        applyMotor(drive, context);
    else
        applyStops(drive, context);
}

void BasicControllerConstraint::applyMotor(const Internal::Drive& drive, const Internal::DofContext& context) {
    Real lower = drive.force.lower();
    Real upper = drive.force.upper();
    // A range of [-10, 30] gives a centre of 10 and a half width of 20, so the fixed 10 plus the
    // motor's -20 to 20 spans it. With an infinite end there is no fixed part.
    Real centre = std::isfinite(lower) && std::isfinite(upper) ? (lower + upper) / 2 : 0;
    Real half = std::isfinite(lower) && std::isfinite(upper) ? (upper - lower) / 2 : dInfinity;
    bool soft = !(drive.cfm < SOFTEST_MOTOR);
    setParam(dParamLoStop, -dInfinity);
    setParam(dParamHiStop, dInfinity);
    // The compliance yields by the whole force, the fixed part included.
    setParam(dParamVel, sign_ * (soft ? drive.speed : drive.speed - drive.cfm * centre));
    // A range with equal ends, such as [5, 5], leaves the motor no force of its own and acts
    // through the fixed part alone.
    setParam(dParamFMax, soft || !(half > 0) ? 0 : half);
    setParam(dParamCFM, soft ? 0 : drive.cfm);
    bias_ = centre;
    if (bias_ == 0) return;
    if (context.rotational) {
        dJointAddAMotorTorques(joint_, sign_ * bias_, 0, 0);
        return;
    }
    Vec3 f = axis_ * (sign_ * bias_);
    dBodyAddForce(context.body1, f[0], f[1], f[2]);
    if (context.body2) dBodyAddForce(context.body2, -f[0], -f[1], -f[2]);
}

void BasicControllerConstraint::applyStops(const Internal::Drive& drive, const Internal::DofContext& context) {
    bias_ = 0;
    // Seen from swapped bodies the range turns round: bounds [-0.5, 1] with sign_ -1 become [-1,
    // 0.5], and a value of 0.8 is given as -0.8.
    Real lower = sign_ > 0 ? drive.bounds.lower() : -drive.bounds.upper();
    Real upper = sign_ > 0 ? drive.bounds.upper() : -drive.bounds.lower();
    dJointSetAMotorAngle(joint_, 0, sign_ * context.value);
    Internal::holdBetweenStops(joint_, 0, lower, upper, drive.erp, drive.cfm);
}

// ODE's linear motor has no stops; a stop the degree of freedom has reached
// is a contact row at the first attachment's origin, pushing it back.
void BasicControllerConstraint::applyLinearStops(const Internal::Drive& drive, const Internal::DofContext& context) {
    // Takes out a motor joint left from another drive and empties the last step's rows before new
    // ones are added.
    suspendOde();
    if (!linearStops_) linearStops_ = std::make_unique<Internal::ContactRows>();
    linearStops_->begin(context.world, context.body1, context.body2);
    const Real lower = drive.bounds.lower();
    const Real upper = drive.bounds.upper();
    // When 0.01 past the lower stop, with erp 0.2 and a step of 0.01 s, the row asks for 0.2 per
    // second back. Strictly between the bounds no row is made.
    if (context.value <= lower)
        linearStops_->addStop(context.point, context.axis * context.sign, drive.erp * (lower - context.value) / context.h,
                              drive.cfm);
    if (context.value >= upper)
        linearStops_->addStop(context.point, context.axis * -context.sign,
                              drive.erp * (context.value - upper) / context.h, drive.cfm);
    active_ = !linearStops_->empty();
}

void BasicControllerConstraint::readBack() {
    if (active_ && linearStops_ && !linearStops_->empty()) {
        currentForce_ = sign_ * (linearStops_->force() * axis_);
        return;
    }
    if (!active_ || !joint_) {
        currentForce_ = 0;
        return;
    }
    const dReal* measured = jointRotational_ ? feedback_->t1 : feedback_->f1;
    // The fixed force went to the bodies directly, so the joint's feedback lacks it: 15 from the
    // motor and a bias of 10 report 25.
    currentForce_ = sign_ * (Internal::toVec3(measured) * axis_) + bias_;
}

} // namespace zan
