#pragma once
// Steps one ODE world so that an ODE error in the step leaves nothing of
// ODE's behind. The engine's handler throws ODE's errors (Ode.h); ODE runs a
// step as jobs, and a job left by an exception loses ODE's record of the job
// and the working memory it had taken, a leak with every failed step. Here
// each job runs through ODE's self-threaded implementation wrapped: a job
// that throws ends there, the rest of the step's jobs are skipped, ODE
// returns as from a whole step, the working memory it lost is freed, and the
// error goes on to the step's caller.

#include "internal/Ode.h"

#include <deque>
#include <exception>
#include <utility>

namespace zan::Internal {

class StepGuard {
public:
    // Assigned to the world; it must outlive the world.
    explicit StepGuard(dxWorld* world);
    ~StepGuard();
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;

    // dWorldQuickStep and dWorldStep; each throws the first error the step
    // raised. The direct step is false when ODE's pivoting solver gave up on
    // an island (ODE then leaves the island's remaining rows without force).
    void quickStep(Real h);
    bool directStep(Real h);
    // From ODE's message handler: the stepping world's solver gave up.
    static void noteSolverFailure();

private:
    void step(int (*odeStep)(dxWorld*, dReal), Real h);

    // A posted job and the guard it was posted to.
    struct Call {
        StepGuard* owner;
        dThreadedCallFunction* function;
        void* context;
    };
    struct Block;

    static StepGuard& of(dThreadingImplementationID impl);
    static int runCall(void* context, dcallindex_t index, dCallReleaseeID releasee);
    static void postCall(dThreadingImplementationID impl, int* fault, dCallReleaseeID* releasee,
                         ddependencycount_t dependencies, dCallReleaseeID dependent, dCallWaitID wait,
                         dThreadedCallFunction* function, void* context, dcallindex_t index, const char* name);
    void setThreading();
    // ODE's working memory in blocks that list themselves in their world's guard.
    void setMemory();
    static void* allocateBlock(dsizeint size);
    static void* shrinkBlock(void* memory, dsizeint size, dsizeint smaller);
    static void freeBlock(void* memory, dsizeint size);
    void link(Block* block);
    void unlink(Block* block);
    // After a failed step: ODE's working memory, and what ODE lost of it.
    void releaseWorkingMemory();

    dxWorld* world_;
    dThreadingImplementationID ode_;
    const dThreadingFunctionsInfo* odeFunctions_;
    dThreadingFunctionsInfo functions_;
    // The jobs of the running step; a deque keeps their addresses.
    std::deque<Call> calls_;
    std::exception_ptr error_;
    bool solverFailed_ = false;
    Block* blocks_ = nullptr;
};

} // namespace zan::Internal
