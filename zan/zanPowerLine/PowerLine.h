#pragma once
// An assembly of one-dimensional units and the connectors between them,
// stepped with its simulation: units move under their loads, their own
// forces (an engine's torque) and the forces of their connectors and
// constraints; actuators tie units to joints. Everything joined to an added
// unit or connector moves with it, added or not.

#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/Connector.h"
#include "zanPowerLine/SubGraph.h"
#include "zanPowerLine/Unit.h"
#include "zanSDK/Assembly.h"

namespace zan::Internal {
class PowerLineStepper;
}

namespace zanPowerLine {

class PowerLine : public zanSDK::Assembly {
public:
    PowerLine();

    using zanSDK::Assembly::add;
    using zanSDK::Assembly::remove;
    // Each add is false, and changes nothing, for null or an object added
    // already.
    bool add(Unit* unit);
    // A unit or a connector; anything else is logged and refused.
    bool add(SubGraph* subGraph);
    bool remove(Unit* unit);
    bool remove(SubGraph* subGraph);

    // The first unit or connector of that name, in the order added.
    Unit* getUnit(const zan::Name& name) const;
    Connector* getConnector(const zan::Name& name) const;
    const zan::Vector<UnitRef>& getUnits() const { return units_; }
    const zan::Vector<ConnectorRef>& getConnectors() const { return connectors_; }

    void addNotification(zanSDK::Simulation* simulation) override;
    void removeNotification(zanSDK::Simulation* simulation) override;

protected:
    ~PowerLine() override;

private:
    zan::Vector<UnitRef> units_;
    zan::Vector<ConnectorRef> connectors_;
    zan::observer_ptr<zan::Internal::PowerLineStepper> stepper_;
};

using PowerLineRef = zan::ref_ptr<PowerLine>;

} // namespace zanPowerLine
