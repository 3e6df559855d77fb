#pragma once
// Joins units of a power line. Units on its input side (0) and on its
// output side (1) are tied by the connector's kind: a plain connector makes
// all its units move together; gears, differentials and torque converters
// derive from it. Units hold their connectors; a connector watches its units
// without holding them.

#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/ConnectorConstraint.h"
#include "zanPowerLine/PowerLineRowSource.h"
#include "zanPowerLine/SubGraph.h"
#include "zanPowerLine/Unit.h"

#include <cstddef>
#include <limits>

namespace zanPowerLine {

class Connector : public SubGraph, public zan::Internal::PowerLineRowSource {
public:
    static constexpr std::size_t UNLIMITED = std::numeric_limits<std::size_t>::max();

    Connector();

    // Joins side `connectorSide` of the connector to side `unitSide` of the
    // unit. False, with a logged error, for a null unit, a side other than
    // 0 or 1, a unit joined already, or a side that holds as many units as
    // the kind takes.
    bool connect(Side connectorSide, Side unitSide, Unit* unit);
    // Joins the unit on the input side while that has room, else on the
    // output side, facing the connector with its output or input side
    // respectively. True without a change for a unit joined already.
    virtual bool connect(Unit* unit);

    // The units on a side, in the order they were joined; units that no
    // longer exist are left out.
    zan::Vector<Unit*> getUnits(Side side) const;
    // The side of the unit that faces the connector; -1 for a unit not
    // joined.
    Side getUnitSide(const Unit* unit) const;
    // How many units a side takes.
    virtual std::size_t getCapacity(Side side) const;

    ConnectorConstraint* getConstraint() const { return constraint_.get(); }

    // Engine use.
    void addRows(zan::Internal::PowerLineRows& rows, zan::Real h) override;
    void readBack(const zan::Internal::PowerLineRows& rows) override;

protected:
    ~Connector() override;

    // The connector's own rows while its constraint is enabled; the plain
    // connector ties every unit to its first. Returns the row whose force is
    // the connector's current force, or `rows.size()` for none.
    virtual std::size_t addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real h);
    // The force of that row as the connector reports it.
    virtual zan::Real reportedForce(zan::Real rowForce) const { return rowForce; }

    // The first live unit on each side, or null.
    Unit* firstUnit(Side side) const;
    // Adds a row with the constraint's force range.
    std::size_t addRow(zan::Internal::PowerLineRows& rows, std::vector<std::pair<Unit*, zan::Real>> terms,
                       zan::Real target, zan::Real compliance) const;

private:
    struct Joined {
        zan::observer_ptr<Unit> unit;
        Side connectorSide;
        Side unitSide;
    };

    zan::Vector<Joined> joined_;
    zan::ref_ptr<ConnectorConstraint> constraint_;
    std::size_t reportedRow_ = 0;
    bool reporting_ = false;
};

} // namespace zanPowerLine
