/*
 * Keeps the list of units joined to a connector and turns it into equations for the power line's
 * step. connect() checks and records a join on both sides: the connector observes the unit, and
 * the unit is told of the connector. In each step addRows() adds the coupling rows and remembers
 * which one to report; readBack() must follow with the same rows, as it looks up the solved force
 * by that index. Derived kinds change the coupling through addCouplingRows(), getCapacity() and
 * reportedForce().
 */
#include "zanPowerLine/Connector.h"

#include "internal/PowerLineRows.h"
#include "zan/DynamicsSystem.h"

#include <spdlog/spdlog.h>

namespace zanPowerLine {

Connector::Connector() : constraint_(new ConnectorConstraint()) {}

Connector::~Connector() = default;

bool Connector::connect(Side connectorSide, Side unitSide, Unit* unit) {
    if (!unit) {
        SPDLOG_ERROR("Connector {} cannot take a null unit", getName().str());
        return false;
    }
    if ((connectorSide != INPUT && connectorSide != OUTPUT) || (unitSide != INPUT && unitSide != OUTPUT)) {
        SPDLOG_ERROR("Connector {} and unit {} have sides 0 and 1 only, not {} and {}", getName().str(),
                     unit->getName().str(), connectorSide, unitSide);
        return false;
    }
    // A unit joins a connector once, whichever side it is on, so getUnitSide() has a single
    // answer.
    if (getUnitSide(unit) >= 0) {
        SPDLOG_ERROR("Unit {} is joined to connector {} already", unit->getName().str(), getName().str());
        return false;
    }
    // getUnits() skips units that no longer exist, so their places count as free.
    if (getUnits(connectorSide).size() >= getCapacity(connectorSide)) {
        SPDLOG_ERROR("Side {} of connector {} takes no further unit; unit {} is not joined", connectorSide,
                     getName().str(), unit->getName().str());
        return false;
    }
    joined_.push_back(Joined{unit, connectorSide, unitSide});
    unit->addConnector(this);
    return true;
}

// With room for one unit a side, the first goes to the input, the second to the output, and a
// third is refused with an error by the call below. A null unit passes the first test and is
// refused there too.
bool Connector::connect(Unit* unit) {
    if (unit && getUnitSide(unit) >= 0) return true;
    if (getUnits(INPUT).size() < getCapacity(INPUT)) return connect(INPUT, OUTPUT, unit);
    return connect(OUTPUT, INPUT, unit);
}

zan::Vector<Unit*> Connector::getUnits(Side side) const {
    zan::Vector<Unit*> units;
    for (const Joined& j : joined_)
        if (j.connectorSide == side && j.unit) units.push_back(j.unit.get());
    return units;
}

Side Connector::getUnitSide(const Unit* unit) const {
    for (const Joined& j : joined_)
        if (unit && j.unit.get() == unit) return j.unitSide;
    return -1;
}

std::size_t Connector::getCapacity(Side) const {
    return UNLIMITED;
}

Unit* Connector::firstUnit(Side side) const {
    for (const Joined& j : joined_)
        if (j.connectorSide == side && j.unit) return j.unit.get();
    return nullptr;
}

std::size_t Connector::addRow(zan::Internal::PowerLineRows& rows, std::vector<std::pair<Unit*, zan::Real>> terms,
                              zan::Real target, zan::Real compliance) const {
    return rows.add(std::move(terms), target, compliance, constraint_->getForceRange());
}

void Connector::addRows(zan::Internal::PowerLineRows& rows, zan::Real h) {
    // Cleared first, so that a disabled connector reports a force of 0 instead of an old row's.
    reporting_ = false;
    if (!constraint_->getEnable()) return;
    std::size_t row = addCouplingRows(rows, h);
    // An index equal to rows.size() means no row to report; the size is read after the coupling
    // rows were added.
    reporting_ = row < rows.size();
    reportedRow_ = row;
}

void Connector::readBack(const zan::Internal::PowerLineRows& rows) {
    constraint_->setCurrentForce(reporting_ ? reportedForce(rows.getForce(reportedRow_)) : 0);
}

std::size_t Connector::addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real) {
    // Every unit moves with the first; the force reported is the one on the
    // first unit of the output side.
    Unit* first = nullptr;
    std::size_t reported = 0;
    bool reporting = false;
    for (Side side : {INPUT, OUTPUT}) {
        for (Unit* unit : getUnits(side)) {
            if (!first) {
                first = unit;
                continue;
            }
            // Holds the difference between this unit and the first at 0. With A and B on the input
            // and C and D on the output, the rows are B-A, C-A and D-A, and the row of C is
            // reported.
            std::size_t row =
                addRow(rows, {{unit, 1.0}, {first, -1.0}}, 0, zan::DynamicsSystem::DEFAULT_COMPLIANCE);
            if (side == OUTPUT && !reporting) {
                reported = row;
                reporting = true;
            }
        }
    }
    return reporting ? reported : rows.size();
}

} // namespace zanPowerLine
