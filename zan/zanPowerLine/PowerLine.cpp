/*
 * Holds the units and connectors of an assembly and hooks them into a simulation. The add and
 * remove overloads for SubGraph sort a part by its dynamic type into one of two lists, which the
 * lookups by name search. addNotification() creates the stepper that works on this power line, and
 * removeNotification() takes it out again.
 */
#include "zanPowerLine/PowerLine.h"

#include "internal/PowerLineStepper.h"
#include "zan/RefLists.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zanPowerLine {

using zan::Internal::append;
using zan::Internal::erase;
using zan::Internal::firstNamed;

PowerLine::PowerLine() = default;

PowerLine::~PowerLine() = default;

bool PowerLine::add(Unit* unit) {
    return append(units_, unit);
}

bool PowerLine::add(SubGraph* subGraph) {
    if (auto* unit = dynamic_cast<Unit*>(subGraph)) return add(unit);
    if (auto* connector = dynamic_cast<Connector*>(subGraph)) return append(connectors_, connector);
    // Null fails both casts too, but is refused without a log entry.
    if (subGraph)
        SPDLOG_ERROR("Power line {} takes units and connectors only; {} is neither", getName().str(),
                     subGraph->getName().str());
    return false;
}

// Only the list changes; joins made through Connector::connect() stay.
bool PowerLine::remove(Unit* unit) {
    return erase(units_, unit);
}

bool PowerLine::remove(SubGraph* subGraph) {
    if (auto* unit = dynamic_cast<Unit*>(subGraph)) return remove(unit);
    if (auto* connector = dynamic_cast<Connector*>(subGraph)) return erase(connectors_, connector);
    return false;
}

Unit* PowerLine::getUnit(const zan::Name& name) const {
    return firstNamed(units_, name);
}

Connector* PowerLine::getConnector(const zan::Name& name) const {
    return firstNamed(connectors_, name);
}

void PowerLine::addNotification(zanSDK::Simulation* simulation) {
    // The local reference keeps the new stepper alive until the simulation has been given it;
    // stepper_ merely observes it.
    zan::ref_ptr<zan::Internal::PowerLineStepper> stepper = new zan::Internal::PowerLineStepper(this, simulation);
    stepper_ = stepper.get();
    simulation->add(stepper.get());
}

void PowerLine::removeNotification(zanSDK::Simulation* simulation) {
    // The observer is null if no stepper was made or it is gone already.
    if (stepper_) simulation->remove(stepper_.get());
}

} // namespace zanPowerLine
