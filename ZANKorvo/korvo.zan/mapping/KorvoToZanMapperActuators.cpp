// Actuators: hinge and prismatic actuators couple their mate's joint to the
// power line through an actuator unit connected to the unit of the body
// that holds the actuator's 1-D connector.

#include <spdlog/spdlog.h>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics1D/Physics1D.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"
#include "zanPowerLine/RotationalActuator.h"
#include "zanPowerLine/TranslationalActuator.h"

namespace KorvoZan {

namespace {

constexpr double DEFAULT_INTERNAL_INERTIA = 1e-4;

// The actuator unit on the joint, with the inertia (or mass) of its input
// shaft (or rod); null when the joint is not of the actuator's kind.
zanPowerLine::UnitRef makeActuatorUnit(const Korvo::DriveTrain::Actuator& actuator, zan::Constraint* joint) {
    const double inertia =
        Internal::singleNumberAnnotation(actuator, "zan_actuator_internal_inertia").value_or(DEFAULT_INTERNAL_INERTIA);
    if (dynamic_cast<const Korvo::DriveTrain::HingeActuator*>(&actuator)) {
        auto* hinge = dynamic_cast<zan::Hinge*>(joint);
        if (!hinge) {
            return nullptr;
        }
        zan::ref_ptr<zanPowerLine::RotationalActuator> unit = new zanPowerLine::RotationalActuator(hinge);
        unit->getInputShaft()->setInertia(inertia);
        return unit;
    }
    auto* prismatic = dynamic_cast<zan::Prismatic*>(joint);
    if (!prismatic) {
        return nullptr;
    }
    zan::ref_ptr<zanPowerLine::TranslationalActuator> unit = new zanPowerLine::TranslationalActuator(prismatic);
    unit->getInputRod()->setMass(inertia);
    return unit;
}

// The mate whose joint the actuator drives, narrowed to the actuator's kind.
std::shared_ptr<Korvo::Core::Object> mateOf(const Korvo::DriveTrain::Actuator& actuator) {
    if (auto* hinge = dynamic_cast<const Korvo::DriveTrain::HingeActuator*>(&actuator)) {
        return hinge->mate_3d();
    }
    if (auto* prismatic = dynamic_cast<const Korvo::DriveTrain::PrismaticActuator*>(&actuator)) {
        return prismatic->mate_3d();
    }
    return nullptr;
}

}  // namespace

void KorvoToZanMapper::mapActuators() {
    if (!power_line) {
        return;
    }
    for (const auto& object : actuators) {
        auto actuator = std::dynamic_pointer_cast<Korvo::DriveTrain::Actuator>(object);
        if (!actuator) {
            continue;
        }
        zanPowerLine::UnitRef unit;
        if (zan::ref_ptr<zan::Constraint> joint = object_to_constraint.find(mateOf(*actuator))) {
            unit = makeActuatorUnit(*actuator, joint.get());
        }
        if (!unit) {
            SPDLOG_ERROR("Missing interaction for actuator: {}", actuator->getName());
            continue;
        }
        unit->setName(mapName(actuator->getName()));
        power_line->add(unit.get());

        auto connector = actuator->connector_1d();
        if (!connector) {
            continue;
        }
        if (zanPowerLine::Unit* driveUnit = unitOfConnector(connector)) {
            driveUnit->connect(unit.get());
        } else {
            auto owner = connector->getOwner();
            SPDLOG_ERROR("Missing interaction for actuator: {}", owner ? owner->getName() : std::string());
        }
    }
}

}  // namespace KorvoZan
