/*
 * Works out the rates of connected units under their forces and rows, around ODE's step. prepare()
 * collects the units, forces and rows, and group() splits the rows into independent systems with
 * one matrix each. driveJoints() solves these with the last step's joint loads to tell each motor
 * what it works against; finish() solves them again with the loads the motors really gave and
 * stores the result. The calls must come in that order within a step, as they share the unit
 * order, the matrices and the coupled list. A unit's place in units_ indexes each per-unit array.
 */
#include "internal/PowerLineSolver.h"

#include "internal/ActuatorDrive.h"
#include "internal/BoxedLinearSolver.h"
#include "internal/UnionFind.h"
#include "zan/DynamicsSystem.h"
#include "zanPowerLine/JointCoupling.h"
#include "zanPowerLine/PowerLine.h"

#include <spdlog/spdlog.h>

#include <set>

namespace zan::Internal {

using zanPowerLine::INPUT;
using zanPowerLine::OUTPUT;
using zanPowerLine::Unit;

// Takes a unit in once: claims it, gives it the next index and queues it so that gather() follows
// its connectors. A null unit is ignored.
void PowerLineSolver::visit(Unit* unit, std::vector<Unit*>& queue) {
    if (!unit || index_.count(unit)) return;
    // A unit that another power line (or simulation) steps in this step is
    // left to it, so that no unit moves twice.
    Unit::Claim& claim = unit->claim_;
    // Only a claim with the present time stamp blocks; one left from an earlier step is simply
    // overwritten.
    if (claim.time == time_ && (claim.by != this || claim.simulation != simulation_)) {
        leftOut_ = true;
        return;
    }
    claim = {this, simulation_, time_};
    index_[unit] = units_.size();
    units_.push_back(unit);
    queue.push_back(unit);
}

void PowerLineSolver::gather(const zanPowerLine::PowerLine& line) {
    units_.clear();
    index_.clear();
    connectors_.clear();
    sources_.clear();
    leftOut_ = false;
    std::set<const zanPowerLine::Connector*> known;
    std::vector<Unit*> queue;
    for (const zanPowerLine::UnitRef& unit : line.getUnits()) visit(unit.get(), queue);
    // These connectors only seed the queue here. They are recorded below, when one of their units
    // is expanded, so a connector whose units are all left to another line adds no rows.
    for (const zanPowerLine::ConnectorRef& connector : line.getConnectors())
        for (zanPowerLine::Side side : {INPUT, OUTPUT})
            for (Unit* unit : connector->getUnits(side)) visit(unit, queue);
    // Breadth first, so long chains need no deep recursion.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        Unit* unit = queue[next];
        for (PowerLineRowSource* source : unit->getRowSources()) sources_.push_back(source);
        for (const zanPowerLine::ConnectorRef& connector : unit->getConnectors()) {
            // A connector is met from each of its units; without this check its rows would enter
            // the system more than once.
            if (!known.insert(connector.get()).second) continue;
            connectors_.push_back(connector);
            sources_.push_back(connector.get());
            for (zanPowerLine::Side side : {INPUT, OUTPUT})
                for (Unit* joined : connector->getUnits(side)) visit(joined, queue);
        }
    }
}

// Builds everything the two solves share. The order matters: rows can be checked against index_
// only after gathering, and grouped only once the unusable ones are dropped.
void PowerLineSolver::prepare(const zanPowerLine::PowerLine& line, const zanSDK::Simulation* simulation,
                              TimeStamp time, Real h) {
    h_ = h;
    simulation_ = simulation;
    time_ = time;
    gather(line);
    if (leftOut_ && !warned_)
        SPDLOG_WARN("Power line {} reaches units that another power line steps; it leaves them to that one",
                    line.getName().str());
    warned_ = warned_ || leftOut_;
    rows_.clear();
    ownForces_.assign(units_.size(), 0);
    forces_.assign(units_.size(), 0);
    coupled_.clear();
    for (std::size_t k = 0; k < units_.size(); ++k) {
        Unit* unit = units_[k].get();
        // Kept apart from the total, because finish() reports this same value back to the unit.
        ownForces_[k] = unit->computeOwnForce(h);
        forces_[k] = unit->load_ + ownForces_[k];
        if (JointCoupling* coupling = unit->getJointCoupling()) coupled_.push_back({unit, coupling, false});
    }
    for (PowerLineRowSource* source : sources_) source->addRows(rows_, h);
    // A row that names a unit outside this step is dropped whole, as group() and solve() look up
    // each term's unit with at(). It stays as an empty row, so the indices the sources hold remain
    // valid.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        bool known = true;
        for (const auto& [unit, c] : rows_.getRows()[i].terms) known = known && index_.count(unit);
        if (!known) rows_.drop(i);
    }
    for (const auto& [unit, force] : rows_.getForces()) {
        auto it = index_.find(unit);
        if (it != index_.end()) forces_[it->second] += force;
    }
    group();
}

// Union-find over the units. With rows on A and B and on B and C, the three form one group and
// both rows share one matrix; a unit D without rows joins no group.
void PowerLineSolver::group() {
    // Units tied by rows form one group; each group is solved on its own.
    std::vector<std::size_t> parent(units_.size());
    for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
    auto root = [&parent](std::size_t k) { return rootOf(parent, k); };
    const std::vector<PowerLineRows::Row>& rows = rows_.getRows();
    for (const PowerLineRows::Row& row : rows)
        for (const auto& [unit, c] : row.terms) parent[root(index_.at(unit))] = root(index_.at(row.terms[0].first));
    std::map<std::size_t, std::size_t> groupOfRoot;
    groups_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].terms.empty()) continue;
        std::size_t r = root(index_.at(rows[i].terms[0].first));
        auto [it, added] = groupOfRoot.emplace(r, groups_.size());
        if (added) groups_.push_back({});
        groups_[it->second].rows.push_back(i);
    }
    // An index equal to the number of groups marks a unit that no row touches; compliance() tests
    // for it.
    groupOfUnit_.assign(units_.size(), groups_.size());
    for (std::size_t k = 0; k < units_.size(); ++k) {
        auto it = groupOfRoot.find(root(k));
        if (it != groupOfRoot.end()) groupOfUnit_[k] = it->second;
    }
    // Built once per step: both solves and compliance() use it, since forces change only the
    // right-hand side.
    for (Group& g : groups_) g.matrix = matrix(g.rows);
}

// For example, one row with coefficients 1 and -2 on units of inertia 1 and 4, with h = 0.01 and
// no compliance, gives 0.01 * 1 / 1 + 0.01 * 4 / 4 = 0.02.
std::vector<Real> PowerLineSolver::matrix(const std::vector<std::size_t>& rowIndices) const {
    const std::vector<PowerLineRows::Row>& rows = rows_.getRows();
    std::size_t m = rowIndices.size();
    std::vector<Real> a(m * m, 0);
    // The rows each unit takes part in, with its coefficients.
    std::map<std::size_t, std::vector<std::pair<std::size_t, Real>>> rowsOfUnit;
    for (std::size_t i = 0; i < m; ++i) {
        a[i * m + i] = rows[rowIndices[i]].compliance;
        for (const auto& [unit, c] : rows[rowIndices[i]].terms) rowsOfUnit[index_.at(unit)].emplace_back(i, c);
    }
    for (const auto& [k, entries] : rowsOfUnit) {
        Real w = h_ / units_[k]->getInertia();
        // A unit listed twice in one row counts with the sum of its coefficients: 1 and 2 add 1 +
        // 2 + 2 + 4 = 9 times w, the square of 3.
        for (const auto& [i, ci] : entries)
            for (const auto& [j, cj] : entries) a[i * m + j] += w * ci * cj;
    }
    return a;
}

// First moves each unit by its given forces alone, then finds the row forces that make up what
// each row still lacks of its target, and adds their effect to the rates. It changes no unit, so
// it can run before and after ODE's step. Rows without terms are in no group and keep force 0.
PowerLineSolver::Solution PowerLineSolver::solve(const std::vector<Real>& forces) const {
    const std::vector<PowerLineRows::Row>& rows = rows_.getRows();
    Solution s{std::vector<Real>(rows.size(), 0), std::vector<bool>(rows.size(), false),
               std::vector<Real>(units_.size())};
    for (std::size_t k = 0; k < units_.size(); ++k)
        s.rates[k] = units_[k]->rate_ + h_ * forces[k] / units_[k]->getInertia();
    std::vector<Real> free = s.rates;
    for (const Group& g : groups_) {
        std::size_t m = g.rows.size();
        std::vector<Real> r(m), lo(m), hi(m);
        for (std::size_t p = 0; p < m; ++p) {
            const PowerLineRows::Row& row = rows[g.rows[p]];
            r[p] = row.target;
            for (const auto& [unit, c] : row.terms) r[p] -= c * free[index_.at(unit)];
            lo[p] = row.forceRange.lower();
            hi[p] = row.forceRange.upper();
        }
        BoxedLinearSolver::Result result = BoxedLinearSolver::solve(g.matrix, r, lo, hi);
        for (std::size_t p = 0; p < m; ++p) {
            s.forces[g.rows[p]] = result.x[p];
            s.held[g.rows[p]] = result.held[p];
            for (const auto& [unit, c] : rows[g.rows[p]].terms)
                s.rates[index_.at(unit)] += h_ * c * result.x[p] / unit->getInertia();
        }
    }
    return s;
}

// Starts from the rate change h / inertia of the unit alone and adds what the rows' forces do in
// answer, with each row's held state kept as in the base solve. With h = 0.01 and inertia 2 the
// unit alone yields 0.005; a single rigid row of coefficient 1 that is free to answer takes up the
// whole force, leaving 0.
Real PowerLineSolver::compliance(const Solution& base, std::size_t k) const {
    const Unit* unit = units_[k].get();
    Real free = h_ / unit->getInertia();
    if (groupOfUnit_[k] >= groups_.size()) return free;
    const Group& g = groups_[groupOfUnit_[k]];
    const std::vector<PowerLineRows::Row>& rows = rows_.getRows();
    std::size_t m = g.rows.size();
    std::vector<Real> dr(m, 0);
    std::vector<bool> held(m);
    for (std::size_t p = 0; p < m; ++p) {
        held[p] = base.held[g.rows[p]];
        for (const auto& [u, c] : rows[g.rows[p]].terms)
            if (u == unit) dr[p] -= c * free;
    }
    std::vector<Real> dForces = BoxedLinearSolver::respond(g.matrix, dr, held);
    Real response = free;
    for (std::size_t p = 0; p < m; ++p)
        for (const auto& [u, c] : rows[g.rows[p]].terms)
            if (u == unit) response += free * c * dForces[p];
    return response;
}

// Gives each active joint's motor a rate and a yield from one common solve, so the result does not
// depend on the order of the joints.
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
    Solution base = solve(forces);
    for (const Coupled& c : coupled_) {
        if (!c.active) continue;
        std::size_t k = index_.at(c.unit);
        Real yield = compliance(base, k);
        // The base rate already contains this joint's own last load, so its share is taken out to
        // give the rate without it. With a rate of 3, a yield of 0.1 and a load of -5, the drive
        // gets 3.5.
        c.coupling->drive(simulation, base.rates[k] - yield * c.coupling->getLoad(), yield, h_);
        used.push_back(c.coupling->getDrive());
    }
    return used;
}

// Must run after ODE's step, since it reads what the motors did. The new loads are also kept for
// the next step's driveJoints().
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
        // An inactive coupling gets 0, so no old load returns when it becomes active again.
        c.coupling->setLoad(load);
    }
    Solution s = solve(forces);
    for (std::size_t k = 0; k < units_.size(); ++k) {
        Unit* unit = units_[k].get();
        unit->rate_ = s.rates[k];
        // Uses the new rate, not the one from the step's start.
        unit->coordinate_ += h_ * s.rates[k];
        // prepare() has already counted this load, so it acts for one step only.
        unit->load_ = 0;
        unit->ownForceApplied(ownForces_[k]);
    }
    rows_.setSolved(std::move(s.forces));
    // The solved forces must be set first, as the sources read them by row index.
    for (PowerLineRowSource* source : sources_) source->readBack(rows_);
    // Drops the references to units and connectors, and with them the plain pointers that rely on
    // them, so nothing is held between steps.
    units_.clear();
    index_.clear();
    connectors_.clear();
    sources_.clear();
    coupled_.clear();
}

} // namespace zan::Internal
