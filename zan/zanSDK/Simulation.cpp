#include "zanSDK/Simulation.h"

#include "internal/ContactGenerator.h"
#include "internal/Ode.h"
#include "internal/RefLists.h"
#include "internal/SolverIslands.h"
#include "internal/Welds.h"
#include "zan/Constraint.h"
#include "zan/MergedBody.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/GuiEventListener.h"
#include "zanSDK/StepEventListener.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace zanSDK {

using zan::Internal::append;
using zan::Internal::contains;
using zan::Internal::erase;
using zan::Internal::firstNamed;
using Hold = std::lock_guard<SimulationMutex>;

Simulation::Simulation()
    : dynamics_(new zan::DynamicsSystem()),
      space_(new zanCollide::Space()),
      materialManager_(new MaterialManager()),
      contacts_(new zan::Internal::ContactGenerator(*this)),
      islands_(new zan::Internal::SolverIslands()),
      welds_(new zan::Internal::Welds(dynamics_->getWorld())) {}

Simulation::~Simulation() {
    for (const ListenerEntry& e : listeners_) e.listener->setSimulation(nullptr);
    for (const AssemblyRef& a : assemblies_) a->setSimulation(nullptr);
    for (const auto& m : mergedBodies_) m->detach();
    for (const auto& c : constraints_) c->detach();
    for (const auto& g : geometries_) g->detach();
    for (const auto& b : bodies_) b->detach();
    contacts_.reset();
}

bool Simulation::mayJoin(const zan::Object& object, const Simulation* itsSimulation, const char* kind) const {
    if (!itsSimulation || itsSimulation == this) return true;
    const std::string& name = object.getName().str();
    SPDLOG_ERROR("{} {} is in another simulation already", kind, name.empty() ? "without a name" : name);
    return false;
}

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
    if (!body || body->getSimulation() == this) return false;
    if (!mayJoin(*body, body->getSimulation(), "Rigid body")) return false;
    bodies_.push_back(body);
    body->attach(this);
    return true;
}

bool Simulation::add(zanCollide::Geometry* geometry) {
    const Hold hold(mutex_);
    if (!geometry) return false;
    // A body's geometry collides through its body.
    if (geometry->getRigidBody()) return geometry->getRigidBody()->getSimulation() == this;
    if (contains(geometries_, geometry)) return false;
    if (!mayJoin(*geometry, geometry->getSimulation(), "Geometry")) return false;
    geometries_.push_back(geometry);
    geometry->attach(this, nullptr, zan::AffineMatrix4x4());
    return true;
}

bool Simulation::add(zan::Constraint* constraint) {
    const Hold hold(mutex_);
    if (!constraint || !mayJoin(*constraint, constraint->getSimulation(), "Constraint")) return false;
    if (!append(constraints_, constraint)) return false;
    constraint->attach(this);
    return true;
}

bool Simulation::add(zan::MergedBody* mergedBody) {
    const Hold hold(mutex_);
    if (!append(mergedBodies_, mergedBody)) return false;
    mergedBody->attach(this);
    return true;
}

bool Simulation::add(Assembly* assembly) {
    const Hold hold(mutex_);
    if (!joinAssembly(assembly)) return false;
    addAssemblyContents(assembly);
    return true;
}

// An assembly is listed exactly while it names this simulation as its own.
bool Simulation::joinAssembly(Assembly* assembly) {
    if (!assembly || assembly->getSimulation() == this) return false;
    if (!mayJoin(*assembly, assembly->getSimulation(), "Assembly")) return false;
    assemblies_.push_back(assembly);
    assembly->setSimulation(this);
    return true;
}

namespace {

// An assembly of a walk and the next of its sub-assemblies to walk into.
struct AssemblyLevel {
    Assembly* assembly;
    std::size_t nextChild;
};

// Walks the tree below a root depth first, each sub-assembly in the order
// added: enter(assembly) before those below it, which `admit(child)` lets in,
// and leave(assembly) after them. Sub-assemblies are read by position, so
// a list that a callback adds to stays safe to read.
template <typename Admit, typename Enter, typename Leave>
void walkAssemblies(Assembly* root, Admit&& admit, Enter&& enter, Leave&& leave) {
    zan::Vector<AssemblyLevel> levels{{root, 0}};
    enter(root);
    while (!levels.empty()) {
        AssemblyLevel& level = levels.back();
        const auto& children = level.assembly->getAssemblies();
        if (level.nextChild < children.size()) {
            Assembly* child = children[level.nextChild++].get();
            if (admit(child)) {
                levels.push_back({child, 0});
                enter(child);
            }
            continue;
        }
        Assembly* done = level.assembly;
        levels.pop_back();
        leave(done);
    }
}

// The objects that one removal takes out of a list of the simulation's: each
// is found in a table of the list made once, and the list is mended once,
// when the removal ends.
template <typename T>
class ListRemoval {
public:
    explicit ListRemoval(zan::Vector<zan::ref_ptr<T>>& list) : list_(list) {
        for (const auto& item : list) held_.insert(item.get());
    }
    ListRemoval(const ListRemoval&) = delete;
    ListRemoval& operator=(const ListRemoval&) = delete;
    ~ListRemoval() {
        if (taken_.empty()) return;
        list_.erase(std::remove_if(list_.begin(), list_.end(),
                                   [this](const zan::ref_ptr<T>& item) { return taken_.count(item.get()) != 0; }),
                    list_.end());
    }

    // True, once, for an object of the list.
    bool take(T* item) {
        if (held_.erase(item) == 0) return false;
        taken_.insert(item);
        return true;
    }

private:
    zan::Vector<zan::ref_ptr<T>>& list_;
    std::unordered_set<const T*> held_;
    std::unordered_set<const T*> taken_;
};

} // namespace

void Simulation::addAssemblyContents(Assembly* root) {
    walkAssemblies(
        root, [this](Assembly* child) { return joinAssembly(child); },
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
    auto at = std::find_if(listeners_.begin(), listeners_.end(),
                           [priority](const ListenerEntry& e) { return e.priority < priority; });
    listeners_.insert(at, ListenerEntry{listener, priority});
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
bool Simulation::eraseAndDetach(zan::Vector<zan::ref_ptr<T>>& list, T* item) {
    zan::ref_ptr<T> keep = item;
    if (!erase(list, item)) return false;
    item->detach();
    return true;
}

bool Simulation::remove(zan::RigidBody* body) {
    const Hold hold(mutex_);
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
    return eraseAndDetach(mergedBodies_, mergedBody);
}

bool Simulation::remove(Assembly* assembly) {
    const Hold hold(mutex_);
    AssemblyRef keep = assembly;
    if (!assembly || assembly->getSimulation() != this) return false;
    removeAssemblyContents(assembly);
    return true;
}

void Simulation::removeAssemblyContents(Assembly* root) {
    ListRemoval<zan::RigidBody> bodies(bodies_);
    ListRemoval<zanCollide::Geometry> geometries(geometries_);
    ListRemoval<zan::Constraint> constraints(constraints_);
    ListRemoval<zan::MergedBody> mergedBodies(mergedBodies_);
    ListRemoval<Assembly> assemblies(assemblies_);
    assemblies.take(root);
    walkAssemblies(
        root, [&](Assembly* child) { return assemblies.take(child); },
        [&](Assembly* assembly) {
            assembly->removeNotification(this);
            for (const auto& m : assembly->getMergedBodies())
                if (mergedBodies.take(m.get())) m->detach();
            for (const auto& c : assembly->getConstraints())
                if (constraints.take(c.get())) c->detach();
        },
        [&](Assembly* assembly) {
            for (const auto& g : assembly->getGeometries())
                if (geometries.take(g.get())) g->detach();
            for (const auto& b : assembly->getRigidBodies())
                if (bodies.take(b.get())) b->detach();
            assembly->setSimulation(nullptr);
        });
}

bool Simulation::remove(EventListener* listener) {
    const Hold hold(mutex_);
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [listener](const ListenerEntry& e) { return e.listener == listener; });
    if (it == listeners_.end()) return false;
    EventListenerRef keep = it->listener;
    listeners_.erase(it);
    keep->removeNotification();
    keep->setSimulation(nullptr);
    return true;
}

bool Simulation::remove(StepHook* hook) {
    const Hold hold(mutex_);
    zan::ref_ptr<StepHook> keep = hook;
    return erase(hooks_, hook);
}

zan::Vector<EventListenerRef> Simulation::getEventListeners() const {
    const Hold hold(mutex_);
    zan::Vector<EventListenerRef> all;
    for (const ListenerEntry& e : listeners_) all.push_back(e.listener);
    return all;
}

zan::RigidBody* Simulation::getRigidBody(const zan::Name& name) const {
    return firstNamed(bodies_, name);
}

zan::Constraint* Simulation::getConstraint(const zan::Name& name) const {
    return firstNamed(constraints_, name);
}

Assembly* Simulation::getAssembly(const zan::Name& name) const {
    return firstNamed(assemblies_, name);
}

bool Simulation::fireStepEvent(int mask, zan::TimeStamp time) {
    if (listeners_.empty()) return false;
    // A listener may add or remove listeners; this step still notifies the
    // ones present when the event began.
    bool fired = false;
    zan::Vector<ListenerEntry> now = listeners_;
    for (const ListenerEntry& e : now) {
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

void Simulation::pushMovedObjects() {
    for (const auto& b : bodies_) b->pushIfMoved();
    for (const auto& g : geometries_)
        if (g->placementChanged()) g->updatePlacement(zan::AffineMatrix4x4());
    welds_->update(bodies_, constraints_, mergedBodies_);
}

bool Simulation::integrate() {
    try {
        islands_->build(bodies_, constraints_);
        dynamics_->integrate(*islands_);
        return true;
    } catch (const zan::Internal::OdeError& error) {
        // Logged where ODE raised it; the dynamics gave back what the step
        // had taken, and the time moves on as after a step.
        SPDLOG_ERROR("The dynamics step at time {} failed; bodies whose state it spoiled are put back",
                     getTimeStamp());
        setTimeStamp(getTimeStamp() + getTimeStep());
        return false;
    }
}

bool Simulation::stepForward() {
    const Hold hold(mutex_);
    zan::Internal::ensureOde();
    zan::Real h = getTimeStep();
    fireStepEvent(StepEventListener::PRE_COLLIDE, getTimeStamp());
    pushMovedObjects();
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->beforeCollide(getTimeStamp());
    for (const auto& c : constraints_) c->ensureOdeJoint();
    contacts_->collide();
    // Pre-step listeners may move what collision detection saw.
    if (fireStepEvent(StepEventListener::PRE_STEP, getTimeStamp())) pushMovedObjects();
    for (const auto& m : mergedBodies_) m->prepareStep();
    for (const auto& c : constraints_) c->prepareStep(h);
    zan::TimeStamp time = getTimeStamp();
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->preIntegrate(time);
    bool sound = integrate();
    contacts_->clear();
    welds_->settle();
    divergedBodies_.clear();
    for (const auto& b : bodies_) {
        if (!b->pull(h)) divergedBodies_.push_back(b);
    }
    for (const auto& c : constraints_) c->finishStep(h);
    time = getTimeStamp();
    for (const auto& hook : zan::Vector<zan::ref_ptr<StepHook>>(hooks_)) hook->postIntegrate(time);
    fireStepEvent(StepEventListener::POST_STEP, time);
    fireStepEvent(StepEventListener::LAST_STEP, time);
    return sound && divergedBodies_.empty();
}

bool Simulation::keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown) {
    const Hold hold(mutex_);
    zan::Vector<ListenerEntry> now = listeners_;
    for (const ListenerEntry& e : now) {
        auto* gui = dynamic_cast<GuiEventListener*>(e.listener.get());
        if (gui && (gui->getMask() & GuiEventListener::KEYBOARD) && gui->keyboard(key, modKeyMask, x, y, keydown))
            return true;
    }
    return false;
}

} // namespace zanSDK
