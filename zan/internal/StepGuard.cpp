/*
 * Runs ODE's steps with its job posting and its working-memory allocator replaced by the guard's
 * own. The constructor installs both on the world. During step() the guard is the thread's current
 * one: postCall() queues runCall() in place of each job, and blocks allocated meanwhile link
 * themselves into blocks_. runCall() stores a job's exception in error_, and step() frees the
 * listed blocks and rethrows it once ODE has returned. Threading callbacks find the guard through
 * the implementation ID, new blocks through the thread-local pointer.
 */
#include "internal/StepGuard.h"

#include <cstddef>
#include <cstdlib>

namespace zan::Internal {

// The head of a block of ODE's working memory; ODE's part follows it.
struct alignas(std::max_align_t) StepGuard::Block {
    // Null for a block taken while no step runs on the thread. Such a block is in no list, and its
    // two links below are then not set and must not be read.
    StepGuard* owner;
    Block* previous;
    Block* next;
};

namespace {

// The guard whose step runs on this thread: ODE's memory functions take no
// context, and a world takes its working memory while it steps.
thread_local StepGuard* stepping = nullptr;

} // namespace

// odeFunctions_ is read from ode_, so the header must keep declaring ode_ first.
StepGuard::StepGuard(dxWorld* world)
    : world_(world), ode_(dThreadingAllocateSelfThreadedImplementation()),
      odeFunctions_(dThreadingImplementationGetFunctions(ode_)) {
    setThreading();
    setMemory();
}

StepGuard::~StepGuard() {
    // freeBlock() takes the address after the head, hence blocks_ + 1 below, and unlinks the
    // block, which moves blocks_ on until the list is empty.
    dThreadingFreeImplementation(ode_);
    // The world went first and gave back all it had taken.
    while (blocks_) freeBlock(blocks_ + 1, 0);
}

void StepGuard::quickStep(Real h) { step(dWorldQuickStep, h); }

// The flag is cleared first because noteSolverFailure() only ever sets it. When the step raises an
// error, that leaves through step() and no result is returned.
bool StepGuard::directStep(Real h) {
    solverFailed_ = false;
    step(dWorldStep, h);
    return !solverFailed_;
}

void StepGuard::noteSolverFailure() {
    if (stepping) stepping->solverFailed_ = true;
}

void StepGuard::step(int (*odeStep)(dxWorld*, dReal), Real h) {
    error_ = nullptr;
    // A step that threw outside a job leaves its calls behind, so they are dropped here.
    calls_.clear();
    // The previous guard is kept so that a step begun inside another one on the same thread hands
    // the thread back to the outer guard.
    StepGuard* outer = std::exchange(stepping, this);
    try {
        odeStep(world_, h);
    } catch (...) {
        // Raised outside a job.
        stepping = outer;
        releaseWorkingMemory();
        throw;
    }
    stepping = outer;
    calls_.clear();
    if (error_) {
        releaseWorkingMemory();
        // The exchange empties error_, so the guard does not keep the exception alive until the
        // next step.
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
}

// The order matters: ODE first gives back the blocks it still knows, and freeBlock() takes each
// out of the list. What is left in blocks_ is what ODE has lost. Freed the other way round, ODE's
// own blocks would be freed twice.
void StepGuard::releaseWorkingMemory() {
    dWorldCleanupWorkingMemory(world_);
    while (blocks_) freeBlock(blocks_ + 1, 0);
}

// Undoes the cast at the end of setThreading(): the ID that ODE hands back is the guard's address,
// not one of ODE's implementations.
StepGuard& StepGuard::of(dThreadingImplementationID impl) {
    return *reinterpret_cast<StepGuard*>(impl);
}

void StepGuard::setThreading() {
    // Everything but the posting of a job goes to ODE's implementation as is.
    functions_ = *odeFunctions_;
    functions_.struct_size = sizeof(functions_);
    // Each wrapper exists to swap the ID: ODE calls with the guard's address, while its own
    // functions need ode_. The lambdas capture nothing, as they must to become plain function
    // pointers.
    functions_.alloc_mutex_group = [](dThreadingImplementationID impl, dmutexindex_t count, const char* const* names) {
        return of(impl).odeFunctions_->alloc_mutex_group(of(impl).ode_, count, names);
    };
    functions_.free_mutex_group = [](dThreadingImplementationID impl, dMutexGroupID group) {
        of(impl).odeFunctions_->free_mutex_group(of(impl).ode_, group);
    };
    functions_.lock_group_mutex = [](dThreadingImplementationID impl, dMutexGroupID group, dmutexindex_t index) {
        of(impl).odeFunctions_->lock_group_mutex(of(impl).ode_, group, index);
    };
    functions_.unlock_group_mutex = [](dThreadingImplementationID impl, dMutexGroupID group, dmutexindex_t index) {
        of(impl).odeFunctions_->unlock_group_mutex(of(impl).ode_, group, index);
    };
    functions_.alloc_call_wait = [](dThreadingImplementationID impl) {
        return of(impl).odeFunctions_->alloc_call_wait(of(impl).ode_);
    };
    functions_.reset_call_wait = [](dThreadingImplementationID impl, dCallWaitID wait) {
        of(impl).odeFunctions_->reset_call_wait(of(impl).ode_, wait);
    };
    functions_.free_call_wait = [](dThreadingImplementationID impl, dCallWaitID wait) {
        of(impl).odeFunctions_->free_call_wait(of(impl).ode_, wait);
    };
    functions_.post_call = &StepGuard::postCall;
    functions_.alter_call_dependencies_count = [](dThreadingImplementationID impl, dCallReleaseeID releasee,
                                                  ddependencychange_t change) {
        of(impl).odeFunctions_->alter_call_dependencies_count(of(impl).ode_, releasee, change);
    };
    functions_.wait_call = [](dThreadingImplementationID impl, int* status, dCallWaitID wait,
                              const dThreadedWaitTime* timeout, const char* name) {
        of(impl).odeFunctions_->wait_call(of(impl).ode_, status, wait, timeout, name);
    };
    functions_.retrieve_thread_count = [](dThreadingImplementationID impl) {
        return of(impl).odeFunctions_->retrieve_thread_count(of(impl).ode_);
    };
    functions_.preallocate_resources_for_calls = [](dThreadingImplementationID impl, ddependencycount_t calls) {
        return of(impl).odeFunctions_->preallocate_resources_for_calls(of(impl).ode_, calls);
    };
    // ODE holds the guard's own address from here on, so the guard must not move while the world
    // can step.
    dWorldSetStepThreadingImplementation(world_, &functions_, reinterpret_cast<dThreadingImplementationID>(this));
}

void StepGuard::postCall(dThreadingImplementationID impl, int* fault, dCallReleaseeID* releasee,
                         ddependencycount_t dependencies, dCallReleaseeID dependent, dCallWaitID wait,
                         dThreadedCallFunction* function, void* context, dcallindex_t index, const char* name) {
    StepGuard& self = of(impl);
    // The job gets a single context pointer, so guard, function and context travel in one record.
    // It has to outlive this call, and step() clears the records only after ODE has returned.
    Call& call = self.calls_.emplace_back(Call{&self, function, context});
    self.odeFunctions_->post_call(self.ode_, fault, releasee, dependencies, dependent, wait, &StepGuard::runCall,
                                  &call, index, name);
}

int StepGuard::runCall(void* context, dcallindex_t index, dCallReleaseeID releasee) {
    const Call& call = *static_cast<const Call*>(context);
    StepGuard& self = *call.owner;
    // Once a job has failed, the step's state is spoilt: the jobs left only
    // complete, so that ODE's bookkeeping of them ends as after a step.
    if (self.error_) return 1;
    try {
        return call.function(call.context, index, releasee);
    } catch (...) {
        // With jobs A, B and C run in turn and B throwing, A is done, B's exception is stored here
        // and C returns at the check above, so the caller gets B's error.
        self.error_ = std::current_exception();
        // ODE takes a failed job for a failure to post one, and checks for that.
        return 1;
    }
}

void StepGuard::setMemory() {
    dWorldStepMemoryFunctionsInfo memory{};
    memory.struct_size = sizeof(memory);
    memory.alloc_block = &StepGuard::allocateBlock;
    memory.shrink_block = &StepGuard::shrinkBlock;
    memory.free_block = &StepGuard::freeBlock;
    dWorldSetStepMemoryManager(world_, &memory);
}

// The head's alignment makes its size a multiple of the strictest fundamental alignment, so the
// memory after it is aligned as malloc's is. With 8-byte pointers and an alignment of 16, the
// three pointers take 24 bytes and the head 32.
void* StepGuard::allocateBlock(dsizeint size) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block) return nullptr;
    block->owner = nullptr;
    if (stepping) stepping->link(block);
    return block + 1;
}

void* StepGuard::shrinkBlock(void* memory, dsizeint, dsizeint smaller) {
    Block* block = static_cast<Block*>(memory) - 1;
    StepGuard* owner = block->owner;
    // The block leaves the list before realloc, which may move it and would leave its neighbours
    // pointing at the old place. It goes back to the same owner, whichever guard is stepping now.
    if (owner) owner->unlink(block);
    // When realloc fails the old block is still valid, and it is kept at its old size.
    if (auto* shrunk = static_cast<Block*>(std::realloc(block, sizeof(Block) + smaller))) block = shrunk;
    block->owner = nullptr;
    if (owner) owner->link(block);
    return block + 1;
}

void StepGuard::freeBlock(void* memory, dsizeint) {
    if (!memory) return;
    Block* block = static_cast<Block*>(memory) - 1;
    // The owner comes from the block, not from the thread's current guard, because blocks are also
    // freed when no step is running.
    if (block->owner) block->owner->unlink(block);
    std::free(block);
}

void StepGuard::link(Block* block) {
    block->owner = this;
    block->previous = nullptr;
    block->next = blocks_;
    if (blocks_) blocks_->previous = block;
    blocks_ = block;
}

// The block must be in this guard's list: one without a predecessor is taken for the first, and
// blocks_ is overwritten.
void StepGuard::unlink(Block* block) {
    if (block->previous)
        block->previous->next = block->next;
    else
        blocks_ = block->next;
    if (block->next) block->next->previous = block->previous;
    block->owner = nullptr;
}

} // namespace zan::Internal
