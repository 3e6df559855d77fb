// Vacuum grippers: one engine suction gripper for every distinct holder body
// of the gripper's cups, with its own vacuum system and the cups mounted on
// that holder.

#include <algorithm>

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

namespace {

namespace EndEffectors = Korvo::Robotics::EndEffectors;

// The body a cup is mounted on: the redirected parent of its gripper connector.
std::shared_ptr<Korvo::Physics3D::Bodies::Body> holderOf(const std::shared_ptr<EndEffectors::SuctionCup>& cup) {
    auto connector = cup ? cup->gripper_connector() : nullptr;
    return connector ? connector->redirected_parent() : nullptr;
}

double vacuumLevel(const EndEffectors::VacuumGripper& gripper) {
    auto constant = std::dynamic_pointer_cast<EndEffectors::ConstantVacuumSystem>(gripper.vacuum_system());
    return constant ? constant->vacuum_level() : 0.5;
}

bool holdsBody(const zanSDK::Assembly& assembly, const zan::RigidBody* body) {
    const auto& bodies = assembly.getRigidBodies();
    return std::any_of(bodies.begin(), bodies.end(), [&](const auto& held) { return held.get() == body; });
}

}  // namespace

// The assembly that holds the holder's engine body: the given one, else that
// of the nearest system above the holder, such as a robot's tool link in a
// sub-assembly of its own.
zanSDK::AssemblyRef KorvoToZanMapper::assemblyHoldingHolder(const Korvo::Core::Object& holder,
                                                             const zan::RigidBody* body,
                                                             const zanSDK::AssemblyRef& assembly) {
    if (holdsBody(*assembly, body)) {
        return assembly;
    }
    for (auto owner = holder.getOwner(); owner; owner = owner->getOwner()) {
        zanSDK::AssemblyRef own =
            system_to_assembly.find(std::dynamic_pointer_cast<Korvo::Physics3D::System>(owner));
        if (own && holdsBody(*own, body)) {
            return own;
        }
    }
    return nullptr;
}

std::vector<zanModel::SuctionGripperRef> KorvoToZanMapper::mapVacuumGripper(
    const std::shared_ptr<EndEffectors::VacuumGripper>& gripper, const zanSDK::AssemblyRef& assembly) {
    const auto cups = gripper->suction_cups();
    // Holders in the order their first cup lists them, so that two loads
    // make the grippers in the same order.
    Internal::IdentitySet<Korvo::Physics3D::Bodies::Body> holders;
    for (const auto& cup : cups) {
        holders.insert(holderOf(cup));
    }
    std::vector<zanModel::SuctionGripperRef> grippers;
    for (const auto& holder : holders) {
        zan::RigidBodyRef body = object_to_rigid_body.find(holder);
        if (!body) {
            continue;
        }
        zanModel::SuctionGripperRef engineGripper = new zanModel::SuctionGripper(body.get());
        engineGripper->setName(mapName(gripper->getName()));
        if (zanSDK::AssemblyRef holderAssembly = assemblyHoldingHolder(*holder, body.get(), assembly)) {
            holderAssembly->add(body.get());
            // The gripper goes with its holder; the caller adds the others.
            if (holderAssembly != assembly) {
                holderAssembly->add(engineGripper.get());
            }
        } else {
            SPDLOG_WARN(
                "Holder not defined in same system as VacuumGripper, implement assembly = getAssembly(zan_body)");
        }
        engineGripper->setVacuumSystem(new zanModel::VacuumSystem(vacuumLevel(*gripper)));
        engineGripper->getVacuumSystem()->setEnablePump(gripper->activated());
        for (const auto& cup : cups) {
            if (holderOf(cup) != holder) {
                continue;
            }
            if (auto engineCup = mapSuctionCup(cup, engineGripper->getVacuumSystem())) {
                engineGripper->addSuctionCup(engineCup.get());
            }
        }
        grippers.push_back(engineGripper);
    }
    return grippers;
}

}  // namespace KorvoZan
