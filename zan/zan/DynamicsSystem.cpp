#include "zan/DynamicsSystem.h"

#include "internal/Ode.h"
#include "internal/Regularization.h"
#include "internal/SolverIslands.h"
#include "internal/StepGuard.h"
#include "internal/TreeDynamics.h"

#include <spdlog/spdlog.h>

namespace zan {
namespace {

Internal::StepGuard* guardOf(dxWorld* world) {
    return static_cast<Internal::StepGuard*>(dWorldGetData(world));
}

} // namespace

DynamicsSystem::DynamicsSystem() : timeGovernor_(new TimeGovernor()), trees_(new Internal::TreeDynamics()) {
    Internal::ensureOde();
    world_ = dWorldCreate();
    // Held as the world's data, so that it goes with the world.
    dWorldSetData(world_, new Internal::StepGuard(world_));
    dWorldSetGravity(world_, gravity_[0], gravity_[1], gravity_[2]);
    dWorldSetQuickStepNumIterations(world_, SOLVER_ITERATIONS);
    dWorldSetAutoDisableFlag(world_, 0);
}

DynamicsSystem::~DynamicsSystem() {
    Internal::StepGuard* guard = guardOf(world_);
    dWorldDestroy(world_);
    delete guard;
}

bool DynamicsSystem::setGravity(const Vec3& gravity) {
    if (!gravity.isFinite()) {
        SPDLOG_ERROR("Gravity ({}, {}, {}) is not a finite vector; it stays ({}, {}, {})", gravity[0], gravity[1],
                     gravity[2], gravity_[0], gravity_[1], gravity_[2]);
        return false;
    }
    gravity_ = gravity;
    dWorldSetGravity(world_, gravity[0], gravity[1], gravity[2]);
    return true;
}

void DynamicsSystem::integrate(Internal::SolverIslands& islands, Real h) {
    Internal::Regularization defaults = Internal::Regularization::of(DEFAULT_COMPLIANCE, DEFAULT_RELAXATION_TIME, h);
    dWorldSetERP(world_, defaults.erp);
    dWorldSetCFM(world_, defaults.cfm);
    dRandSetSeed(randomSeed_);
    bool direct = islands.uses(DIRECT_SOLVER);
    bool iterative = islands.uses(ITERATIVE_SOLVER);
    // Bodies of the other solver's islands sit out each solver's step; they
    // are all enabled again even when ODE reports an error on the way.
    bool split = direct && iterative;
    Internal::StepGuard* guard = guardOf(world_);
    try {
        if (split) islands.enableOnly(DIRECT_SOLVER);
        if (direct) stepDirectly(islands, h);
        if (split) islands.enableOnly(ITERATIVE_SOLVER);
        if (iterative || !direct) guard->quickStep(h);
    } catch (...) {
        if (split) islands.enableAll();
        throw;
    }
    if (split) islands.enableAll();
    randomSeed_ = dRandGetSeed();
}

void DynamicsSystem::setLinearTreeStep(bool on) {
    if (on != bool(trees_)) trees_.reset(on ? new Internal::TreeDynamics() : nullptr);
}

// The joint trees it can take are stepped first and sit out ODE's step of
// the others, which is left out where it would move nothing: every
// directly solved body stepped, and no static or kinematic body, which
// ODE's step would move or settle, in the split.
void DynamicsSystem::stepDirectly(Internal::SolverIslands& islands, Real h) {
    if (!trees_) return stepDensely(islands, h);
    islands.bodiesOf(DIRECT_SOLVER, direct_);
    const std::vector<dxBody*>& stepped = trees_->step(world_, direct_, h);
    if (stepped.size() == direct_.size() && islands.allDynamic()) return;
    for (dxBody* body : stepped) dBodyDisable(body);
    try {
        stepDensely(islands, h);
    } catch (...) {
        for (dxBody* body : stepped) dBodyEnable(body);
        throw;
    }
    for (dxBody* body : stepped) dBodyEnable(body);
}

// ODE's pivoting solver gives up on some degenerate islands and leaves their
// remaining rows without force, which would drop bodies through what holds
// them; such a pass is taken again by the iterative solver, from where it
// began.
void DynamicsSystem::stepDensely(Internal::SolverIslands& islands, Real h) {
    Internal::StepGuard* guard = guardOf(world_);
    islands.rememberStart();
    if (guard->directStep(h)) return;
    SPDLOG_DEBUG("The direct solver gave up at time {}; the iterative solver takes the step",
                 timeGovernor_->getTimeStamp());
    islands.backToStart();
    guard->quickStep(h);
}

} // namespace zan
