// The entry of the mapping: a rigid-body root becomes one engine body, a
// system root an assembly tree built in five passes, each over the whole
// tree (pass 1 owners first, passes 2 to 5 member systems first).

#include <algorithm>
#include <optional>

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"
#include "korvo.zan/mapping/SimulationSnapshot.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zan/Init.h"

namespace KorvoZan {

namespace {

using Korvo::Physics3D::System;

// The mapping's listeners (mesh deformers and suction-cup togglers) take the
// engine's default priority, claiming no place of their own in an event: the
// signal listeners (input 99, output 100) and the remote-control output
// listener (90) run before them, and a listener that a script adds later at
// the default runs after them, equal priorities running in the order added.
constexpr int kListenerPriority = 50;
static_assert(kListenerPriority == zanSDK::Simulation::DEFAULT_PRIORITY);

// A member system that is also one of the systems its holder sits in: the
// holder and the member's name.
struct HeldOwner {
    const System* holder;
    std::string member;
    const System* held;
};

// Depth first through the member systems; `path` holds the systems walked into.
std::optional<HeldOwner> findHeldOwner(const System& system, std::vector<const System*>& path) {
    path.push_back(&system);
    for (const auto& [name, member] : system.getEntries<System>()) {
        if (std::find(path.begin(), path.end(), member.get()) != path.end()) {
            return HeldOwner{&system, name, member.get()};
        }
        if (auto found = findHeldOwner(*member, path)) {
            return found;
        }
    }
    path.pop_back();
    return std::nullopt;
}

}  // namespace

zanSDK::AssemblyRef KorvoToZanMapper::mapObject(std::shared_ptr<Korvo::Core::Object> object) {
    zanSDK::AssemblyRef result = new zanSDK::Assembly();
    power_line = new zanPowerLine::PowerLine();
    block_failed = false;
    if (zan::isShutdown()) {
        // Reported without a model position: nothing of the model was looked at.
        error_reporter->reportError(Korvo::Error::create(ZANKorvoError::NotInitialized, 0, 0, ""));
        return result;
    }
    if (!object) {
        object = std::make_shared<Korvo::Core::Object>();
    }
    const SimulationSnapshot before(*simulation);
    auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(object);
    if (system && !refuseHeldOwners(*system)) {
        power_line->setName(mapName("KorvoPowerLine"));
        result->add(power_line.get());
        return result;
    }
    if (auto body = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::RigidBody>(object)) {
        guarded(*body, [&] {
            if (auto engineBody = mapBody(*body)) {
                result->add(engineBody.get());
                object_to_rigid_body.insert(object, engineBody);
            }
        });
    } else if (system) {
        result = mapSystem(system);
    } else if (object->getType()) {
        reportAtDeclaration(ZANKorvoError::UnexpectedModelType, *object);
    } else {
        SPDLOG_ERROR("Runtime Object {} was missing type", fmt::ptr(object.get()));
    }
    power_line->setName(mapName("KorvoPowerLine"));
    guarded(*object, [&] { mapActuators(); });
    guarded(*object, [&] { warnOfUnreadMembers(*object); });
    if (system) {
        guarded(*system, [&] { disableCollisionPairs(*system); });
    }
    if (block_failed) {
        // A building block failed: what was built is dropped, and what went
        // into the simulation directly is taken out again.
        before.restore();
        result = new zanSDK::Assembly();
        power_line = new zanPowerLine::PowerLine();
        power_line->setName(mapName("KorvoPowerLine"));
    } else if (system) {
        for (const auto& listener : event_listeners) {
            simulation->add(listener.get(), kListenerPriority);
        }
    }
    result->add(power_line.get());
    // The model text is read only while mapping; its index goes with it.
    assignments = {};
    return result;
}

zanSDK::AssemblyRef KorvoToZanMapper::mapSystem(const std::shared_ptr<Korvo::Physics3D::System>& system) {
    zanSDK::AssemblyRef assembly = mapSystemPass1(system);
    mapSystemPass2(system, assembly);
    mapSystemPass3(system, assembly);
    mapSystemPass4(system, assembly);
    mapSystemPass5(system, assembly);
    return assembly;
}

// Every walk of the tree descends into member systems, so a system that
// holds one it sits in would never end one: such a model maps to nothing.
bool KorvoToZanMapper::refuseHeldOwners(const Korvo::Physics3D::System& root) {
    std::vector<const Korvo::Physics3D::System*> path;
    auto found = findHeldOwner(root, path);
    if (!found) {
        return true;
    }
    block_failed = true;
    reportValue(ZANKorvoError::MappingFailed, *found->holder, found->member,
                found->held->getName() + ": a system cannot hold a system it sits in");
    return false;
}

void KorvoToZanMapper::reportBlockFailure(const Korvo::Core::Object& object, const std::string& what) {
    block_failed = true;
    SPDLOG_ERROR("Mapping {} failed: {}", object.getName(), what);
    if (object.getOwner()) {
        reportAtMember(ZANKorvoError::MappingFailed, object, what);
        return;
    }
    auto type = object.getType();
    const Korvo::Token token = type ? type->getNameToken() : Korvo::Token();
    report(ZANKorvoError::MappingFailed, token.line, token.column, what);
}

}  // namespace KorvoZan
