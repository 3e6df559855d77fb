#pragma once
// The dynamics of one simulation: ODE's world with its gravity, the time
// governor, and the integration of one step, each island of bodies by ODE's
// direct solver or by its iterative one (see Internal::SolverIslands). Joint
// rows without a compliance of their own use the world's error
// reduction and constraint force mixing, derived from the default row
// compliance and relaxation time below.

#include "zan/Math.h"
#include "zan/OdeFwd.h"
#include "zan/Referenced.h"
#include "zan/TimeGovernor.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"

#include <memory>
#include <vector>

namespace zan {

namespace Internal {
class SolverIslands;
class TreeDynamics;
} // namespace Internal

class DynamicsSystem : public Referenced {
public:
    // Iterative solver sweeps per step; more make stacks and chains stiffer.
    static constexpr int SOLVER_ITERATIONS = 50;
    enum Solver { DIRECT_SOLVER, ITERATIVE_SOLVER };
    static constexpr Real DEFAULT_COMPLIANCE = 1e-10;
    static constexpr Real DEFAULT_RELAXATION_TIME = 2.0 / 60.0;

    DynamicsSystem();

    TimeGovernor* getTimeGovernor() const { return timeGovernor_.get(); }
    // A gravity that is not a finite vector is refused and logged.
    bool setGravity(const Vec3& gravity);
    const Vec3& getGravity() const { return gravity_; }

    // Engine use: the ODE world, and one integration step.
    dxWorld* getWorld() const { return world_; }
    // Each island by the solver the split gives it, over `h` (the time step,
    // or a part of it); the time stays for the caller to advance.
    void integrate(Internal::SolverIslands& islands, Real h);
    // Engine use: whether the direct solver's islands that bilateral joints
    // alone hold as a tree take the linear-time step of
    // Internal::TreeDynamics in place of ODE's dense one. On by default:
    // see zan/README.md, Solvers.
    void setLinearTreeStep(bool on);

protected:
    ~DynamicsSystem() override;

private:
    void stepDirectly(Internal::SolverIslands& islands, Real h);
    void stepDensely(Internal::SolverIslands& islands, Real h);

    dxWorld* world_;
    ref_ptr<TimeGovernor> timeGovernor_;
    Vec3 gravity_{0, 0, -9.80665};
    // ODE's random sequence for this world, so that worlds stepped in turn
    // do not disturb each other.
    unsigned long randomSeed_ = 0;
    std::unique_ptr<Internal::TreeDynamics> trees_;
    // The directly solved bodies of the step, kept for their storage.
    std::vector<dxBody*> direct_;
};

} // namespace zan
