/*
 * Adds one row that drives the unit's rate to the target velocity and reads that row's force back
 * as the torque. The constructor registers the constraint as a row source of its unit, and the
 * destructor takes it out again.
 */
#include "zanDriveTrain/VelocityConstraint.h"

#include "internal/PowerLineRows.h"

#include <spdlog/spdlog.h>

namespace zanDriveTrain {

VelocityConstraint::VelocityConstraint(zanPowerLine::RotationalUnit* unit)
    : zan::Constraint(nullptr, nullptr, nullptr, nullptr), unit_(unit) {
    addElementaryConstraint(new zan::ElementaryConstraint("velocity", 1));
    if (unit)
        unit->addRowSource(this);
    else
        SPDLOG_ERROR("A velocity constraint needs a rotational unit; this one acts on nothing");
}

VelocityConstraint::~VelocityConstraint() {
    if (unit_) unit_->removeRowSource(this);
}

dxJoint* VelocityConstraint::createOdeJoint(dxWorld*, dxBody*, dxBody*, const zan::AffineMatrix4x4&,
                                            const zan::AffineMatrix4x4&) {
    // Never reached: the constraint has no rigid bodies.
    return nullptr;
}

void VelocityConstraint::addRows(zan::Internal::PowerLineRows& rows, zan::Real) {
    // Remembered for readBack, since row_ has a meaning only if this step added a row.
    acting_ = getEnable() && getSimulation() && unit_;
    if (!acting_) return;
    row_ = rows.add({{unit_.get(), 1.0}}, targetVelocity_, getCompliance(0), getForceRange(0));
}

void VelocityConstraint::readBack(const zan::Internal::PowerLineRows& rows) {
    currentTorque_ = acting_ ? rows.getForce(row_) : 0;
    // Without a new addRows the next readBack reports 0 and does not read an old row index.
    acting_ = false;
}

} // namespace zanDriveTrain
