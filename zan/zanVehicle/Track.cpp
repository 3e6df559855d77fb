#include "zanVehicle/Track.h"

#include "internal/TrackPath.h"
#include "internal/TrackStepper.h"
#include "zan/Hinge.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>
#include <vector>

namespace zanVehicle {
namespace {

// Node frames sit where the wheels put them now. Around a wheel the nodes
// are chords of the loop, `chord` long: the loop runs that much wider than
// the wheel's pitch circle, so that each chord's middle touches the
// circle instead of cutting into the wheel.
zan::Internal::TrackPath pathAround(const zan::Vector<TrackWheelRef>& wheels, zan::Real thickness, zan::Real chord) {
    std::vector<zan::Internal::TrackPath::Circle> circles;
    zan::Vec3 axle;
    for (const TrackWheelRef& wheel : wheels) {
        if (!wheel->isValid()) continue;
        zan::AffineMatrix4x4 frame = wheel->getTransform();
        if (circles.empty()) axle = frame.get3x3().row(1);
        const zan::Real pitch = wheel->getRadius() + thickness / 2;
        circles.push_back({frame.getTranslate(), std::sqrt(pitch * pitch + chord * chord / 4)});
    }
    return zan::Internal::TrackPath(circles, axle);
}

// The loop around the wheels on which `count` nodes lie as chords: its
// length sets the chords', which widen it; a few rounds settle both.
zan::Internal::TrackPath loopOfNodes(const zan::Vector<TrackWheelRef>& wheels, zan::Real thickness,
                                     std::uint64_t count) {
    zan::Internal::TrackPath path = pathAround(wheels, thickness, 0);
    for (int round = 0; round < 4; ++round)
        path = pathAround(wheels, thickness, path.getLength() / zan::Real(count));
    return path;
}

bool hasValidWheel(const zan::Vector<TrackWheelRef>& wheels) {
    for (const TrackWheelRef& wheel : wheels)
        if (wheel->isValid()) return true;
    return false;
}

} // namespace

Track::Track(std::uint64_t numberOfNodes, zan::Real width, zan::Real thickness, zan::Real initialTensionDistance)
    : numberOfNodes_(numberOfNodes), width_(width), thickness_(thickness), initialTension_(initialTensionDistance),
      properties_(new TrackProperties()), mergeProperties_(new TrackInternalMergeProperties()) {
    properties_->setTrack(this);
    if (!isUsable())
        SPDLOG_ERROR("A track of {} nodes, width {} and thickness {} builds no nodes; it takes 1 to {} nodes and "
                     "a width and thickness above 0 and up to {}",
                     numberOfNodes, width, thickness, MAX_NODES, zan::MaxLength);
}

bool Track::isUsable() const {
    return numberOfNodes_ > 0 && numberOfNodes_ <= MAX_NODES && zan::isLength(width_) && zan::isLength(thickness_);
}

Track::~Track() {
    properties_->setTrack(nullptr);
}

bool Track::add(zan::ref_ptr<TrackWheel> wheel) {
    if (!wheel) return false;
    wheels_.push_back(wheel);
    return wheel->isValid();
}

void Track::setMaterial(zan::Material* material) {
    material_ = material;
    applyMaterial();
}

void Track::applyMaterial() {
    if (!material_) return;
    for (const TrackNodeRef& node : nodes_)
        for (const zanCollide::GeometryRef& g : node->getRigidBody()->getGeometries())
            if (!g->getMaterial()) g->setMaterial(material_.get());
}

bool Track::initialize(const NodeInitializeCallback& callback) {
    buildNodes();
    if (callback)
        for (const TrackNodeRef& node : nodes_) callback(*node);
    applyMaterial();
    return !nodes_.empty();
}

void Track::buildNodes() {
    if (built_) return;
    built_ = true;
    if (!isUsable()) return;
    if (!hasValidWheel(wheels_)) {
        SPDLOG_ERROR("Track {} has no wheel to run around and builds no nodes", getName().str());
        return;
    }
    const zan::Real beltLength = loopOfNodes(wheels_, thickness_, numberOfNodes_).getLength();
    const zan::Real tension = usableTension(beltLength);
    spacing_ = beltLength / zan::Real(numberOfNodes_);
    zan::Real length = (beltLength - tension) / zan::Real(numberOfNodes_);
    zan::Vec3 halfExtents(thickness_ / 2, width_ / 2, length / 2);
    zan::Real density = material_ ? material_->getBulkMaterial()->getDensity() : zan::BulkMaterial().getDensity();
    zan::Real mass = density * thickness_ * width_ * length;
    // Hinges turn about the axle, the nodes' y axis.
    zan::AffineMatrix4x4 aboutAxle = zan::AffineMatrix4x4::rotate(zan::Quat(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS()));
    for (std::uint64_t i = 0; i < numberOfNodes_; ++i) {
        zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody(getName().str() + "_node_" + std::to_string(i));
        zan::MassProperties* m = body->getMassProperties();
        m->setAutoGenerateMask(0);
        m->setMass(mass);
        m->setInertiaTensor(zan::Vec3(width_ * width_ + length * length, thickness_ * thickness_ + length * length,
                                      thickness_ * thickness_ + width_ * width_) *
                            (mass / 12));
        body->getCmFrame()->setLocalTranslate(zan::Vec3(0, 0, length / 2));
        Assembly::add(body.get());
        nodes_.push_back(new TrackNode(std::size_t(i), body.get(), length, halfExtents));
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const TrackNodeRef& next = nodes_[(i + 1) % nodes_.size()];
        zan::ref_ptr<zan::Frame> end =
            new zan::Frame(aboutAxle * zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, length)));
        zan::ref_ptr<zan::Hinge> hinge =
            new zan::Hinge(nodes_[i]->getRigidBody(), end.get(), next->getRigidBody(), new zan::Frame(aboutAxle));
        hinge->setName(getName().str() + "_hinge_" + std::to_string(i));
        Assembly::add(hinge.get());
        hinges_.push_back(hinge);
    }
    placeNodes();
    applyHingeProperties();
}

zan::Real Track::usableTension(zan::Real beltLength) const {
    if (initialTension_ == 0) return 0;
    if (std::isfinite(initialTension_) && initialTension_ > 0 && initialTension_ < beltLength / 2)
        return initialTension_;
    SPDLOG_ERROR("Track {} cannot shorten its belt of length {} by an initial tension distance of {}; it takes 0 "
                 "up to half the belt's length, and the belt starts without tension",
                 getName().str(), beltLength, initialTension_);
    return 0;
}

void Track::placeNodes() {
    zan::Internal::TrackPath path = loopOfNodes(wheels_, thickness_, numberOfNodes_);
    for (const TrackNodeRef& node : nodes_) {
        zan::RigidBody* body = node->getRigidBody();
        body->setTransform(path.linkFrame(spacing_ * zan::Real(node->getIndex()), spacing_));
        body->setVelocity(zan::Vec3());
        body->setAngularVelocity(zan::Vec3());
    }
}

void Track::applyHingeProperties() {
    for (const zan::ref_ptr<zan::Hinge>& hinge : hinges_) {
        hinge->setCompliance(properties_->getHingeCompliance());
        hinge->setDamping(properties_->getHingeDamping());
        hinge->getRange1D()->setEnable(properties_->getEnableHingeRange());
        hinge->getRange1D()->setRange(properties_->getHingeRangeRange());
    }
}

void Track::makeHinges() {
    if (hingesMade_) return;
    hingesMade_ = true;
    if (gaps_.empty()) measureGaps();
    // ODE's joints hold their bodies as they lie when made. Each hinge is
    // made with its second node moved, for that moment, to where its gap
    // puts it from the first, so a belt holds its length, and its tension,
    // at every joining.
    for (std::size_t i = 0; i < hinges_.size(); ++i) {
        zan::RigidBody* node = nodes_[i]->getRigidBody();
        zan::RigidBody* next = nodes_[(i + 1) % nodes_.size()]->getRigidBody();
        const zan::AffineMatrix4x4 lying = next->getFrame()->getMatrix();
        const zan::Vec3 held = node->getFrame()->transformPointToWorld(nodeEnd(i) + gaps_[i]);
        zan::AffineMatrix4x4 moved = lying;
        moved.setTranslate(lying.getTranslate() + held - next->getFrame()->transformPointToWorld(zan::Vec3()));
        next->setTransform(moved);
        next->pushIfMoved();
        hinges_[i]->ensureOdeJoint();
        next->setTransform(lying);
        next->pushIfMoved();
    }
}

zan::Vec3 Track::nodeEnd(std::size_t i) const {
    return zan::Vec3(0, 0, nodes_[i]->getLength());
}

void Track::measureGaps() {
    // Around the wheels consecutive nodes lie a little apart (the loop is
    // sampled); a hinge keeps that gap less the belt's share of the tension
    // distance: the gaps of the belt shrunk about its middle until its
    // nodes' starts lie a node's length apart.
    zan::Vec3 middle;
    for (const TrackNodeRef& node : nodes_)
        middle += node->getRigidBody()->getPosition() * (1 / zan::Real(nodes_.size()));
    const zan::Real shrink = nodes_.front()->getLength() / spacing_;
    const auto shrunk = [&](const zan::Vec3& p) { return middle + (p - middle) * shrink; };
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const zan::Frame* node = nodes_[i]->getRigidBody()->getFrame();
        const zan::Vec3 start = node->transformPointToWorld(zan::Vec3());
        const zan::Vec3 end = node->transformPointToWorld(nodeEnd(i));
        const zan::Vec3 next = nodes_[(i + 1) % nodes_.size()]->getRigidBody()->getPosition();
        const zan::Vec3 gap = shrunk(next) - (shrunk(start) + end - start);
        gaps_.push_back(node->transformVectorToLocal(gap));
    }
}

void Track::addNotification(zanSDK::Simulation* simulation) {
    buildNodes();
    if (!placed_) placeNodes();
    placed_ = true;
    zan::ref_ptr<zan::Internal::TrackStepper> stepper = new zan::Internal::TrackStepper(this, simulation);
    stepper_ = stepper.get();
    simulation->add(stepper.get());
}

void Track::removeNotification(zanSDK::Simulation* simulation) {
    hingesMade_ = false;
    if (!stepper_) return;
    stepper_->release();
    simulation->remove(stepper_.get());
}

} // namespace zanVehicle
