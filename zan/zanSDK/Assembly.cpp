/*
 * Keeps an assembly's lists in step with three other things: the frames of the members it places,
 * the simulation it is in, and the revision counters up the tree. An add or remove first takes its
 * locks through hold, reads the simulation from that guard, changes the list, and only on success
 * updates frames and simulation and calls changed. Lookups by name share findByName, which walks
 * the tree below with an explicit stack.
 */
#include "zanSDK/Assembly.h"

#include "zan/Constraint.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zan/RefLists.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zanSDK {

using zan::Internal::firstNamed;

Assembly::Assembly(const zan::Name& name) : zan::Component(name), frame_(new zan::Frame()) {}

// A change in an assembly two levels below the root raises three counters: its own, its parent's
// and the root's. Assemblies beside that path keep their value.
void Assembly::changed() {
    for (Assembly* a = this; a; a = a->parent_) ++a->revision_;
}

// The sub-assemblies that this one alone holds die with it, and theirs with
// them: each is emptied of its own before it goes, so that a chain of any
// depth is let go one level after the other rather than by nested
// destructors.
Assembly::~Assembly() {
    zan::Vector<AssemblyRef> released = assemblies_.takeAll();
    // Another owner may keep a sub-assembly alive after this one is gone, so its parent pointer,
    // which owns nothing, must not go on pointing here.
    for (const AssemblyRef& a : released) a->parent_ = nullptr;
    while (!released.empty()) {
        AssemblyRef last = std::move(released.back());
        released.pop_back();
        // A count of one means that last is the only holder, so the sub-assembly dies at the end
        // of this pass. With a higher count somebody else still holds it, and it keeps its own
        // sub-assemblies.
        if (last->getReferenceCount() != 1) continue;
        // Moved to the work list before last goes, so the destructor that then runs finds no
        // sub-assemblies and does not nest.
        for (AssemblyRef& a : last->assemblies_.takeAll()) {
            a->parent_ = nullptr;
            released.push_back(std::move(a));
        }
    }
}

void Assembly::changeHeld() const {}

const zan::Vector<zan::ref_ptr<zan::RigidBody>>& Assembly::getRigidBodies() const {
    return bodies_.itemsUnder(membership_.lock());
}

const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& Assembly::getGeometries() const {
    return geometries_.itemsUnder(membership_.lock());
}

const zan::Vector<zan::ref_ptr<zan::Constraint>>& Assembly::getConstraints() const {
    return constraints_.itemsUnder(membership_.lock());
}

const zan::Vector<zan::ref_ptr<zan::MergedBody>>& Assembly::getMergedBodies() const {
    return mergedBodies_.itemsUnder(membership_.lock());
}

const zan::Vector<zan::ref_ptr<zan::ObserverFrame>>& Assembly::getObserverFrames() const {
    return observerFrames_.itemsUnder(membership_.lock());
}

const zan::Vector<AssemblyRef>& Assembly::getAssemblies() const {
    return assemblies_.itemsUnder(membership_.lock());
}

template <typename... Other>
ChangeGuard Assembly::hold(const Other&... other) const {
    ChangeGuard held(membership_, other...);
    // Runs with all the locks held; they stay held in the returned guard until the caller's scope
    // ends.
    changeHeld();
    return held;
}

template <typename T>
bool Assembly::mayHold(const T* object, Simulation* simulation, const char* kind) const {
    return !simulation || simulation->mayJoin(*object, object->getSimulation(), kind);
}

bool Assembly::add(zan::RigidBody* body) {
    if (!body) return false;
    const ChangeGuard held = hold(body->getMembership());
    // Read from the guard, not from the membership again: this is the simulation whose lock is
    // held, so it cannot change before the method returns.
    Simulation* simulation = held.simulation();
    // The order matters: an object that is refused must not enter the list, and a duplicate must
    // leave the frame, simulation and revision untouched.
    if (!mayHold(body, simulation, "Rigid body") || !bodies_.add(body)) return false;
    body->getFrame()->setParent(frame_.get());
    if (simulation) simulation->add(body);
    changed();
    return true;
}

bool Assembly::add(zanCollide::Geometry* geometry) {
    if (!geometry) return false;
    const ChangeGuard held = hold(geometry->getSimulationPlace());
    Simulation* simulation = held.simulation();
    if (!mayHold(geometry, simulation, "Geometry") || !geometries_.add(geometry)) return false;
    // A geometry on a rigid body keeps the frame parent it has; only a free one is placed by the
    // assembly.
    if (!geometry->getRigidBody()) geometry->getFrame()->setParent(frame_.get());
    if (simulation) simulation->add(geometry);
    changed();
    return true;
}

bool Assembly::add(zan::Constraint* constraint) {
    if (!constraint) return false;
    const ChangeGuard held = hold();
    Simulation* simulation = held.simulation();
    if (!mayHold(constraint, simulation, "Constraint") || !constraints_.add(constraint)) return false;
    if (simulation) simulation->add(constraint);
    changed();
    return true;
}

bool Assembly::add(zan::MergedBody* mergedBody) {
    if (!mergedBody) return false;
    const ChangeGuard held = hold(mergedBody->getMembership());
    Simulation* simulation = held.simulation();
    if (!mayHold(mergedBody, simulation, "Merged body") || !mergedBodies_.add(mergedBody)) return false;
    if (simulation) simulation->add(mergedBody);
    changed();
    return true;
}

bool Assembly::add(zan::ObserverFrame* frame) {
    if (!frame) return false;
    const ChangeGuard held = hold();
    // Observer frames are kept by the assembly alone: nothing is asked of the simulation or handed
    // to it here.
    if (!observerFrames_.add(frame)) return false;
    if (!frame->getRigidBody()) frame->getFrame()->setParent(frame_.get());
    changed();
    return true;
}

bool Assembly::add(Assembly* assembly) {
    if (!assembly) return false;
    // Not below this one yet: its lock is only tried (see ChangeGuard).
    const ChangeGuard held = hold(assembly->membership_, false);
    Simulation* simulation = held.simulation();
    if (!mayHold(assembly, simulation, "Assembly")) return false;
    // Starts at this assembly, so adding it to itself is caught as well. If A holds B and B holds
    // C, adding A to C visits C, B and A, and is refused; a loop would keep changed and this walk
    // from ending.
    for (const Assembly* a = this; a; a = a->parent_) {
        if (a == assembly) {
            SPDLOG_ERROR("Assembly {} cannot hold itself or an assembly that holds it", assembly->getName().str());
            return false;
        }
    }
    Assembly* parent = assembly->parent_;
    // Being held by this very assembly is no error: that case goes on to the list, which refuses
    // the duplicate.
    if (parent && parent != this) {
        SPDLOG_ERROR("Assembly {} belongs to assembly {} already", assembly->getName().str(), parent->getName().str());
        return false;
    }
    if (!assemblies_.add(assembly)) return false;
    assembly->parent_ = this;
    assembly->getFrame()->setParent(frame_.get());
    if (simulation) simulation->add(assembly);
    changed();
    return true;
}

bool Assembly::remove(zan::RigidBody* body) {
    if (!body) return false;
    const ChangeGuard held = hold(body->getMembership());
    // The list may hold the last reference, and the body is still used below, so this one keeps it
    // alive to the end.
    zan::ref_ptr<zan::RigidBody> keep = body;
    if (!bodies_.remove(body)) return false;
    body->getFrame()->setParent(nullptr);
    if (Simulation* simulation = held.simulation()) simulation->remove(body);
    changed();
    return true;
}

bool Assembly::remove(zanCollide::Geometry* geometry) {
    if (!geometry) return false;
    const ChangeGuard held = hold(geometry->getSimulationPlace());
    zan::ref_ptr<zanCollide::Geometry> keep = geometry;
    if (!geometries_.remove(geometry)) return false;
    if (!geometry->getRigidBody()) geometry->getFrame()->setParent(nullptr);
    if (Simulation* simulation = held.simulation()) simulation->remove(geometry);
    changed();
    return true;
}

bool Assembly::remove(zan::Constraint* constraint) {
    const ChangeGuard held = hold();
    zan::ref_ptr<zan::Constraint> keep = constraint;
    if (!constraints_.remove(constraint)) return false;
    if (Simulation* simulation = held.simulation()) simulation->remove(constraint);
    changed();
    return true;
}

bool Assembly::remove(zan::MergedBody* mergedBody) {
    if (!mergedBody) return false;
    const ChangeGuard held = hold(mergedBody->getMembership());
    zan::ref_ptr<zan::MergedBody> keep = mergedBody;
    if (!mergedBodies_.remove(mergedBody)) return false;
    if (Simulation* simulation = held.simulation()) simulation->remove(mergedBody);
    changed();
    return true;
}

bool Assembly::remove(zan::ObserverFrame* frame) {
    const ChangeGuard held = hold();
    zan::ref_ptr<zan::ObserverFrame> keep = frame;
    if (!observerFrames_.remove(frame)) return false;
    if (!frame->getRigidBody()) frame->getFrame()->setParent(nullptr);
    changed();
    return true;
}

bool Assembly::remove(Assembly* assembly) {
    if (!assembly) return false;
    const ChangeGuard held = hold(assembly->membership_);
    AssemblyRef keep = assembly;
    if (!assemblies_.remove(assembly)) return false;
    // The call to changed starts at this assembly and not at the removed one, so clearing the link
    // first loses no count.
    assembly->parent_ = nullptr;
    assembly->getFrame()->setParent(nullptr);
    if (Simulation* simulation = held.simulation()) simulation->remove(assembly);
    changed();
    return true;
}

// Depth first, an assembly before the ones below it and those in the order
// added, with a list of the assemblies still to look in rather than by
// recursion, so that any depth of nesting is safe.
template <typename T, typename Find>
T* Assembly::findByName(bool recursive, Find own) const {
    if (T* found = own(*this)) return found;
    if (!recursive) return nullptr;
    zan::Vector<const Assembly*> pending;
    const auto pushBelow = [&pending](const Assembly& a) {
        const auto& below = a.getAssemblies();
        // Pushed in reverse because the last one pushed is popped first: with B and C below, C
        // goes in before B, so B and all that is under it are searched before C.
        for (auto b = below.rbegin(); b != below.rend(); ++b) pending.push_back(b->get());
    };
    pushBelow(*this);
    while (!pending.empty()) {
        const Assembly* next = pending.back();
        pending.pop_back();
        // A match deep in the first sub-assembly therefore wins over a shallower one inside the
        // second.
        if (T* found = own(*next)) return found;
        pushBelow(*next);
    }
    return nullptr;
}

Assembly* Assembly::getAssembly(const zan::Name& name, bool recursive) const {
    // Tests the names of what each assembly holds, so the assembly the search starts from is never
    // itself the result.
    return findByName<Assembly>(recursive, [&](const Assembly& a) { return firstNamed(a.getAssemblies(), name); });
}

zan::RigidBody* Assembly::getRigidBody(const zan::Name& name, bool recursive) const {
    return findByName<zan::RigidBody>(recursive, [&](const Assembly& a) { return firstNamed(a.getRigidBodies(), name); });
}

zan::Constraint* Assembly::getConstraint(const zan::Name& name, bool recursive) const {
    return findByName<zan::Constraint>(recursive,
                                       [&](const Assembly& a) { return firstNamed(a.getConstraints(), name); });
}

zan::ObserverFrame* Assembly::getObserverFrame(const zan::Name& name, bool recursive) const {
    return findByName<zan::ObserverFrame>(recursive,
                                          [&](const Assembly& a) { return firstNamed(a.getObserverFrames(), name); });
}

zanCollide::Geometry* Assembly::getGeometry(const zan::Name& name, bool recursive) const {
    return findByName<zanCollide::Geometry>(recursive,
                                            [&](const Assembly& a) { return firstNamed(a.getGeometries(), name); });
}

void Assembly::addNotification(Simulation*) {}

void Assembly::removeNotification(Simulation*) {}

} // namespace zanSDK
