// Collision groups: a group's name on every engine geometry of its systems,
// bodies and geometries, and disabled group pairs in the collision space.

#include <algorithm>

#include <spdlog/spdlog.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Simulation/Simulation.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

namespace {

using Korvo::Simulation::CollisionGroup;

zan::Name groupName(const CollisionGroup& group) { return KorvoToZanMapper::mapName(group.getName()); }

}  // namespace

void KorvoToZanMapper::mapCollisionGroup(const CollisionGroup& group) {
    for (const auto& entry : group.systems()) {
        if (auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(entry)) {
            mapSystemToCollisionGroup(system, group);
        }
    }
    for (const auto& entry : group.bodies()) {
        if (auto body = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::Body>(entry)) {
            mapBodyToCollisionGroup(*body, group);
        }
    }
    for (const auto& entry : group.geometries()) {
        if (auto geometry = std::dynamic_pointer_cast<Korvo::Physics3D::Charges::ContactGeometry>(entry)) {
            mapGeometryToCollisionGroup(*geometry, group);
        }
    }
}

void KorvoToZanMapper::mapSystemToCollisionGroup(const std::shared_ptr<Korvo::Physics3D::System>& system,
                                                 const CollisionGroup& group) {
    for (const auto& body : system->getValues<Korvo::Physics3D::Bodies::RigidBody>()) {
        mapBodyToCollisionGroup(*body, group);
    }
    const auto members = system->getValues<Korvo::Physics3D::System>();
    // Only systems that the mapping made an assembly for are entered: they
    // form the tree that mapObject took, which nests within bounds and holds
    // no system it sits in, whatever systems the group lists.
    for (const auto& member : members) {
        if (system_to_assembly.find(member)) {
            mapSystemToCollisionGroup(member, group);
        }
    }
    zanSDK::AssemblyRef assembly = system_to_assembly.find(system);
    if (!assembly) {
        return;
    }
    // Child assemblies of no member system, such as those of tracks, hold
    // engine bodies without a model body of their own.
    for (const auto& child : assembly->getAssemblies()) {
        const bool ofMemberSystem = std::any_of(members.begin(), members.end(), [&](const auto& member) {
            return system_to_assembly.find(member) == child;
        });
        if (ofMemberSystem) {
            continue;
        }
        for (const auto& body : child->getRigidBodies()) {
            for (const auto& geometry : body->getGeometries()) {
                geometry->addGroup(groupName(group), false);
            }
        }
    }
}

void KorvoToZanMapper::mapBodyToCollisionGroup(const Korvo::Physics3D::Bodies::Body& body, const CollisionGroup& group) {
    for (const auto& geometry : body.getValues<Korvo::Physics3D::Charges::ContactGeometry>()) {
        mapGeometryToCollisionGroup(*geometry, group);
    }
}

void KorvoToZanMapper::mapGeometryToCollisionGroup(const Korvo::Physics3D::Charges::ContactGeometry& geometry,
                                                   const CollisionGroup& group) {
    zan::RigidBodyRef body = object_to_rigid_body.find(geometry.getOwner());
    if (!body) {
        return;
    }
    SPDLOG_TRACE("Adding {} to collision group {}", geometry.getName(), group.getName());
    if (auto* engineGeometry = body->getGeometry(mapName(geometry.getName()))) {
        engineGeometry->addGroup(groupName(group), false);
    }
}

void KorvoToZanMapper::disableCollisionPairs(const Korvo::Core::Object& object) {
    for (const auto& member : member_lists.valuesOfClass<Korvo::Physics3D::System>(object)) {
        disableCollisionPairs(*member);
    }
    for (const auto& pair : member_lists.valuesOfClass<Korvo::Simulation::DisableCollisionPair>(object)) {
        auto group1 = pair->group1();
        auto group2 = pair->group2();
        if (!group1 || !group2) {
            SPDLOG_WARN("Disabled collision pair {} names no group on one side and is left out", pair->getName());
            continue;
        }
        simulation->getSpace()->setEnablePair(groupName(*group1), groupName(*group2), false);
    }
}

}  // namespace KorvoZan
