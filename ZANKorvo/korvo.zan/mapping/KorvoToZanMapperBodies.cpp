// Rigid bodies with their mass properties, placement, velocities and
// geometries; kinematic locks as merged bodies; kinematic motion control.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"

namespace KorvoZan {

namespace {

namespace Bodies = Korvo::Physics3D::Bodies;

bool isDefaultMember(const std::shared_ptr<Korvo::Core::Object>& object, std::initializer_list<const char*> names) {
    if (!object) {
        return true;
    }
    for (const char* name : names) {
        if (!object->isDefault(name)) {
            return false;
        }
    }
    return true;
}

// True when the model assigned the tensor or any of its entries; the
// bundle's declared tensor (the identity) is no choice of the model's. A
// tensor made by an expression records no declared entries.
bool tensorIsAssigned(const Bodies::Inertia& inertia) {
    return !inertia.isDefault("tensor") &&
           !isDefaultMember(inertia.tensor(), {"e00", "e01", "e02", "e10", "e11", "e12", "e20", "e21", "e22"});
}

// True when the model assigned any component of the centre-of-mass pose.
bool centerOfMassIsGiven(const Korvo::Physics3D::Transform& cm) {
    return !isDefaultMember(cm.position(), {"x", "y", "z"}) || !isDefaultMember(cm.rotation(), {"x", "y", "z", "w"});
}

// Listed in the kinematically_controlled of a system it sits in.
bool isKinematicallyControlled(const Bodies::RigidBody& body) {
    for (auto owner = body.getOwner(); owner; owner = owner->getOwner()) {
        auto* system = dynamic_cast<const Korvo::Physics3D::System*>(owner.get());
        if (!system) {
            continue;
        }
        for (const auto& listed : system->kinematically_controlled()) {
            if (listed.get() == &body) {
                return true;
            }
        }
    }
    return false;
}

// A row vector in the frame's axes, turned into world axes.
zan::Vec3 toWorldAxes(const zan::Frame& frame, const zan::Vec3& v) {
    const zan::AffineMatrix4x4 m = frame.getMatrix();
    zan::Vec3 world;
    for (std::size_t j = 0; j < 3; ++j) {
        world[j] = v[0] * m(0, j) + v[1] * m(1, j) + v[2] * m(2, j);
    }
    return world;
}

// The note of a tensor the engine cannot take, with its rows as written.
std::string tensorNote(const Bodies::Inertia& inertia) {
    auto t = inertia.tensor();
    if (!t) {
        return inertia.getName() + ".tensor is not positive definite here";
    }
    return fmt::format("{}.tensor is (({}, {}, {}), ({}, {}, {}), ({}, {}, {})) here, which is not positive "
                       "definite",
                       inertia.getName(), t->e00(), t->e01(), t->e02(), t->e10(), t->e11(), t->e12(), t->e20(),
                       t->e21(), t->e22());
}

}  // namespace

bool KorvoToZanMapper::checkBody(const Bodies::RigidBody& body) {
    if (auto kinematics = body.kinematics()) {
        if (!checkPose(*kinematics, "local_transform", kinematics->local_transform()) ||
            !checkPose(*kinematics, "local_cm_transform", kinematics->local_cm_transform()) ||
            !checkVelocity(*kinematics, "linear_velocity", kinematics->linear_velocity()) ||
            !checkVelocity(*kinematics, "angular_velocity", kinematics->angular_velocity())) {
            return false;
        }
    }
    // A negative mass has its own error, reported with the mass properties.
    auto inertia = body.inertia();
    return !inertia || inertia->mass() <= 0 || checkPositive(*inertia, "mass", inertia->mass(), zan::MaxMass);
}

zan::RigidBodyRef KorvoToZanMapper::mapBody(const Bodies::RigidBody& body) {
    if (!checkBody(body)) {
        return nullptr;
    }
    zan::RigidBodyRef engineBody = new zan::RigidBody(zan::Name());
    engineBody->setName(mapName(body.getName()));
    auto inertia = body.inertia();
    auto kinematics = body.kinematics();
    const bool tensorSet = inertia && inertiaTensorIsSet(inertia->tensor());
    auto cm = kinematics ? kinematics->local_cm_transform() : nullptr;
    if (!cm) {
        cm = std::make_shared<Korvo::Physics3D::Transform>();
    }
    // The geometries come first: what the model leaves of the mass
    // properties is taken from them.
    mapBodyGeometries(body, *engineBody);
    const bool massMapped = inertia && mapMassProperties(engineBody, *inertia, *cm);
    if (kinematics && kinematics->local_transform()) {
        mapLocalTransform(*engineBody->getFrame(), *kinematics->local_transform());
    }
    mapLocalTransform(*engineBody->getCmFrame(), *cm);
    if (kinematics) {
        mapVelocities(engineBody.get(), *kinematics);
    }
    if (engineBody->getGeometries().empty() && !tensorSet) {
        reportAtDeclaration(ZANKorvoError::MissingMassAndInertia, body);
        return nullptr;
    }
    // A kinematic body's dynamics take no mass.
    if (massMapped && !isKinematicallyControlled(body)) {
        checkIntegrable(*engineBody->getMassProperties(), *inertia);
    }
    debugRenderFrame(*engineBody, *engineBody->getFrame(), true);
    return engineBody;
}

void KorvoToZanMapper::mapBodyGeometries(const Bodies::RigidBody& body, zan::RigidBody& engineBody) {
    if (zan_cache) {
        // The list that the mapping of the geometries below reads again.
        for (const auto& geometry : member_lists.valuesOfClass<Korvo::Physics3D::Charges::ContactGeometry>(body)) {
            for (const auto& annotation : geometry->findAnnotations("uuid")) {
                if (!annotation->isString()) {
                    continue;
                }
                if (auto cached = handleCachedShapes(geometry, annotation->asString())) {
                    engineBody.add(cached.get(), false);
                }
            }
        }
    }
    for (const auto& geometry : mapObjectGeometries(body)) {
        engineBody.add(geometry.get(), false);
    }
}

namespace {

// Below some hundred-thousandth of the smallest moment that a solid of the
// body's shapes would have at its mass, the step gains energy (a leg link
// of 20 cm whose URDF gives it next to no tensor springs off the floor);
// a thousandth leaves a hundredfold margin and floors no real link.
constexpr double leastShareOfTheShapes = 1e-3;

// Whether the tensor, less that share of the shapes' smallest moment on its
// diagonal, is no longer positive definite: some axis turns that much more
// easily than any solid of the shapes would.
bool belowItsShapes(const zan::SPDMatrix3x3& tensor, const zan::MassProperties& massProperties) {
    const double generatedMass = massProperties.getGeneratedMass();
    if (!(generatedMass > 0)) {
        return false;
    }
    const zan::Vec3 shapes = massProperties.getGeneratedInertiaTensor().getDiagonal() *
                             (massProperties.getMass() / generatedMass);
    const double floor = leastShareOfTheShapes * std::min({shapes[0], shapes[1], shapes[2]});
    if (!(floor > 0)) {
        return false;
    }
    zan::SPDMatrix3x3 less = tensor;
    for (std::size_t i = 0; i < 3; ++i) {
        less.set(i, i, tensor(i, i) - floor);
    }
    return !less.isPositiveDefinite();
}

}  // namespace

bool KorvoToZanMapper::mapMassProperties(const zan::RigidBodyRef& engine_body, const Bodies::Inertia& inertia,
                                         const Korvo::Physics3D::Transform& cm_transform) {
    zan::MassProperties* massProperties = engine_body->getMassProperties();
    const double mass = inertia.mass();
    auto owner = inertia.getOwner();
    if (mass < 0) {
        reportAtDeclaration(ZANKorvoError::NegativeMass, owner ? *owner : static_cast<const Korvo::Core::Object&>(inertia),
                            noteAtValue(inertia, "mass", fmt::format("{}.mass is {} here", inertia.getName(), mass)));
        return false;
    }
    // A body with shapes takes from them what the model leaves: the tensor
    // (scaled to a given mass), and the mass as well when neither is given.
    // Without shapes the declared values stand.
    const bool shaped = !engine_body->getGeometries().empty();
    bool tensorGiven = inertiaTensorIsSet(inertia.tensor()) && (!shaped || tensorIsAssigned(inertia));
    const bool massGiven = mass > 0 && (!shaped || tensorGiven || !inertia.isDefault("mass"));
    if (massGiven) {
        massProperties->setMass(mass, false);
    }
    if (tensorGiven) {
        zan::SPDMatrix3x3 tensor(mapMatrix3x3(inertia.tensor()));
        if (!tensor.isPositiveDefinite()) {
            reportAtDeclaration(ZANKorvoError::InertiaNotPositiveDefinite,
                                owner ? *owner : static_cast<const Korvo::Core::Object&>(inertia),
                                noteAtValue(inertia, "tensor", tensorNote(inertia)));
            return false;
        }
        if (shaped && massGiven && belowItsShapes(tensor, *massProperties)) {
            SPDLOG_WARN("{} has an inertia tensor (moments {}, {}, {} kg m^2) far below a solid of its collision "
                        "shapes at its mass of {} kg, which the step cannot integrate: it moves with theirs",
                        owner ? owner->getName() : inertia.getName(), tensor(0, 0), tensor(1, 1), tensor(2, 2), mass);
            tensorGiven = false;
        } else {
            massProperties->setInertiaTensor(tensor, false);
        }
    }
    unsigned mask = 0;
    if (!massGiven && !std::isnan(mass)) {
        mask |= zan::MassProperties::MASS;
    }
    if (!centerOfMassIsGiven(cm_transform)) {
        mask |= zan::MassProperties::CM_OFFSET;
    }
    if (!tensorGiven) {
        mask |= zan::MassProperties::INERTIA;
    }
    massProperties->setAutoGenerateMask(mask);
    return true;
}

// What the model gives and the geometries leave: the engine's dynamics
// would keep mass properties from before in place of ones they cannot take
// (a mass of 0 without geometries to give one, say), so those are errors.
bool KorvoToZanMapper::checkIntegrable(const zan::MassProperties& massProperties, const Bodies::Inertia& inertia) {
    if (massProperties.isIntegrable()) {
        return true;
    }
    if (checkPositive(inertia, "mass", massProperties.getMass(), zan::MaxMass)) {
        auto owner = inertia.getOwner();
        reportAtDeclaration(ZANKorvoError::InertiaNotPositiveDefinite,
                            owner ? *owner : static_cast<const Korvo::Core::Object&>(inertia),
                            noteAtValue(inertia, "tensor", tensorNote(inertia)));
    }
    return false;
}

void KorvoToZanMapper::mapVelocities(zan::RigidBody* engine_body, const Bodies::RigidBodyKinematics& kinematics) {
    const zan::Frame& frame = *engine_body->getFrame();
    engine_body->setVelocity(toWorldAxes(frame, mapVec3(kinematics.linear_velocity(), 1.0)));
    engine_body->setAngularVelocity(toWorldAxes(frame, mapVec3(kinematics.angular_velocity(), 1.0)));
}

zan::MergedBodyRef KorvoToZanMapper::mapKinematicLock(const Korvo::Physics::KinematicLock& lock) {
    const auto bodies = lock.bodies();
    if (bodies.empty()) {
        return nullptr;
    }
    zan::RigidBodyRef first = object_to_rigid_body.find(bodies.front());
    if (!first) {
        return nullptr;
    }
    zan::MergedBodyRef merged = new zan::MergedBody();
    merged->setName(mapName(lock.getName()));
    // Every edge has the first body at one end: a star around it.
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        zan::RigidBodyRef other = object_to_rigid_body.find(bodies[i]);
        if (!other) {
            return nullptr;
        }
        merged->add(new zan::MergedBody::EmptyEdgeInteraction(first.get(), other.get()));
    }
    return merged;
}

void KorvoToZanMapper::setMotionControl(const Korvo::Core::Any& entry) {
    if (!entry.isObject()) {
        return;
    }
    auto object = entry.asObject();
    zan::RigidBodyRef body = object_to_rigid_body.find(object);
    if (!body) {
        SPDLOG_WARN("{} has no engine rigid body; its motion control stays as it is", object->getName());
        return;
    }
    body->setMotionControl(zan::RigidBody::KINEMATICS);
}

}  // namespace KorvoZan
