#include "zanVehicle/Track.h"

#include "internal/TrackPath.h"
#include "internal/TrackStepper.h"
#include "zan/Hinge.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <string>

namespace zanVehicle {
namespace {

// Node frames sit where the wheels put them now.
zan::Internal::TrackPath pathAround(const zan::Vector<TrackWheelRef>& wheels, zan::Real thickness) {
    std::vector<zan::Internal::TrackPath::Circle> circles;
    zan::Vec3 axle;
    for (const TrackWheelRef& wheel : wheels) {
        if (!wheel->isValid()) continue;
        zan::AffineMatrix4x4 frame = wheel->getTransform();
        if (circles.empty()) axle = frame.get3x3().row(1);
        circles.push_back({frame.getTranslate(), wheel->getRadius() + thickness / 2});
    }
    return zan::Internal::TrackPath(circles, axle);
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
    zan::Real length = pathAround(wheels_, thickness_).getLength() / zan::Real(numberOfNodes_);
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

void Track::placeNodes() {
    zan::Internal::TrackPath path = pathAround(wheels_, thickness_);
    for (const TrackNodeRef& node : nodes_) {
        zan::Real length = node->getLength();
        zan::RigidBody* body = node->getRigidBody();
        body->setTransform(path.linkFrame(length * zan::Real(node->getIndex()), length));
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

void Track::addNotification(zanSDK::Simulation* simulation) {
    buildNodes();
    if (!placed_) placeNodes();
    placed_ = true;
    zan::ref_ptr<zan::Internal::TrackStepper> stepper = new zan::Internal::TrackStepper(this, simulation);
    stepper_ = stepper.get();
    simulation->add(stepper.get());
}

void Track::removeNotification(zanSDK::Simulation* simulation) {
    if (!stepper_) return;
    stepper_->release();
    simulation->remove(stepper_.get());
}

} // namespace zanVehicle
