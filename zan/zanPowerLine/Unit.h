#pragma once
// A body of a power line that moves along one coordinate (an angle or a
// position) with an inertia (moment of inertia or mass). Connectors join
// units; loads and constraints act on them. A power line in a simulation
// steps every unit it reaches through its connectors.

#include "zan/Math.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/SubGraph.h"

namespace zan::Internal {
class PowerLineRowSource;
class PowerLineSolver;
class JointCoupling;
} // namespace zan::Internal

namespace zanPowerLine {

class Connector;
using ConnectorRef = zan::ref_ptr<Connector>;

class Unit : public SubGraph {
public:
    static constexpr zan::Real DEFAULT_INERTIA = 1.0;

    // The moment of inertia of a rotational unit, the mass of a
    // translational one. A value that is not a positive finite number is
    // refused and logged.
    virtual bool setInertia(zan::Real inertia);
    zan::Real getInertia() const { return inertia_; }
    // The unit's coordinate (angle or position) and its rate, whatever its
    // kind.
    zan::Real getCoordinate() const { return coordinate_; }
    zan::Real getRate() const { return rate_; }

    // Joins the unit to the connector: on the connector's input side while
    // that has no unit, else on its output side.
    virtual bool connect(Connector* connector);
    // Makes the two units move together through a new plain connector from
    // this unit's output side to the other unit's input side.
    virtual bool connect(Unit* other);
    // The connectors that hold the unit, in the order they took it.
    const zan::Vector<ConnectorRef>& getConnectors() const { return connectors_; }

    // Engine use: what adds rows on this unit, and the joint an actuator
    // ties the unit to.
    void addRowSource(zan::Internal::PowerLineRowSource* source);
    void removeRowSource(zan::Internal::PowerLineRowSource* source);
    const zan::Vector<zan::Internal::PowerLineRowSource*>& getRowSources() const { return rowSources_; }
    virtual zan::Internal::JointCoupling* getJointCoupling() const { return nullptr; }

protected:
    Unit();
    ~Unit() override;

    // A force the unit makes itself in the coming step (an engine's torque),
    // from its state at the step's start.
    virtual zan::Real computeOwnForce(zan::Real h);
    // Called with the force the unit made, once the step is done.
    virtual void ownForceApplied(zan::Real force);

    zan::Real coordinate_ = 0;
    zan::Real rate_ = 0;
    // Load for the coming step only.
    zan::Real load_ = 0;

private:
    friend class Connector;
    friend class zan::Internal::PowerLineSolver;
    void addConnector(Connector* connector);

    // Which solver steps the unit in the step at `time`.
    struct Claim {
        const void* by = nullptr;
        const void* simulation = nullptr;
        zan::TimeStamp time = zan::Infinity;
    };

    zan::Real inertia_ = DEFAULT_INERTIA;
    zan::Vector<ConnectorRef> connectors_;
    zan::Vector<zan::Internal::PowerLineRowSource*> rowSources_;
    Claim claim_;
};

using UnitRef = zan::ref_ptr<Unit>;

} // namespace zanPowerLine
