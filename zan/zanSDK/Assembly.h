#pragma once
// A named group of engine objects with a frame that places them: bodies,
// free geometries, constraints, merged bodies, observer frames and
// sub-assemblies. Adding the same object twice changes nothing. While the
// assembly is in a simulation, what is added to it joins the simulation too
// (an object that another simulation holds is refused). Each change takes
// the assembly's own lock, and the simulation's while it is in one (see
// ChangeGuard), so that it cannot meet a simulation taking the assembly in
// or out halfway. Each list keeps the order of adding.
// Assemblies with work of their own in a simulation (power lines, tracks)
// derive from this and use addNotification and removeNotification.

#include "zan/Component.h"
#include "zan/Frame.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"
#include "zan/RefList.h"
#include "zanSDK/ChangeGuard.h"
#include "zanSDK/SimulationMembership.h"

#include <atomic>
#include <mutex>

namespace zan {
class RigidBody;
class Constraint;
class MergedBody;
class ObserverFrame;
} // namespace zan
namespace zanCollide {
class Geometry;
}

namespace zanSDK {

class Simulation;
class Assembly;
using AssemblyRef = zan::ref_ptr<Assembly>;

class Assembly : public zan::Component {
public:
    explicit Assembly(const zan::Name& name = zan::Name());

    zan::Frame* getFrame() const { return frame_.get(); }

    bool add(zan::RigidBody* body);
    bool add(zanCollide::Geometry* geometry);
    bool add(zan::Constraint* constraint);
    bool add(zan::MergedBody* mergedBody);
    bool add(zan::ObserverFrame* frame);
    bool add(Assembly* assembly);
    bool remove(zan::RigidBody* body);
    bool remove(zanCollide::Geometry* geometry);
    bool remove(zan::Constraint* constraint);
    bool remove(zan::MergedBody* mergedBody);
    bool remove(zan::ObserverFrame* frame);
    bool remove(Assembly* assembly);

    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getRigidBodies() const;
    const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& getGeometries() const;
    const zan::Vector<zan::ref_ptr<zan::Constraint>>& getConstraints() const;
    const zan::Vector<zan::ref_ptr<zan::MergedBody>>& getMergedBodies() const;
    const zan::Vector<zan::ref_ptr<zan::ObserverFrame>>& getObserverFrames() const;
    const zan::Vector<AssemblyRef>& getAssemblies() const;

    // The first object of that name: this assembly's own first, then, when
    // recursive, each sub-assembly's in turn.
    Assembly* getAssembly(const zan::Name& name, bool recursive = true) const;
    zan::RigidBody* getRigidBody(const zan::Name& name, bool recursive = true) const;
    zan::Constraint* getConstraint(const zan::Name& name, bool recursive = true) const;
    zan::ObserverFrame* getObserverFrame(const zan::Name& name, bool recursive = true) const;
    zanCollide::Geometry* getGeometry(const zan::Name& name, bool recursive = true) const;

    // Counts the objects added to or removed from this assembly or any
    // assembly below it, so that whoever keeps what a lookup by name found
    // can tell when to look again.
    unsigned long getRevision() const { return revision_; }

    Assembly* getParent() const { return parent_; }
    Simulation* getSimulation() const { return membership_.simulation(); }
    // Engine use: the simulation the assembly is in and its own lock.
    const SimulationMembership& getMembership() const { return membership_; }

    virtual void addNotification(Simulation* simulation);
    virtual void removeNotification(Simulation* simulation);

protected:
    ~Assembly() override;

    // Called by each change of what the assembly holds once the change holds
    // its locks, before it changes anything; does nothing. A test overrides
    // it to run another thread's change at exactly that point.
    virtual void changeHeld() const;

private:
    friend class Simulation;
    void setSimulation(Simulation* simulation) { membership_.setSimulation(simulation); }

    // Counts a change here and in every assembly above.
    void changed();
    // The locks of a change of this assembly that gives or takes `other`
    // (see ChangeGuard), held.
    template <typename... Other>
    ChangeGuard hold(const Other&... other) const;
    // False for null, and for an object that a simulation other than the
    // assembly's holds (logged).
    template <typename T>
    bool mayHold(const T* object, Simulation* simulation, const char* kind) const;

    template <typename T, typename Find>
    T* findByName(bool recursive, Find own) const;

    zan::ref_ptr<zan::Frame> frame_;
    zan::Internal::RefList<zan::RigidBody> bodies_;
    zan::Internal::RefList<zanCollide::Geometry> geometries_;
    zan::Internal::RefList<zan::Constraint> constraints_;
    zan::Internal::RefList<zan::MergedBody> mergedBodies_;
    zan::Internal::RefList<zan::ObserverFrame> observerFrames_;
    zan::Internal::RefList<Assembly> assemblies_;
    // Atomic, as a change below reads the assemblies above it (to count the
    // change, to refuse a loop) under locks of its own.
    std::atomic<Assembly*> parent_{nullptr};
    SimulationMembership membership_;
    std::atomic<unsigned long> revision_{0};
};

} // namespace zanSDK
