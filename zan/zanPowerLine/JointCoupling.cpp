/*
 * Links a power-line unit to a joint through an ODE motor. The constructor makes the drive only if
 * the joint's first angle has the wanted type; without it the coupling is inert. For each step,
 * takesPart() must have returned true before drive() is called, since drive() uses the joint, its
 * bodies and the simulation unchecked.
 */
#include "zanPowerLine/JointCoupling.h"

#include "internal/ActuatorDrive.h"
#include "internal/DofContext.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zan::Internal {

JointCoupling::JointCoupling(Constraint1DOF* joint, Angle::Type type, const char* actuatorKind) : joint_(joint) {
    const Vector<AngleRef>& angles = joint ? joint->getAttachmentPair()->getAngles() : Vector<AngleRef>();
    if (angles.empty() || angles.front()->getType() != type) {
        SPDLOG_ERROR("A {} actuator needs a joint whose free degree of freedom is {}; this one acts on nothing",
                     actuatorKind, type == Angle::ROTATIONAL ? "a rotation" : "a translation");
        return;
    }
    drive_ = new ActuatorDrive(ConstraintAngleBasedData(joint->getAttachmentPair(), angles.front().get()));
}

JointCoupling::~JointCoupling() = default;

bool JointCoupling::takesPart(const zanSDK::Simulation* simulation) const {
    // joint_ needs no test of its own: a drive exists only when the constructor was given a joint.
    if (!drive_ || !simulation || joint_->getSimulation() != simulation || !joint_->getEnable()) return false;
    bool any = false;
    for (std::size_t i = 0; i < 2; ++i) {
        RigidBody* body = joint_->getBodyAt(i);
        // An empty body slot is allowed, but at least one body must be present, and each one
        // present must be in this simulation with an ODE body.
        if (!body) continue;
        if (body->getSimulation() != simulation || !body->getOdeBody()) return false;
        any = true;
    }
    return any;
}

void JointCoupling::drive(zanSDK::Simulation* simulation, Real speed, Real compliance, Real h) {
    RigidBody* first = joint_->getBodyAt(0);
    RigidBody* second = joint_->getBodyAt(1);
    Angle* angle = drive_->getAngle();
    // Updated first, so that the value and rate copied into the context below are current.
    angle->update();
    DofContext context;
    context.world = simulation->getDynamicsSystem()->getWorld();
    // body1 is filled in every case: if only the second body exists it takes that place, and the
    // sign turns to -1 to make up for the swap.
    context.body1 = first ? first->getOdeBody() : second->getOdeBody();
    context.body2 = first && second ? second->getOdeBody() : nullptr;
    context.sign = first ? 1 : -1;
    context.rotational = angle->isRotational();
    context.axis = joint_->getAttachmentPair()->getAttachment2()->getWorldMatrix().get3x3().row(2);
    context.value = angle->getValue();
    context.rate = angle->getRate();
    context.h = h;
    drive_->set(speed, compliance);
    drive_->applyToOde(context);
}

void JointCoupling::idle() {
    if (drive_) drive_->suspendOde();
}

} // namespace zan::Internal
