#include "internal/TrackStepper.h"

#include "internal/Regularization.h"
#include "zan/DynamicsSystem.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"
#include "zanVehicle/Track.h"

#include <algorithm>
#include <cmath>

namespace zan::Internal {

TrackStepper::TrackStepper(zanVehicle::Track* track, zanSDK::Simulation* simulation)
    : track_(track), simulation_(simulation) {}

TrackStepper::~TrackStepper() = default;

void TrackStepper::beforeCollide(const TimeStamp&) {
    if (track_) track_->makeHinges();
}

void TrackStepper::preIntegrate(const TimeStamp&) {
    release();
    if (!track_) return;
    const Regularization r = Regularization::of(DynamicsSystem::DEFAULT_COMPLIANCE,
                                                DynamicsSystem::DEFAULT_RELAXATION_TIME,
                                                simulation_->getIntegrationStep());
    for (const zanVehicle::TrackWheelRef& wheel : track_->getWheels()) {
        if (!wheel->isValid()) continue;
        for (const zanVehicle::TrackNodeRef& node : track_->nodes()) guide(*wheel, *node, r);
    }
}

void TrackStepper::postIntegrate(const TimeStamp&) {
    release();
}

Real TrackStepper::getLongestStep() const {
    return zanVehicle::Track::LONGEST_STEP;
}

void TrackStepper::release() {
    for (std::size_t i = 0; i < used_; ++i) rows_[i]->clear();
    used_ = 0;
}

void TrackStepper::guide(const zanVehicle::TrackWheel& wheel, const zanVehicle::TrackNode& node,
                         const Regularization& r) {
    dxBody* wheelBody = wheel.getRigidBody()->getOdeBody();
    dxBody* nodeBody = node.getRigidBody()->getOdeBody();
    if (!wheelBody || !nodeBody || wheelBody == nodeBody) return;
    const AffineMatrix4x4 frame = wheel.getTransform();
    const Vec3 centre = frame.getTranslate();
    const Vec3 axle = frame.get3x3().row(1).normal();
    const Frame* nodeFrame = node.getRigidBody()->getFrame();
    const Real length = node.getLength();
    const Vec3 start = nodeFrame->transformPointToWorld(Vec3());
    const Vec3 end = nodeFrame->transformPointToWorld(Vec3(0, 0, length));
    // The node's centre line and the wheel's centre, across the axle.
    const auto across = [&](const Vec3& p) { return p - centre - axle * (axle * (p - centre)); };
    const Vec3 a = across(start);
    const Vec3 ab = across(end) - a;
    const Real t = ab * ab > 0 ? std::min<Real>(1, std::max<Real>(0, -(a * ab) / (ab * ab))) : 0;
    const Vec3 nearest = a + ab * t;
    const Real distance = nearest.length();
    const Real thickness = 2 * node.getHalfExtents().x();
    const Real pitch = wheel.getRadius() + thickness / 2;
    // A node lies on the wheel while its centre line touches the pitch
    // circle, give or take the thickness and a chord's sag.
    // (Written so that a state that is not a number engages nothing.)
    if (!(distance > 0) || !(std::abs(distance - pitch) <= thickness + length * length / (8 * pitch))) return;
    const Real offAxle = axle * ((start + end) * 0.5 - centre);
    if (!(std::abs(offAxle) <= node.getHalfExtents().y() + wheel.getRadius())) return;
    const Vec3 radial = nearest * (1 / distance);
    if (used_ == rows_.size()) rows_.push_back(std::make_unique<ContactRows>());
    ContactRows& rows = *rows_[used_++];
    rows.begin(simulation_->getDynamicsSystem()->getWorld(), nodeBody, wheelBody);
    const Vec3 point = centre + axle * offAxle + nearest;
    const Real h = simulation_->getIntegrationStep();
    // Along the axle the node is led back onto the wheel's middle plane.
    const ContactRows::Bilateral guided{axle, -offAxle * r.erp / h, r.cfm};
    // A sprocket drives the nodes that rest on it along their length, at
    // its pitch circle: not a node that only meets it at one end, leaving
    // or reaching it aslant.
    if (wheel.getModel() == zanVehicle::TrackWheel::SPROCKET && t > 0 && t < 1) {
        const Vec3 tooth = centre + axle * offAxle + radial * pitch;
        rows.addBilateral(tooth, {(axle ^ radial).normal(), 0, r.cfm}, guided);
        // The belt's tension holds it down on the teeth.
        rows.addStop(tooth, radial * -1, r.erp * (distance - pitch) / h, r.cfm);
    } else {
        rows.addBilateral(point, guided);
    }
}

} // namespace zan::Internal
