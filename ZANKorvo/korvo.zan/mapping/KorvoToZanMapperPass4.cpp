// Pass 4, member systems first: what joins, drives, touches or watches the
// bodies of the earlier passes, one kind after another as mapSystemPass4
// lists them.

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Terrain/Terrain.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"
#include "zan/JointKindClasses.h"

namespace KorvoZan {

namespace {

namespace Interactions = Korvo::Physics3D::Interactions;
namespace Slack = Korvo::Physics3D::Interactions::Slack;
namespace DriveTrain = Korvo::DriveTrain;
using Korvo::Physics3D::System;

// The world connector is known by its name and by having no owner.
bool isWorldConnector(const Korvo::Physics3D::Charges::MateConnector& connector) {
    // Both conditions are needed: a connector that merely shares the name but has an owner counts
    // as an ordinary one and can get an observer frame.
    return connector.getName() == "Physics3D.Charges.World" && !connector.getOwner();
}

}  // namespace

// Shared by all joint kinds of the table. The two mapping methods arrive as member function
// pointers, and the type of the mate's slack picks one of them for each mate. The resulting joint
// is entered under its mate and placed in the system's assembly, so each mate gives at most one
// joint here.
template <typename Mate, typename ConstantSlack, typename PlainMap, typename SlackMap>
void KorvoToZanMapper::mapMates(const System& system, const zanSDK::AssemblyRef& assembly, PlainMap plain,
                                SlackMap withSlack) {
    forEachEntry<Mate>(system, [&](const std::string& name, const std::shared_ptr<Mate>& mate) {
        zan::ConstraintRef joint;
        // The cast gives null for a mate without slack and for slack of another type, so both take
        // the plain mapping.
        if (std::dynamic_pointer_cast<ConstantSlack>(mate->slack())) {
            joint = (this->*withSlack)(mate, name, system);
        } else {
            joint = (this->*plain)(mate, name, system);
        }
        if (!joint) {
            return;  // refused and reported
        }
        // Entered after the null check, so that a lookup by mate finds only joints that were
        // really made.
        object_to_constraint.insert(mate, joint);
        assembly->add(joint.get());
    });
}

// Within one system, locks and drive-train units come before the mates, and actuators, contact
// models, collision groups, motion control, grippers, shovels and observer frames follow. Keep the
// order when adding a kind, because later steps may look up what earlier ones entered.
void KorvoToZanMapper::mapSystemPass4(const std::shared_ptr<System>& system, const zanSDK::AssemblyRef& assembly) {
    forEachMemberSystem(*system, [&](const std::shared_ptr<System>& member, const zanSDK::AssemblyRef& memberAssembly) {
        mapSystemPass4(member, memberAssembly);
    });
    forEachValue<Korvo::Physics::KinematicLock>(*system, [&](const auto& lock) {
        // A lock may give no merged object, and then nothing is added.
        if (auto merged = mapKinematicLock(*lock)) {
            assembly->add(merged.get());
        }
    });
    mapDriveTrainUnits(*system);
    // The mates, one joint kind after another in the table's order.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    mapMates<Interactions::Mate, Slack::ConstantSlack>(*system, assembly, &KorvoToZanMapper::Map,                  \
                                                       &KorvoToZanMapper::MapSlack);
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    // Actuators are only gathered into a set at this point; no engine object is built from them in
    // this pass.
    collectActuators<DriveTrain::HingeActuator>(*system);
    collectActuators<DriveTrain::PrismaticActuator>(*system);
    forEachValue<Korvo::Physics::Interactions::SurfaceContact::Model>(
        *system, [&](const auto& model) { mapSurfaceContactDefinition(model); });
    forEachValue<Korvo::Simulation::CollisionGroup>(*system, [&](const auto& group) { mapCollisionGroup(*group); });
    guarded(*system, [&] {
        // The list is a dynamic member looked up by name, not a typed one, and each of its
        // elements is handed on by itself.
        const Korvo::Core::Any controlled = system->getDynamic("kinematically_controlled");
        for (const auto& element : controlled.asArray()) {
            setMotionControl(element);
        }
    });
    forEachValue<Korvo::Robotics::EndEffectors::VacuumGripper>(*system, [&](const auto& gripper) {
        for (const auto& engineGripper : mapVacuumGripper(gripper, assembly)) {
            // A gripper that already has a parent was placed while it was mapped. Only those still
            // without one go into this assembly, so none is added twice.
            if (!engineGripper->getParent()) {
                assembly->add(engineGripper.get());
            }
        }
    });
    forEachValue<Korvo::Terrain::Shovel>(*system, [&](const auto& shovel) { mapShovel(*shovel); });
    forEachValue<Korvo::Physics3D::Signals::MateConnector::Output>(*system, [&](const auto& output) {
        // The source connector is passed on without a test because mapObservedConnector itself
        // ignores null. The reference connector needs the extra test, since the world connector
        // has no owner whose motion a frame could follow.
        mapObservedConnector(output->source(), assembly);
        auto reference = output->relative_to();
        if (reference && !isWorldConnector(*reference)) {
            mapObservedConnector(reference, assembly);
        }
    });
}

// These units go to the shared power line and not to the assembly of the system that lists them.
// The system and the member name are handed to each mapping method along with the unit.
void KorvoToZanMapper::mapDriveTrainUnits(const System& system) {
    // A unit refused for its values (null) adds nothing.
    auto add = [&](auto unit) {
        // The parameter is generic because the four mapping methods may return different reference
        // types; they need only a null test and get().
        if (unit) {
            power_line->add(unit.get());
        }
    };
    forEachEntry<DriveTrain::Gear>(system,
                                   [&](const std::string& name, const auto& gear) { add(mapGear(*gear, name, system)); });
    forEachEntry<DriveTrain::Differential>(system, [&](const std::string& name, const auto& differential) {
        add(mapDifferential(differential, name, system));
    });
    forEachEntry<DriveTrain::EmpiricalTorqueConverter>(system, [&](const std::string& name, const auto& converter) {
        add(mapTorqueConverter(converter, name, system));
    });
    forEachEntry<DriveTrain::CombustionEngine>(system, [&](const std::string& name, const auto& engine) {
        add(mapCombustionEngine(engine, name, system));
    });
}

// The container takes the actuator itself, so one template serves both the hinge and the prismatic
// kind.
template <typename Actuator>
void KorvoToZanMapper::collectActuators(const System& system) {
    forEachEntry<Actuator>(system, [&](const std::string&, const auto& actuator) { actuators.insert(actuator); });
}

// One observer frame per connector name within the assembly and its
// sub-assemblies.
void KorvoToZanMapper::mapObservedConnector(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector,
                                            const zanSDK::AssemblyRef& assembly) {
    // Two outputs with the same source show the effect: the first adds the frame, the second finds
    // it by its mapped name and returns. As member systems run first, a frame made in a
    // sub-assembly is also found from the system above it.
    if (!connector || assembly->getObserverFrame(mapName(connector->getName()), true)) {
        return;
    }
    assembly->add(mapMateConnectorToObserverFrame(connector).get());
}

}  // namespace KorvoZan
