#include "zanSDK/Assembly.h"

#include "internal/RefLists.h"
#include "zan/Constraint.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zanSDK {

using zan::Internal::append;
using zan::Internal::erase;
using zan::Internal::firstNamed;

Assembly::Assembly(const zan::Name& name) : zan::Component(name), frame_(new zan::Frame()) {}

void Assembly::changed() {
    for (Assembly* a = this; a; a = a->parent_) ++a->revision_;
}

// The sub-assemblies that this one alone holds die with it, and theirs with
// them: each is emptied of its own before it goes, so that a chain of any
// depth is let go one level after the other rather than by nested
// destructors.
Assembly::~Assembly() {
    zan::Vector<AssemblyRef> released;
    released.swap(assemblies_);
    for (const AssemblyRef& a : released) a->parent_ = nullptr;
    while (!released.empty()) {
        AssemblyRef last = std::move(released.back());
        released.pop_back();
        if (last->getReferenceCount() != 1) continue;
        for (AssemblyRef& a : last->assemblies_) {
            a->parent_ = nullptr;
            released.push_back(std::move(a));
        }
        last->assemblies_.clear();
    }
}

std::unique_lock<SimulationMutex> Assembly::holdSimulation() const {
    for (;;) {
        Simulation* simulation = simulation_;
        if (!simulation) return {};
        std::unique_lock<SimulationMutex> held(simulation->getMutex());
        // Another thread may have moved the assembly while this one waited.
        if (simulation_ == simulation) return held;
    }
}

template <typename T>
bool Assembly::mayHold(const T* object, const char* kind) const {
    Simulation* simulation = simulation_;
    return object && (!simulation || simulation->mayJoin(*object, object->getSimulation(), kind));
}

bool Assembly::add(zan::RigidBody* body) {
    const auto held = holdSimulation();
    if (!mayHold(body, "Rigid body") || !append(bodies_, body)) return false;
    body->getFrame()->setParent(frame_.get());
    if (Simulation* simulation = simulation_) simulation->add(body);
    changed();
    return true;
}

bool Assembly::add(zanCollide::Geometry* geometry) {
    const auto held = holdSimulation();
    if (!mayHold(geometry, "Geometry") || !append(geometries_, geometry)) return false;
    if (!geometry->getRigidBody()) geometry->getFrame()->setParent(frame_.get());
    if (Simulation* simulation = simulation_) simulation->add(geometry);
    changed();
    return true;
}

bool Assembly::add(zan::Constraint* constraint) {
    const auto held = holdSimulation();
    if (!mayHold(constraint, "Constraint") || !append(constraints_, constraint)) return false;
    if (Simulation* simulation = simulation_) simulation->add(constraint);
    changed();
    return true;
}

bool Assembly::add(zan::MergedBody* mergedBody) {
    const auto held = holdSimulation();
    if (!append(mergedBodies_, mergedBody)) return false;
    if (Simulation* simulation = simulation_) simulation->add(mergedBody);
    changed();
    return true;
}

bool Assembly::add(zan::ObserverFrame* frame) {
    const auto held = holdSimulation();
    if (!append(observerFrames_, frame)) return false;
    if (!frame->getRigidBody()) frame->getFrame()->setParent(frame_.get());
    changed();
    return true;
}

bool Assembly::add(Assembly* assembly) {
    const auto held = holdSimulation();
    if (!mayHold(assembly, "Assembly")) return false;
    for (const Assembly* a = this; a; a = a->parent_) {
        if (a == assembly) {
            SPDLOG_ERROR("Assembly {} cannot hold itself or an assembly that holds it", assembly->getName().str());
            return false;
        }
    }
    if (assembly->parent_ && assembly->parent_ != this) {
        SPDLOG_ERROR("Assembly {} belongs to assembly {} already", assembly->getName().str(),
                     assembly->parent_->getName().str());
        return false;
    }
    if (!append(assemblies_, assembly)) return false;
    assembly->parent_ = this;
    assembly->getFrame()->setParent(frame_.get());
    if (Simulation* simulation = simulation_) simulation->add(assembly);
    changed();
    return true;
}

bool Assembly::remove(zan::RigidBody* body) {
    const auto held = holdSimulation();
    zan::ref_ptr<zan::RigidBody> keep = body;
    if (!erase(bodies_, body)) return false;
    body->getFrame()->setParent(nullptr);
    if (Simulation* simulation = simulation_) simulation->remove(body);
    changed();
    return true;
}

bool Assembly::remove(zanCollide::Geometry* geometry) {
    const auto held = holdSimulation();
    zan::ref_ptr<zanCollide::Geometry> keep = geometry;
    if (!erase(geometries_, geometry)) return false;
    if (!geometry->getRigidBody()) geometry->getFrame()->setParent(nullptr);
    if (Simulation* simulation = simulation_) simulation->remove(geometry);
    changed();
    return true;
}

bool Assembly::remove(zan::Constraint* constraint) {
    const auto held = holdSimulation();
    zan::ref_ptr<zan::Constraint> keep = constraint;
    if (!erase(constraints_, constraint)) return false;
    if (Simulation* simulation = simulation_) simulation->remove(constraint);
    changed();
    return true;
}

bool Assembly::remove(zan::MergedBody* mergedBody) {
    const auto held = holdSimulation();
    zan::ref_ptr<zan::MergedBody> keep = mergedBody;
    if (!erase(mergedBodies_, mergedBody)) return false;
    if (Simulation* simulation = simulation_) simulation->remove(mergedBody);
    changed();
    return true;
}

bool Assembly::remove(zan::ObserverFrame* frame) {
    const auto held = holdSimulation();
    zan::ref_ptr<zan::ObserverFrame> keep = frame;
    if (!erase(observerFrames_, frame)) return false;
    if (!frame->getRigidBody()) frame->getFrame()->setParent(nullptr);
    changed();
    return true;
}

bool Assembly::remove(Assembly* assembly) {
    const auto held = holdSimulation();
    AssemblyRef keep = assembly;
    if (!erase(assemblies_, assembly)) return false;
    assembly->parent_ = nullptr;
    assembly->getFrame()->setParent(nullptr);
    if (Simulation* simulation = simulation_) simulation->remove(assembly);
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
    for (auto a = assemblies_.rbegin(); a != assemblies_.rend(); ++a) pending.push_back(a->get());
    while (!pending.empty()) {
        const Assembly* next = pending.back();
        pending.pop_back();
        if (T* found = own(*next)) return found;
        for (auto a = next->assemblies_.rbegin(); a != next->assemblies_.rend(); ++a) pending.push_back(a->get());
    }
    return nullptr;
}

Assembly* Assembly::getAssembly(const zan::Name& name, bool recursive) const {
    return findByName<Assembly>(recursive, [&](const Assembly& a) { return firstNamed(a.assemblies_, name); });
}

zan::RigidBody* Assembly::getRigidBody(const zan::Name& name, bool recursive) const {
    return findByName<zan::RigidBody>(recursive, [&](const Assembly& a) { return firstNamed(a.bodies_, name); });
}

zan::Constraint* Assembly::getConstraint(const zan::Name& name, bool recursive) const {
    return findByName<zan::Constraint>(recursive,
                                       [&](const Assembly& a) { return firstNamed(a.constraints_, name); });
}

zan::ObserverFrame* Assembly::getObserverFrame(const zan::Name& name, bool recursive) const {
    return findByName<zan::ObserverFrame>(recursive,
                                          [&](const Assembly& a) { return firstNamed(a.observerFrames_, name); });
}

zanCollide::Geometry* Assembly::getGeometry(const zan::Name& name, bool recursive) const {
    return findByName<zanCollide::Geometry>(recursive,
                                            [&](const Assembly& a) { return firstNamed(a.geometries_, name); });
}

void Assembly::addNotification(Simulation*) {}

void Assembly::removeNotification(Simulation*) {}

} // namespace zanSDK
