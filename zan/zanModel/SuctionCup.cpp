#include "zanModel/SuctionCup.h"

#include "internal/LipProbe.h"
#include "zan/RigidBody.h"
#include "zanModel/VacuumSystem.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace zanModel {
namespace {

// A unit vector across the given unit direction.
zan::Vec3 across(const zan::Vec3& n) {
    zan::Vec3 pick = std::fabs(n.x()) < 0.9 ? zan::Vec3::X_AXIS() : zan::Vec3::Y_AXIS();
    return (pick - n * (pick * n)).normal();
}

// The direction of a vector, scaled first so that a vector of huge (or tiny)
// components keeps its direction where its squared length would overflow
// (or underflow); zero for a zero or non-finite vector.
zan::Vec3 directionOf(const zan::Vec3& v) {
    zan::Real largest = std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())});
    if (!(largest > 0) || !zan::isFinite(largest)) return zan::Vec3(0, 0, 0);
    return (v / largest).normal();
}

} // namespace

SuctionCup::SuctionCup(zan::RigidBody* body, zan::Real lipRadius, zan::Real restingHeight,
                       unsigned long numLipPoints, const zan::Vec3& lipNormal, zan::Real lipReach)
    : body_(body), lipRadius_(lipRadius), restingHeight_(restingHeight), numLipPoints_(numLipPoints),
      lipNormal_(lipNormal), lipReach_(lipReach) {
    leakageArea_ = openArea();
    if (!isValid())
        SPDLOG_ERROR("A suction cup needs a body, and a positive lip radius, lip point count, lip normal and lip "
                     "reach; this one never holds");
}

SuctionCup::~SuctionCup() {
    release();
}

zan::RigidBody* SuctionCup::getRigidBody() const {
    return body_.get();
}

bool SuctionCup::isValid() const {
    return body_ && lipRadius_ > 0 && zan::isFinite(lipRadius_) && numLipPoints_ > 0 &&
           directionOf(lipNormal_).length() > 0 && lipReach_ > 0 && zan::isFinite(lipReach_) && zan::isFinite(restingHeight_);
}

zan::Real SuctionCup::openArea() const {
    return isValid() ? 2 * M_PI * lipRadius_ * lipReach_ : zan::Infinity;
}

zan::RigidBody* SuctionCup::probe(const zanSDK::Simulation& simulation) {
    zan::Vec3 n = directionOf(lipNormal_);
    zan::Frame* frame = body_->getFrame();
    zan::Vec3 centre = frame->transformPointToWorld(n * restingHeight_);
    zan::Vec3 normal = frame->transformVectorToWorld(n).normal();
    zan::Vec3 e1 = across(normal);
    zan::Vec3 e2 = normal ^ e1;
    zan::Real share = 2 * M_PI * lipRadius_ / zan::Real(numLipPoints_);
    std::map<zan::RigidBody*, unsigned long> touches;
    zan::RigidBody* most = nullptr;
    leakageArea_ = 0;
    for (unsigned long k = 0; k < numLipPoints_; ++k) {
        zan::Real a = 2 * M_PI * zan::Real(k) / zan::Real(numLipPoints_);
        zan::Vec3 point = centre + (e1 * std::cos(a) + e2 * std::sin(a)) * lipRadius_;
        // From a reach behind the lip to a reach ahead of it.
        zan::Internal::LipProbe::Hit hit = zan::Internal::LipProbe::cast(
            simulation, point - normal * lipReach_, normal, 2 * lipReach_, body_.get());
        zan::Real gap = hit.found ? std::min(std::max<zan::Real>(hit.distance - lipReach_, 0), lipReach_) : lipReach_;
        leakageArea_ += gap * share;
        zan::RigidBody* touched = hit.found && gap < lipReach_ ? hit.geometry->getRigidBody() : nullptr;
        if (!touched || touched->getMotionControl() != zan::RigidBody::DYNAMICS) continue;
        // Ties go to the body touched first.
        if (++touches[touched] > (most ? touches[most] : 0)) most = touched;
    }
    return most;
}

void SuctionCup::update(zanSDK::Simulation* simulation, const VacuumSystem* vacuum) {
    if (!isValid() || !simulation || body_->getSimulation() != simulation) {
        leakageArea_ = openArea();
        release();
        tornOff_ = false;
        return;
    }
    zan::RigidBody* touched = probe(*simulation);
    bool vacuumOn = vacuum && vacuum->getEnablePump() && vacuum->getVacuumLevel() > 0;
    if (!vacuumOn || !(leakageArea_ < SEALED_LEAKAGE_AREA)) {
        release();
        tornOff_ = false;
        return;
    }
    // A load that tore the cup off is still at the lip: it stays dropped.
    if (tornOff_ || (lock_ && held_)) return;
    release();
    if (touched) hold(simulation, touched);
}

zan::Real SuctionCup::getHoldingForce(const VacuumSystem* vacuum) const {
    if (!vacuum || !isValid()) return 0;
    return vacuum->getVacuumLevel() * ATMOSPHERIC_PRESSURE * M_PI * lipRadius_ * lipRadius_;
}

zan::Real SuctionCup::getPull() const {
    if (!lock_ || !held_) return 0;
    // The lock pulls the cup towards what it holds, along the lip normal.
    return body_->getFrame()->transformVectorToWorld(directionOf(lipNormal_)) * lock_->getLastForce();
}

void SuctionCup::tearOff() {
    release();
    tornOff_ = true;
}

void SuctionCup::hold(zanSDK::Simulation* simulation, zan::RigidBody* target) {
    // Locked where the two are now, as an ODE joint whose force is read.
    zan::AffineMatrix4x4 inTarget = body_->getTransform() * target->getTransform().inverse();
    lock_ = new zan::LockJoint(body_.get(), nullptr, target, new zan::Frame(inTarget));
    lock_->setWeldable(false);
    held_ = target;
    simulation_ = simulation;
    simulation->add(lock_.get());
}

void SuctionCup::release() {
    if (lock_ && simulation_) simulation_->remove(lock_.get());
    lock_ = nullptr;
    held_ = nullptr;
    simulation_ = nullptr;
}

} // namespace zanModel
