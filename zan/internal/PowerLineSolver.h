#pragma once
// One step of a power line. Before ODE's step it gathers every unit the
// power line reaches through connectors, the forces on them and the rows of
// their connectors and constraints, all from the state at the step's start,
// and drives the joints of the actuators among them: each joint's motor gets
// the rate its unit would reach and how much that rate yields per unit of
// load. After ODE's step it solves the units once more with each actuator's
// unit moving at the rate its joint reached, and moves the units.

#include "internal/PowerLineRows.h"
#include "zan/Math.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/Connector.h"
#include "zanPowerLine/Unit.h"

#include <map>
#include <vector>

namespace zanPowerLine {
class PowerLine;
}
namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class JointCoupling;
class ActuatorDrive;

class PowerLineSolver {
public:
    void prepare(const zanPowerLine::PowerLine& line, const zanSDK::Simulation* simulation, TimeStamp time,
                 Real h);
    // Drives the joints of the actuators that the simulation steps; returns
    // the drives it used.
    std::vector<ActuatorDrive*> driveJoints(zanSDK::Simulation* simulation);
    void finish();

private:
    struct Solution {
        std::vector<Real> forces;
        std::vector<bool> held;
        std::vector<Real> rates;
    };
    struct Coupled {
        zanPowerLine::Unit* unit;
        JointCoupling* coupling;
        bool active;
    };

    // Rows whose units are tied together, and their matrix.
    struct Group {
        std::vector<std::size_t> rows;
        std::vector<Real> matrix;
    };

    void gather(const zanPowerLine::PowerLine& line);
    void visit(zanPowerLine::Unit* unit, std::vector<zanPowerLine::Unit*>& queue);
    void group();
    // h J M^-1 J^T plus the compliances, over the given rows.
    std::vector<Real> matrix(const std::vector<std::size_t>& rows) const;
    Solution solve(const std::vector<Real>& forces) const;
    // How much the rate of unit k changes per unit of force on it.
    Real compliance(const Solution& base, std::size_t k) const;

    Real h_ = 0;
    const zanSDK::Simulation* simulation_ = nullptr;
    TimeStamp time_ = 0;
    bool leftOut_ = false;
    bool warned_ = false;
    std::vector<zanPowerLine::UnitRef> units_;
    std::map<const zanPowerLine::Unit*, std::size_t> index_;
    std::vector<zanPowerLine::ConnectorRef> connectors_;
    std::vector<PowerLineRowSource*> sources_;
    std::vector<Real> ownForces_;
    std::vector<Real> forces_;
    PowerLineRows rows_;
    std::vector<Group> groups_;
    std::vector<std::size_t> groupOfUnit_;
    std::vector<Coupled> coupled_;
};

} // namespace zan::Internal
