/*
 * Keeps lists of bodies, geometries, constraints, merged bodies and assemblies, and moves them
 * through time with ODE. An add lists an object and then attaches it; a remove takes it off the
 * list and then detaches it. Both run under mutex_, which its owner may take again, so the
 * assembly walks can call the ordinary adds and listeners can call back in. stepForward pushes
 * moved objects into ODE, then runs collide and integratePart once per part of the step. These
 * share contacts_, welds_, part_ and divergedBodies_, so their order matters.
 */
#include "zanSDK/Simulation.h"

#include "internal/ContactGenerator.h"
#include "internal/Ode.h"
#include "internal/SolverIslands.h"
#include "internal/Welds.h"
#include "zan/Constraint.h"
#include "zan/MergedBody.h"
#include "zan/RefLists.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/GuiEventListener.h"
#include "zanSDK/StepEventListener.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>

namespace zanSDK {

using zan::Internal::contains;
using zan::Internal::erase;
using zan::Internal::firstNamed;
using Hold = std::lock_guard<SimulationMutex>;
using HeldLock = std::unique_lock<SimulationMutex>;

// Members are initialised in the order the class declares them, so dynamics_ exists by the time
// the welds ask it for the ODE world.
Simulation::Simulation()
    : dynamics_(new zan::DynamicsSystem()),
      space_(new zanCollide::Space()),
      materialManager_(new MaterialManager()),
      contacts_(new zan::Internal::ContactGenerator(*this)),
      islands_(new zan::Internal::SolverIslands()),
      welds_(new zan::Internal::Welds(dynamics_->getWorld())) {}

// Listed objects are reference counted and may outlive the simulation, so each is told to let go
// of it first.
Simulation::~Simulation() {
    for (const ListenerEntry& e : listeners_) e.listener->setSimulation(nullptr);
    for (const AssemblyRef& a : assemblies_.items()) a->setSimulation(nullptr);
    for (const auto& m : mergedBodies_.items()) m->detach();
    for (const auto& c : constraints_.items()) c->detach();
    for (const auto& g : geometries_.items()) g->detach();
    for (const auto& b : bodies_.items()) b->detach();
    // Destroys the contacts here, after the objects are detached but before islands_ and welds_,
    // which the members' reverse order would otherwise destroy first.
    contacts_.reset();
}

// An object already in this simulation passes as well, so each caller has to catch duplicates
// itself, by the object's simulation pointer or by its list.
bool Simulation::mayJoin(const zan::Object& object, const Simulation* itsSimulation, const char* kind) const {
    if (!itsSimulation || itsSimulation == this) return true;
    const std::string& name = object.getName().str();
    SPDLOG_ERROR("{} {} is in another simulation already", kind, name.empty() ? "without a name" : name);
    return false;
}

// integrate calls this while stepForward already holds the lock; that works because the mutex
// counts nested holds by one thread.
bool Simulation::setTimeStamp(zan::TimeStamp time) {
    const Hold hold(mutex_);
    return getTimeGovernor()->setTimeStamp(time);
}

bool Simulation::setTimeStep(zan::Real step) {
    const Hold hold(mutex_);
    return getTimeGovernor()->setTimeStep(step);
}

bool Simulation::setUniformGravity(const zan::Vec3& gravity) {
    const Hold hold(mutex_);
    return dynamics_->setGravity(gravity);
}

bool Simulation::add(zan::RigidBody* body) {
    const Hold hold(mutex_);
    if (!body) return false;
    // The simulation's lock comes first, then the object's own. Other code that takes both must
    // keep this order, or two threads could each wait for the other.
    const Hold own(body->getMembership().lock());
    if (body->getSimulation() == this || !mayJoin(*body, body->getSimulation(), "Rigid body")) return false;
    bodies_.add(body);
    body->attach(this);
    return true;
}

// A geometry that belongs to a rigid body is not put into geometries_. The result then only says
// whether that body is here, so a repeated call gives the same answer, while a free geometry added
// twice gives false.
bool Simulation::add(zanCollide::Geometry* geometry) {
    const Hold hold(mutex_);
    if (!geometry) return false;
    // A body's geometry collides through its body.
    if (geometry->getRigidBody()) return geometry->getRigidBody()->getSimulation() == this;
    if (geometries_.contains(geometry)) return false;
    if (!mayJoin(*geometry, geometry->getSimulation(), "Geometry")) return false;
    geometries_.add(geometry);
    geometry->attach(this, nullptr, zan::AffineMatrix4x4());
    return true;
}

bool Simulation::add(zan::Constraint* constraint) {
    const Hold hold(mutex_);
    if (!constraint || !mayJoin(*constraint, constraint->getSimulation(), "Constraint")) return false;
    // mayJoin lets a constraint of this simulation through; the list refuses the duplicate here,
    // before a second attach.
    if (!constraints_.add(constraint)) return false;
    constraint->attach(this);
    return true;
}

bool Simulation::add(zan::MergedBody* mergedBody) {
    const Hold hold(mutex_);
    if (!mergedBody) return false;
    const Hold own(mergedBody->getMembership().lock());
    // mayJoin has to be asked first: the list is changed only once the merged body is known to be
    // free or already here.
    if (!mayJoin(*mergedBody, mergedBody->getSimulation(), "Merged body") || !mergedBodies_.add(mergedBody))
        return false;
    mergedBody->attach(this);
    return true;
}

bool Simulation::add(Assembly* assembly) {
    const Hold hold(mutex_);
    if (!assembly) return false;
    // A movable lock rather than a guard, because the walk takes it over and keeps the root locked
    // until it has left it.
    HeldLock own(assembly->getMembership().lock());
    if (!joinAssembly(assembly)) return false;
    addAssemblyContents(assembly, std::move(own));
    return true;
}

// An assembly is listed exactly while it names this simulation as its own.
bool Simulation::joinAssembly(Assembly* assembly) {
    if (assembly->getSimulation() == this) return false;
    if (!mayJoin(*assembly, assembly->getSimulation(), "Assembly")) return false;
    assemblies_.add(assembly);
    assembly->setSimulation(this);
    return true;
}

namespace {

// An assembly of a walk, held, and the next of its sub-assemblies to walk
// into.
struct AssemblyLevel {
    Assembly* assembly;
    std::size_t nextChild;
    HeldLock held;
};

// Walks the tree below a root, whose lock `rootHeld` is, depth first, each
// sub-assembly in the order added: enter(assembly) before those below it,
// which `admit(child)` lets in, and leave(assembly) after them. Each
// assembly's lock is held from before admit until after leave, so that the
// assemblies from the root down to the one walked cannot change meanwhile.
// Sub-assemblies are read by position, so a list that a callback adds to
// stays safe to read.
template <typename Admit, typename Enter, typename Leave>
void walkAssemblies(Assembly* root, HeldLock rootHeld, Admit&& admit, Enter&& enter, Leave&& leave) {
    zan::Vector<AssemblyLevel> levels;
    levels.push_back({root, 0, std::move(rootHeld)});
    enter(root);
    while (!levels.empty()) {
        // This reference is good only until push_back below, which may move the levels to new
        // storage; nothing reads it after that.
        AssemblyLevel& level = levels.back();
        const auto& children = level.assembly->getAssemblies();
        if (level.nextChild < children.size()) {
            // The position advances before the child is entered, so the walk resumes at the next
            // sibling when it comes back to this level.
            Assembly* child = children[level.nextChild++].get();
            HeldLock held(child->getMembership().lock());
            // A child that is refused is skipped with everything below it, and its lock is
            // released at the end of this block.
            if (admit(child)) {
                levels.push_back({child, 0, std::move(held)});
                enter(child);
            }
            continue;
        }
        Assembly* done = level.assembly;
        // Takes the lock out of the level before pop_back destroys it, so that leave still runs
        // with the assembly locked.
        const HeldLock held = std::move(level.held);
        levels.pop_back();
        leave(done);
    }
}

} // namespace

// Bodies and geometries go in on the way down, constraints and merged bodies on the way up. By
// then the bodies of all admitted sub-assemblies have been offered, so a constraint may join
// bodies from different levels. The results of the single adds are ignored: content that is
// refused does not stop the walk.
void Simulation::addAssemblyContents(Assembly* root, HeldLock held) {
    walkAssemblies(
        root, std::move(held), [this](Assembly* child) { return joinAssembly(child); },
        [this](Assembly* assembly) {
            for (const auto& b : assembly->getRigidBodies()) add(b.get());
            for (const auto& g : assembly->getGeometries()) add(g.get());
        },
        [this](Assembly* assembly) {
            for (const auto& c : assembly->getConstraints()) add(c.get());
            for (const auto& m : assembly->getMergedBodies()) add(m.get());
            assembly->addNotification(this);
        });
}

bool Simulation::add(zan::Material* material) {
    const Hold hold(mutex_);
    // The manager decides the result; the lock keeps the change from falling into a step on
    // another thread.
    return materialManager_->add(material);
}

bool Simulation::add(zan::ContactMaterial* contactMaterial) {
    const Hold hold(mutex_);
    return materialManager_->add(contactMaterial);
}

bool Simulation::add(EventListener* listener, int priority) {
    const Hold hold(mutex_);
    if (!listener) return false;
    for (const ListenerEntry& e : listeners_)
        if (e.listener == listener) return false;
    if (!mayJoin(*listener, listener->getSimulation(), "Event listener")) return false;
    // Finds the first entry of lower priority, or the end. With priorities 80, 50, 50, 20, a new
    // 50 goes in just before the 20, behind its equals.
    auto at = std::find_if(listeners_.begin(), listeners_.end(),
                           [priority](const ListenerEntry& e) { return e.priority < priority; });
    listeners_.insert(at, ListenerEntry{listener, priority});
    // Set before the notification, so the listener can already reach the simulation from its
    // callback.
    listener->setSimulation(this);
    listener->addNotification();
    return true;
}

bool Simulation::add(StepHook* hook) {
    const Hold hold(mutex_);
    if (!hook || contains(hooks_, hook)) return false;
    hooks_.push_back(hook);
    return true;
}

template <typename T>
bool Simulation::eraseAndDetach(zan::Internal::RefList<T>& list, T* item) {
    // The list may hold the last reference, and detach still needs the object after the list has
    // dropped it.
    zan::ref_ptr<T> keep = item;
    if (!list.remove(item)) return false;
    item->detach();
    return true;
}

bool Simulation::remove(zan::RigidBody* body) {
    const Hold hold(mutex_);
    if (!body) return false;
    const Hold own(body->getMembership().lock());
    return eraseAndDetach(bodies_, body);
}

bool Simulation::remove(zanCollide::Geometry* geometry) {
    const Hold hold(mutex_);
    return eraseAndDetach(geometries_, geometry);
}

bool Simulation::remove(zan::Constraint* constraint) {
    const Hold hold(mutex_);
    return eraseAndDetach(constraints_, constraint);
}

bool Simulation::remove(zan::MergedBody* mergedBody) {
    const Hold hold(mutex_);
    if (!mergedBody) return false;
    const Hold own(mergedBody->getMembership().lock());
    return eraseAndDetach(mergedBodies_, mergedBody);
}

bool Simulation::remove(Assembly* assembly) {
    const Hold hold(mutex_);
    // Declared before the assembly's lock, so this reference is dropped after that lock is gone:
    // the lock is part of the assembly.
    AssemblyRef keep = assembly;
    if (!assembly) return false;
    HeldLock own(assembly->getMembership().lock());
    if (assembly->getSimulation() != this) return false;
    removeAssemblyContents(assembly, std::move(own));
    return true;
}

// Undoes addAssemblyContents in the opposite order: merged bodies and constraints leave on the way
// down, before the geometries and bodies at or below their level. Only what a list really held is
// detached, so content removed singly beforehand is passed over.
void Simulation::removeAssemblyContents(Assembly* root, HeldLock held) {
    // The walk asks admit about sub-assemblies only, so the root is taken off the list here.
    assemblies_.remove(root);
    walkAssemblies(
        root, std::move(held), [this](Assembly* child) { return assemblies_.remove(child); },
        [this](Assembly* assembly) {
            // Runs while the assembly's own contents are still in the simulation.
            assembly->removeNotification(this);
            for (const auto& m : assembly->getMergedBodies()) {
                const Hold own(m->getMembership().lock());
                if (mergedBodies_.remove(m.get())) m->detach();
            }
            for (const auto& c : assembly->getConstraints())
                if (constraints_.remove(c.get())) c->detach();
        },
        [this](Assembly* assembly) {
            for (const auto& g : assembly->getGeometries())
                if (geometries_.remove(g.get())) g->detach();
            for (const auto& b : assembly->getRigidBodies()) {
                const Hold own(b->getMembership().lock());
                if (bodies_.remove(b.get())) b->detach();
            }
            assembly->setSimulation(nullptr);
        });
}

bool Simulation::remove(EventListener* listener) {
    const Hold hold(mutex_);
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [listener](const ListenerEntry& e) { return e.listener == listener; });
    if (it == listeners_.end()) return false;
    // The entry's reference goes with the erase; this one keeps the listener alive for the two
    // calls that follow.
    EventListenerRef keep = it->listener;
    listeners_.erase(it);
    keep->removeNotification();
    keep->setSimulation(nullptr);
    return true;
}

bool Simulation::remove(StepHook* hook) {
    const Hold hold(mutex_);
    // If the list held the last reference, the hook is destroyed only after erase has finished
    // with the vector.
    zan::ref_ptr<StepHook> keep = hook;
    return erase(hooks_, hook);
}

// Builds a new list, so the caller's copy is unaffected by listeners that come or go later.
zan::Vector<EventListenerRef> Simulation::getEventListeners() const {
    const Hold hold(mutex_);
    zan::Vector<EventListenerRef> all;
    for (const ListenerEntry& e : listeners_) all.push_back(e.listener);
    return all;
}

const zan::Vector<zan::ref_ptr<zan::RigidBody>>& Simulation::getRigidBodies() const {
    return bodies_.itemsUnder(mutex_);
}

const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& Simulation::getGeometries() const {
    return geometries_.itemsUnder(mutex_);
}

const zan::Vector<zan::ref_ptr<zan::Constraint>>& Simulation::getConstraints() const {
    return constraints_.itemsUnder(mutex_);
}

const zan::Vector<AssemblyRef>& Simulation::getAssemblies() const {
    return assemblies_.itemsUnder(mutex_);
}

zan::RigidBody* Simulation::getRigidBody(const zan::Name& name) const {
    return firstNamed(getRigidBodies(), name);
}

zan::Constraint* Simulation::getConstraint(const zan::Name& name) const {
    return firstNamed(getConstraints(), name);
}

Assembly* Simulation::getAssembly(const zan::Name& name) const {
    return firstNamed(getAssemblies(), name);
}

bool Simulation::fireStepEvent(int mask, zan::TimeStamp time) {
    if (listeners_.empty()) return false;
    // A listener may add or remove listeners; this step still notifies the
    // ones present when the event began.
    bool fired = false;
    zan::Vector<ListenerEntry> now = listeners_;
    for (const ListenerEntry& e : now) {
        // Masks are bits: a listener with mask 3 hears the events 1 and 2 but not 4, as 3 & 4 is
        // 0. The simulation check skips a listener that an earlier one removed during this event,
        // since the copied list still names it.
        if (!(e.listener->getMask() & mask) || e.listener->getSimulation() != this) continue;
        auto* step = dynamic_cast<StepEventListener*>(e.listener.get());
        if (!step) continue;
        fired = true;
        switch (mask) {
        case StepEventListener::PRE_COLLIDE: step->preCollide(time); break;
        case StepEventListener::PRE_STEP: step->pre(time); break;
        case StepEventListener::POST_STEP: step->post(time); break;
        default: step->last(time); break;
        }
    }
    return fired;
}

// Runs at the start of a step and again when a pre-step listener ran. Placements are brought up to
// date before the welds are worked out from the same bodies.
void Simulation::pushMovedObjects() {
    for (const auto& b : bodies_.items()) b->pushIfMoved();
    for (const auto& g : geometries_.items())
        if (g->placementChanged()) g->updatePlacement(zan::AffineMatrix4x4());
    welds_->update(bodies_.items(), constraints_.items(), mergedBodies_.items());
}

bool Simulation::integrate(zan::Real h, bool last) {
    bool sound = true;
    try {
        // Built anew for each part, as each part has contact joints of its own.
        islands_->build(bodies_.items(), constraints_.items(), &contacts_->joints());
        dynamics_->integrate(*islands_, h);
    } catch (const zan::Internal::OdeError& error) {
        // Logged where ODE raised it; the dynamics gave back what the step
        // had taken, and the time moves on as after a step.
        SPDLOG_ERROR("The dynamics step at time {} failed; bodies whose state it spoiled are put back",
                     getTimeStamp());
        sound = false;
    }
    // Outside the try block, so a failed step moves the clock too. It adds the whole time step,
    // not h: with four parts of 0.0025 the clock stays put for three and then moves by 0.01.
    if (last) setTimeStamp(getTimeStamp() + getTimeStep());
    return sound;
}

int Simulation::partsOf(zan::Real h) const {
    zan::Real longest = zan::Infinity;
    for (const auto& hook : hooks_) {
        const zan::Real bound = hook->getLongestStep();
        // A bound of zero or less sets no limit; with no limit at all, longest stays infinite and
        // the step is taken whole.
        if (bound > 0) longest = std::min(longest, bound);
    }
    if (!(h > longest)) return 1;
    // For h = 0.01 and a bound of 0.004, 2.5 rounds up to 3. The cap is applied before the
    // conversion to int, so a tiny bound cannot overflow it; with h = 1 and a bound of 0.0005 the
    // 2000 parts become 1000, each longer than the bound.
    const zan::Real parts = std::min<zan::Real>(MOST_STEP_PARTS, std::ceil(h / longest));
    // Where h is a whole number of bounds, the division may round up.
    return h / (parts - 1) <= longest ? int(parts) - 1 : int(parts);
}

bool Simulation::collide(zan::TimeStamp time, bool first) {
    // Goes through a copy, so a hook may add or remove hooks while it runs.
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->beforeCollide(time);
    for (const auto& c : constraints_.items()) c->ensureOdeJoint();
    contacts_->collide();
    if (!first) return false;
    // Pre-step listeners may move what collision detection saw.
    const bool listened = fireStepEvent(StepEventListener::PRE_STEP, time);
    // Collision detection is not repeated, so this part is integrated with the contacts found
    // before the listeners ran.
    if (listened) pushMovedObjects();
    return listened;
}

bool Simulation::integratePart(zan::TimeStamp time, zan::Real h, bool listened, bool last) {
    for (const auto& m : mergedBodies_.items()) m->prepareStep();
    // Collision detection changes no joint: the joints made before it stand
    // unless a listener ran since.
    for (const auto& c : constraints_.items()) c->prepareStep(h, listened);
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->preIntegrate(time);
    const bool sound = integrate(h, last);
    // Contacts serve one part only; since integrate catches ODE's errors, they are cleared after a
    // failure as well.
    contacts_->clear();
    welds_->settle();
    for (const auto& b : bodies_.items()) {
        // A body can diverge in several parts of one step but is listed once.
        if (!b->pull(h) && !contains(divergedBodies_, b)) divergedBodies_.push_back(b);
    }
    for (const auto& c : constraints_.items()) c->finishStep(h);
    // After the last part the clock has moved, and reading it gives hooks the same value that
    // listeners get, free of rounding from time + h.
    const zan::TimeStamp end = last ? getTimeStamp() : time + h;
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->postIntegrate(end);
    return sound;
}

// Each entry holds its body by reference, not by position, so the pairing survives hooks that add
// or remove bodies between parts.
std::vector<Simulation::StartVelocities> Simulation::velocities() const {
    std::vector<StartVelocities> all;
    all.reserve(bodies_.items().size());
    for (const auto& b : bodies_.items()) all.push_back({b, b->getVelocity(), b->getAngularVelocity()});
    return all;
}

void Simulation::accelerateFrom(const std::vector<StartVelocities>& starts, zan::Real h) {
    for (const StartVelocities& start : starts)
        if (!contains(divergedBodies_, start.body)) start.body->accelerateFrom(start.linear, start.angular, h);
}

bool Simulation::stepForward() {
    const Hold hold(mutex_);
    zan::Internal::ensureOde();
    const zan::Real h = getTimeStep();
    const zan::TimeStamp start = getTimeStamp();
    fireStepEvent(StepEventListener::PRE_COLLIDE, start);
    pushMovedObjects();
    const int parts = partsOf(h);
    // With h = 0.01 and a bound of 0.003 there are 4 parts of 0.0025, starting 0, 0.0025, 0.005
    // and 0.0075 after the start. Zero makes getIntegrationStep return the whole time step.
    part_ = parts > 1 ? h / parts : 0;
    const zan::Real step = getIntegrationStep();
    std::vector<StartVelocities> starts;
    bool sound = true;
    for (int part = 0; part < parts; ++part) {
        // Multiplies from the start instead of adding part by part, so rounding errors do not pile
        // up.
        const zan::TimeStamp time = part == 0 ? start : start + part * step;
        const bool listened = collide(time, part == 0);
        // Cleared only after the first collide, so pre-collide and pre-step listeners can still
        // read which bodies diverged in the previous step.
        if (part == 0) divergedBodies_.clear();
        // Taken after the pre-step listeners, so velocities they set do not count as acceleration.
        if (part == 0 && parts > 1) starts = velocities();
        // The call stands left of &&, so later parts are integrated even when an earlier one
        // failed.
        sound = integratePart(time, step, listened, part + 1 == parts) && sound;
    }
    // Reset before the listeners run, so that getIntegrationStep gives them the whole step again.
    part_ = 0;
    if (parts > 1) accelerateFrom(starts, h);
    const zan::TimeStamp time = getTimeStamp();
    fireStepEvent(StepEventListener::POST_STEP, time);
    fireStepEvent(StepEventListener::LAST_STEP, time);
    return sound && divergedBodies_.empty();
}

bool Simulation::keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown) {
    const Hold hold(mutex_);
    // The copy holds references, so a listener that removes itself or others leaves this loop
    // intact.
    zan::Vector<ListenerEntry> now = listeners_;
    for (const ListenerEntry& e : now) {
        auto* gui = dynamic_cast<GuiEventListener*>(e.listener.get());
        if (gui && (gui->getMask() & GuiEventListener::KEYBOARD) && gui->keyboard(key, modKeyMask, x, y, keydown))
            return true;
    }
    return false;
}

} // namespace zanSDK
