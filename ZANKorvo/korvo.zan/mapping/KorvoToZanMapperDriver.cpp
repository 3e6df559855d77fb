// The entry of the mapping: a rigid-body root becomes one engine body, a
// system root an assembly tree built in five passes, each over the whole
// tree (pass 1 owners first, passes 2 to 5 member systems first).

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.analysis/SymbolTree.h"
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

// The passes walk member systems by recursion, so the systems of a tree may
// nest this deep and no deeper: as deep as the members of a model nest, so
// that whatever a load evaluates maps, while trees put together in code get
// an error rather than the end of the process.
constexpr std::size_t kMaxSystemNesting = Korvo::SymbolTree::kMaxDepth;

// A member system that the passes cannot walk into: the holder, the member's
// name and why.
struct RefusedMember {
    const System* holder;
    std::string member;
    std::string why;
};

// Depth first through the member systems, in listing order, with a stack of
// its own: the first member that is one of the systems its holder sits in,
// or that lies deeper than the passes go. The members come from the lists
// the passes read next.
std::optional<RefusedMember> findRefusedMember(const System& root, MemberLists& lists) {
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<System>>>;
    struct Level {
        const System* system;
        Entries members;
        std::size_t next;
    };
    std::unordered_set<const System*> path{&root};
    std::vector<Level> levels{{&root, lists.entriesOfClass<System>(root), 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.members.size()) {
            path.erase(level.system);
            levels.pop_back();
            continue;
        }
        const auto& [name, member] = level.members[level.next++];
        if (path.count(member.get()) != 0) {
            return RefusedMember{level.system, name, member->getName() + ": a system cannot hold a system it sits in"};
        }
        if (levels.size() == kMaxSystemNesting) {
            return RefusedMember{level.system, name,
                                 "systems nest deeper than " + std::to_string(kMaxSystemNesting) + " levels here"};
        }
        path.insert(member.get());
        const System* entered = member.get();
        levels.push_back({entered, lists.entriesOfClass<System>(*entered), 0});
    }
    return std::nullopt;
}

}  // namespace

zanSDK::AssemblyRef KorvoToZanMapper::mapObject(std::shared_ptr<Korvo::Core::Object> object) {
    zanSDK::AssemblyRef result = new zanSDK::Assembly();
    power_line = new zanPowerLine::PowerLine();
    block_failed = false;
    member_lists.clear();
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
    if (system && !acceptSystemTree(*system)) {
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
    member_lists.clear();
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
// holds one it sits in would never end one, and one nested past the limit
// would take a walk past the stack: such a model maps to nothing.
bool KorvoToZanMapper::acceptSystemTree(const Korvo::Physics3D::System& root) {
    auto found = findRefusedMember(root, member_lists);
    if (!found) {
        return true;
    }
    block_failed = true;
    reportValue(ZANKorvoError::MappingFailed, *found->holder, found->member, found->why);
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
