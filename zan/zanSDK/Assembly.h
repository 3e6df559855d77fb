#pragma once
// A named group of engine objects with a frame that places them: bodies,
// free geometries, constraints, merged bodies, observer frames and
// sub-assemblies. Adding the same object twice changes nothing. While the
// assembly is in a simulation, what is added to it joins the simulation too
// (an object that another simulation holds is refused), and each change
// takes the simulation's lock.
// Assemblies with work of their own in a simulation (power lines, tracks)
// derive from this and use addNotification and removeNotification.

#include "zan/Component.h"
#include "zan/Frame.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"
#include "zanSDK/SimulationMutex.h"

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

    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getRigidBodies() const { return bodies_; }
    const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& getGeometries() const { return geometries_; }
    const zan::Vector<zan::ref_ptr<zan::Constraint>>& getConstraints() const { return constraints_; }
    const zan::Vector<zan::ref_ptr<zan::MergedBody>>& getMergedBodies() const { return mergedBodies_; }
    const zan::Vector<zan::ref_ptr<zan::ObserverFrame>>& getObserverFrames() const { return observerFrames_; }
    const zan::Vector<AssemblyRef>& getAssemblies() const { return assemblies_; }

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
    Simulation* getSimulation() const { return simulation_; }

    virtual void addNotification(Simulation* simulation);
    virtual void removeNotification(Simulation* simulation);

protected:
    ~Assembly() override;

private:
    friend class Simulation;
    void setSimulation(Simulation* simulation) { simulation_ = simulation; }

    // Counts a change here and in every assembly above.
    void changed();
    // The lock of the simulation the assembly is in, if any, held.
    std::unique_lock<SimulationMutex> holdSimulation() const;
    // False for null, and for an object that a simulation other than the
    // assembly's holds (logged).
    template <typename T>
    bool mayHold(const T* object, const char* kind) const;

    template <typename T, typename Find>
    T* findByName(bool recursive, Find own) const;

    zan::ref_ptr<zan::Frame> frame_;
    zan::Vector<zan::ref_ptr<zan::RigidBody>> bodies_;
    zan::Vector<zan::ref_ptr<zanCollide::Geometry>> geometries_;
    zan::Vector<zan::ref_ptr<zan::Constraint>> constraints_;
    zan::Vector<zan::ref_ptr<zan::MergedBody>> mergedBodies_;
    zan::Vector<zan::ref_ptr<zan::ObserverFrame>> observerFrames_;
    zan::Vector<AssemblyRef> assemblies_;
    Assembly* parent_ = nullptr;
    // Read by a thread that changes the assembly while another moves it
    // between simulations.
    std::atomic<Simulation*> simulation_{nullptr};
    unsigned long revision_ = 0;
};

} // namespace zanSDK
