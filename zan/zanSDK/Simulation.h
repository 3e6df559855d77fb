#pragma once
// One simulated world: ODE's world and collision space, the materials, and
// the objects and listeners added to it. stepForward advances the time by
// one fixed step:
//   1. pre-collide listeners (mask 1);
//   2. collision detection: contacts between enabled geometries of
//      different bodies, not joined by a constraint, whose groups may meet;
//   3. pre-step listeners (mask 2);
//   4. step hooks, integration by ODE, step hooks again; bodies that rigid
//      locks and merged bodies hold together are one ODE body each (see
//      zan::Internal::Welds); each island of bodies joined by constraints
//      and contacts goes to ODE's direct or iterative solver (see
//      zan::Internal::SolverIslands); bodies that diverged are put back;
//   5. post-step listeners (mask 4), then last listeners (mask 8).
// Where a step hook bounds the ODE step (StepHook::getLongestStep, as a
// track's does), steps 2 and 4 are taken for each of the fewest equal parts
// of the time step no longer than the bound (at most MOST_STEP_PARTS), the
// pre-step listeners after the first part's collision detection; the
// listeners, the time and the bodies' accelerations see one whole step.
// An error that ODE reports never ends the process: a pair it cannot collide
// makes no contact, a failed integration is logged and the step goes on.
// Listeners run by descending priority, equal priorities in the order they
// were added. Everything runs on the caller's thread; several threads may
// use one simulation, as the step and every change take its lock. An object
// joins or leaves with its own lock held as well (see ChangeGuard), and an
// assembly is walked with the locks of the assemblies on the way held, so a
// change from another thread comes wholly before or after.

#include "zan/DynamicsSystem.h"
#include "zan/Math.h"
#include "zan/OdeFwd.h"
#include "zan/RefList.h"
#include "zan/Referenced.h"
#include "zan/Vec3.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Space.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/EventListener.h"
#include "zanSDK/MaterialManager.h"
#include "zanSDK/SimulationMutex.h"
#include "zanSDK/StepHook.h"

#include <memory>
#include <mutex>
#include <vector>

namespace zan {
class RigidBody;
class Constraint;
class MergedBody;
class Material;
class ContactMaterial;
namespace Internal {
class ContactGenerator;
class SolverIslands;
class Welds;
}
} // namespace zan
namespace zanCollide {
class Geometry;
}

namespace zanSDK {

class Simulation : public zan::Referenced {
public:
    static constexpr int DEFAULT_PRIORITY = 50;

    Simulation();

    MaterialManager* getMaterialManager() const { return materialManager_.get(); }
    zanCollide::Space* getSpace() const { return space_.get(); }
    zan::DynamicsSystem* getDynamicsSystem() const { return dynamics_.get(); }
    zan::TimeGovernor* getTimeGovernor() const { return dynamics_->getTimeGovernor(); }
    zan::TimeStamp getTimeStamp() const { return getTimeGovernor()->getTimeStamp(); }
    // False, logged, for a time that is not a finite number.
    bool setTimeStamp(zan::TimeStamp time);
    zan::Real getTimeStep() const { return getTimeGovernor()->getTimeStep(); }
    bool setTimeStep(zan::Real step);
    // Engine use: the length of the ODE step under way, the time step or,
    // while a step is taken in parts, one part of it.
    zan::Real getIntegrationStep() const { return part_ > 0 ? part_ : getTimeStep(); }
    // The most parts a step is taken in.
    static constexpr int MOST_STEP_PARTS = 1000;
    // False, logged, for a gravity that is not a finite vector.
    bool setUniformGravity(const zan::Vec3& gravity);
    const zan::Vec3& getUniformGravity() const { return dynamics_->getGravity(); }

    // The lock that the step and every change of what the simulation holds
    // take (adding, removing, the setters above): a thread that changes the
    // simulation while another steps it waits for the step's end.
    SimulationMutex& getMutex() const { return mutex_; }

    // Each add is false, and changes nothing, for an object already here,
    // and, logged, for one that another simulation holds: an object is in
    // one simulation at a time.
    bool add(zan::RigidBody* body);
    bool add(zanCollide::Geometry* geometry);
    bool add(zan::Constraint* constraint);
    bool add(zan::MergedBody* mergedBody);
    bool add(Assembly* assembly);
    bool add(zan::Material* material);
    bool add(zan::ContactMaterial* contactMaterial);
    // Calls the listener's addNotification.
    bool add(EventListener* listener, int priority = DEFAULT_PRIORITY);
    bool add(StepHook* hook);
    bool remove(zan::RigidBody* body);
    bool remove(zanCollide::Geometry* geometry);
    bool remove(zan::Constraint* constraint);
    bool remove(zan::MergedBody* mergedBody);
    bool remove(Assembly* assembly);
    bool remove(EventListener* listener);
    bool remove(StepHook* hook);

    // In the order added.
    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getRigidBodies() const;
    const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& getGeometries() const;
    const zan::Vector<zan::ref_ptr<zan::Constraint>>& getConstraints() const;
    const zan::Vector<AssemblyRef>& getAssemblies() const;
    zan::Vector<EventListenerRef> getEventListeners() const;
    zan::RigidBody* getRigidBody(const zan::Name& name) const;
    zan::Constraint* getConstraint(const zan::Name& name) const;
    Assembly* getAssembly(const zan::Name& name) const;

    // True for a sound step. False when ODE reported an error in the
    // integration (logged; the step's time still passes) or when bodies
    // diverged: each such body is logged, put back where it was before the
    // step, at rest, and listed by getDivergedBodies until the next step.
    bool stepForward();
    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getDivergedBodies() const { return divergedBodies_; }

    // Whether `object` (of the kind named, as "Rigid body"), now in
    // `itsSimulation`, may join this simulation: false, logged with its
    // name, when another simulation holds it.
    bool mayJoin(const zan::Object& object, const Simulation* itsSimulation, const char* kind) const;

    // Hands a key event to the keyboard listeners in priority order until
    // one takes it; true when one did.
    bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);

protected:
    ~Simulation() override;

private:
    struct ListenerEntry {
        EventListenerRef listener;
        int priority;
    };

    // True when a listener took the event.
    bool fireStepEvent(int mask, zan::TimeStamp time);
    // The velocities of a body at the start of a step taken in parts.
    struct StartVelocities {
        zan::ref_ptr<zan::RigidBody> body;
        zan::Vec3 linear;
        zan::Vec3 angular;
    };

    // One integration by ODE over `h`, the last of the step's advancing its
    // time; false, with the error logged, when ODE failed.
    bool integrate(zan::Real h, bool last);
    // The fewest equal parts of the step `h` that no hook's longest step
    // falls short of.
    int partsOf(zan::Real h) const;
    // The step hooks before the collision detection, and the collision
    // detection; after the first part's, the pre-step listeners: true when
    // one ran.
    bool collide(zan::TimeStamp time, bool first);
    // One part of the step from `time`, of length `h`, the hooks around its
    // integration; false when ODE failed.
    bool integratePart(zan::TimeStamp time, zan::Real h, bool listened, bool last);
    std::vector<StartVelocities> velocities() const;
    // The accelerations over the whole step `h` of a step taken in parts.
    void accelerateFrom(const std::vector<StartVelocities>& starts, zan::Real h);
    // Places what listeners or callers moved in ODE, and welds anew what
    // now holds together.
    void pushMovedObjects();
    // Lists the assembly, whose lock is held, as one of this simulation's;
    // false, changing nothing, for one listed already or one of another
    // simulation.
    bool joinAssembly(Assembly* assembly);
    // What a joined assembly, whose lock `held` is, and the assemblies below
    // it hold joins, and each assembly is notified after its contents; the
    // walk keeps a stack of its own, so any depth of nesting is safe.
    void addAssemblyContents(Assembly* assembly, std::unique_lock<SimulationMutex> held);
    // Takes an object out of its list and out of ODE; false for one the
    // simulation does not hold.
    template <typename T>
    static bool eraseAndDetach(zan::Internal::RefList<T>& list, T* item);
    // Takes a listed assembly, whose lock `held` is, the assemblies below it
    // and all they hold out of the simulation, walked as addAssemblyContents
    // walks them; each removal costs the same at any length of the lists.
    void removeAssemblyContents(Assembly* assembly, std::unique_lock<SimulationMutex> held);

    // First, so that it goes last.
    mutable SimulationMutex mutex_;
    zan::ref_ptr<zan::DynamicsSystem> dynamics_;
    zan::ref_ptr<zanCollide::Space> space_;
    zan::ref_ptr<MaterialManager> materialManager_;
    std::unique_ptr<zan::Internal::ContactGenerator> contacts_;
    std::unique_ptr<zan::Internal::SolverIslands> islands_;
    std::unique_ptr<zan::Internal::Welds> welds_;

    zan::Internal::RefList<zan::RigidBody> bodies_;
    zan::Internal::RefList<zanCollide::Geometry> geometries_;
    zan::Internal::RefList<zan::Constraint> constraints_;
    zan::Internal::RefList<zan::MergedBody> mergedBodies_;
    zan::Internal::RefList<Assembly> assemblies_;
    zan::Vector<ListenerEntry> listeners_;
    zan::Vector<zan::ref_ptr<StepHook>> hooks_;
    zan::Vector<zan::ref_ptr<zan::RigidBody>> divergedBodies_;
    // The length of the part under way of a step taken in parts, else 0.
    zan::Real part_ = 0;
};

using SimulationRef = zan::ref_ptr<Simulation>;

} // namespace zanSDK
