#include "internal/PowerLineSolver.h"

#include "internal/BoxedLinearSolver.h"
#include "internal/JointCoupling.h"
#include "zan/DynamicsSystem.h"
#include "zanPowerLine/PowerLine.h"

namespace zan::Internal {

using zanPowerLine::INPUT;
using zanPowerLine::OUTPUT;
using zanPowerLine::Unit;

void PowerLineSolver::visit(Unit* unit, std::vector<Unit*>& queue) {
    if (!unit || index_.count(unit)) return;
    index_[unit] = units_.size();
    units_.push_back(unit);
    queue.push_back(unit);
}

void PowerLineSolver::gather(const zanPowerLine::PowerLine& line) {
    units_.clear();
    index_.clear();
    connectors_.clear();
    sources_.clear();
    std::vector<Unit*> queue;
    for (const zanPowerLine::UnitRef& unit : line.getUnits()) visit(unit.get(), queue);
    for (const zanPowerLine::ConnectorRef& connector : line.getConnectors())
        for (zanPowerLine::Side side : {INPUT, OUTPUT})
            for (Unit* unit : connector->getUnits(side)) visit(unit, queue);
    // Breadth first, so long chains need no deep recursion.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        Unit* unit = queue[next];
        for (PowerLineRowSource* source : unit->getRowSources()) sources_.push_back(source);
        for (const zanPowerLine::ConnectorRef& connector : unit->getConnectors()) {
            bool known = false;
            for (const zanPowerLine::ConnectorRef& c : connectors_) known = known || c == connector;
            if (known) continue;
            connectors_.push_back(connector);
            sources_.push_back(connector.get());
            for (zanPowerLine::Side side : {INPUT, OUTPUT})
                for (Unit* joined : connector->getUnits(side)) visit(joined, queue);
        }
    }
}

void PowerLineSolver::prepare(const zanPowerLine::PowerLine& line, Real h) {
    h_ = h;
    gather(line);
    rows_.clear();
    ownForces_.assign(units_.size(), 0);
    forces_.assign(units_.size(), 0);
    coupled_.clear();
    for (std::size_t k = 0; k < units_.size(); ++k) {
        Unit* unit = units_[k].get();
        ownForces_[k] = unit->computeOwnForce(h);
        forces_[k] = unit->load_ + ownForces_[k];
        if (JointCoupling* coupling = unit->getJointCoupling()) coupled_.push_back({unit, coupling, false});
    }
    for (PowerLineRowSource* source : sources_) source->addRows(rows_, h);
    for (const auto& [unit, force] : rows_.getForces()) {
        auto it = index_.find(unit);
        if (it != index_.end()) forces_[it->second] += force;
    }
}

std::vector<Real> PowerLineSolver::matrix(const std::vector<PowerLineRows::Row>& rows) const {
    std::size_t m = rows.size();
    std::vector<Real> a(m * m, 0);
    for (std::size_t i = 0; i < m; ++i) {
        a[i * m + i] = rows[i].compliance;
        for (std::size_t j = 0; j < m; ++j)
            for (const auto& [ui, ci] : rows[i].terms)
                for (const auto& [uj, cj] : rows[j].terms)
                    if (ui == uj) a[i * m + j] += h_ * ci * cj / ui->getInertia();
    }
    return a;
}

PowerLineSolver::Solution PowerLineSolver::solve(const std::vector<PowerLineRows::Row>& rows,
                                                 const std::vector<Real>& forces) const {
    std::vector<Real> free(units_.size());
    for (std::size_t k = 0; k < units_.size(); ++k)
        free[k] = units_[k]->rate_ + h_ * forces[k] / units_[k]->getInertia();
    std::size_t m = rows.size();
    std::vector<Real> r(m), lo(m), hi(m);
    for (std::size_t i = 0; i < m; ++i) {
        r[i] = rows[i].target;
        for (const auto& [unit, c] : rows[i].terms) r[i] -= c * free[index_.at(unit)];
        lo[i] = rows[i].forceRange.lower();
        hi[i] = rows[i].forceRange.upper();
    }
    BoxedLinearSolver::Result result = BoxedLinearSolver::solve(matrix(rows), r, lo, hi);
    Solution s{result.x, result.held, free};
    for (std::size_t i = 0; i < m; ++i)
        for (const auto& [unit, c] : rows[i].terms) {
            std::size_t k = index_.at(unit);
            s.rates[k] += h_ * c * s.forces[i] / unit->getInertia();
        }
    return s;
}

Real PowerLineSolver::compliance(const std::vector<PowerLineRows::Row>& rows, const Solution& base,
                                 std::size_t k) const {
    const Unit* unit = units_[k].get();
    Real free = h_ / unit->getInertia();
    std::size_t m = rows.size();
    std::vector<Real> dr(m, 0);
    for (std::size_t i = 0; i < m; ++i)
        for (const auto& [u, c] : rows[i].terms)
            if (u == unit) dr[i] -= c * free;
    std::vector<Real> dForces = BoxedLinearSolver::respond(matrix(rows), dr, base.held);
    Real response = free;
    for (std::size_t i = 0; i < m; ++i)
        for (const auto& [u, c] : rows[i].terms)
            if (u == unit) response += free * c * dForces[i];
    return response;
}

std::vector<ActuatorDrive*> PowerLineSolver::driveJoints(zanSDK::Simulation* simulation) {
    std::vector<ActuatorDrive*> used;
    bool any = false;
    for (Coupled& c : coupled_) {
        c.active = c.coupling->takesPart(simulation);
        any = any || c.active;
        if (!c.active) c.coupling->idle();
    }
    if (!any) return used;
    // The other joints are taken to load their units as in the last step.
    std::vector<Real> forces = forces_;
    for (const Coupled& c : coupled_)
        if (c.active) forces[index_.at(c.unit)] += c.coupling->getLoad();
    Solution base = solve(rows_.getRows(), forces);
    for (const Coupled& c : coupled_) {
        if (!c.active) continue;
        std::size_t k = index_.at(c.unit);
        Real yield = compliance(rows_.getRows(), base, k);
        c.coupling->drive(simulation, base.rates[k] - yield * c.coupling->getLoad(), yield, h_);
        used.push_back(c.coupling->getDrive());
    }
    return used;
}

void PowerLineSolver::finish() {
    // Each joint loads its unit with the reverse of what its motor did.
    std::vector<Real> forces = forces_;
    for (const Coupled& c : coupled_) {
        Real load = 0;
        if (c.active) {
            c.coupling->getDrive()->readBack();
            load = -c.coupling->getDrive()->getCurrentForce();
            forces[index_.at(c.unit)] += load;
        }
        c.coupling->setLoad(load);
    }
    Solution s = solve(rows_.getRows(), forces);
    for (std::size_t k = 0; k < units_.size(); ++k) {
        Unit* unit = units_[k].get();
        unit->rate_ = s.rates[k];
        unit->coordinate_ += h_ * s.rates[k];
        unit->load_ = 0;
        unit->ownForceApplied(ownForces_[k]);
    }
    rows_.setSolved(std::move(s.forces));
    for (PowerLineRowSource* source : sources_) source->readBack(rows_);
    units_.clear();
    index_.clear();
    connectors_.clear();
    sources_.clear();
    coupled_.clear();
}

} // namespace zan::Internal
