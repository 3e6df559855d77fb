#pragma once
// A track: an assembly of nodes, rigid bodies linked in a closed loop by
// hinges about the wheel axles, around the wheels added to it. The nodes are
// built once, by initialize() or else when the track first joins a
// simulation; they are placed anew around the wheels at that first joining,
// so that the track's final place in its assembly counts. Nodes meet the
// wheels through the geometries given to them.

#include "zan/Material.h"
#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanSDK/Assembly.h"
#include "zanVehicle/TrackInternalMergeProperties.h"
#include "zanVehicle/TrackNode.h"
#include "zanVehicle/TrackProperties.h"
#include "zanVehicle/TrackWheel.h"

#include <cstdint>
#include <functional>

namespace zan {
class Hinge;
}
namespace zan::Internal {
class TrackStepper;
}

namespace zanVehicle {

class Track : public zanSDK::Assembly {
public:
    using NodeInitializeCallback = std::function<void(const TrackNode&)>;

    // The most nodes a track builds.
    static constexpr std::uint64_t MAX_NODES = 10000;
    // The longest ODE step a belt stands: over longer ones ODE's iterative
    // solver holds the hinges between the light nodes and the heavy wheels
    // centimetres open under the belt's tension (at 1/60 s), the belt rides
    // slack and slips on its wheels. A simulation that holds a track takes
    // a longer step in parts no longer than this (Simulation::stepForward).
    static constexpr zan::Real LONGEST_STEP = 0.005;

    // A node count of 0 or above MAX_NODES, or a width or thickness that is
    // not a length (zan::isLength), is logged; such a track builds no nodes.
    Track(std::uint64_t numberOfNodes, zan::Real width, zan::Real thickness, zan::Real initialTensionDistance);

    std::uint64_t getNumberOfNodes() const { return numberOfNodes_; }
    zan::Real getWidth() const { return width_; }
    zan::Real getThickness() const { return thickness_; }
    zan::Real getInitialTensionDistance() const { return initialTension_; }

    using zanSDK::Assembly::add;
    // False for null or a wheel that cannot carry the track (logged when
    // made). The same body may carry several wheels.
    bool add(zan::ref_ptr<TrackWheel> wheel);
    const zan::Vector<TrackWheelRef>& getWheels() const { return wheels_; }

    TrackProperties* getProperties() const { return properties_.get(); }
    TrackInternalMergeProperties* getInternalMergeProperties() const { return mergeProperties_.get(); }

    // The material of node geometries that have none of their own.
    void setMaterial(zan::Material* material);
    zan::Material* getMaterial() const { return material_.get(); }

    // Builds the nodes if they are not built yet, then calls the callback
    // once for every node, in node order, before returning. False when the
    // track has no nodes.
    bool initialize(const NodeInitializeCallback& callback);
    const zan::Vector<TrackNodeRef>& nodes() const { return nodes_; }
    const zan::Vector<zan::ref_ptr<zan::Hinge>>& getHinges() const { return hinges_; }

    void addNotification(zanSDK::Simulation* simulation) override;
    void removeNotification(zanSDK::Simulation* simulation) override;

    // Engine use: gives the hinges the hinge values of the properties.
    void applyHingeProperties();
    // Engine use, in the first step after the track joins a simulation,
    // before ODE's joints are made: makes each hinge to hold its nodes' ends
    // together wherever the nodes lie, so that a belt shortened by the
    // initial tension distance is pulled taut at every joining.
    void makeHinges();

protected:
    ~Track() override;

private:
    bool isUsable() const;
    void buildNodes();
    // Places the nodes around the wheels where they are now.
    void placeNodes();
    // The tension distance, or 0 where it cannot shorten a belt of this
    // length (logged).
    zan::Real usableTension(zan::Real beltLength) const;
    void applyMaterial();
    // A node's end in its own frame.
    zan::Vec3 nodeEnd(std::size_t i) const;
    // The gap each hinge holds between its nodes' ends, from their first lay.
    void measureGaps();

    std::uint64_t numberOfNodes_;
    zan::Real width_;
    zan::Real thickness_;
    zan::Real initialTension_;
    zan::Vector<TrackWheelRef> wheels_;
    TrackPropertiesRef properties_;
    TrackInternalMergePropertiesRef mergeProperties_;
    zan::MaterialRef material_;
    zan::Vector<TrackNodeRef> nodes_;
    zan::Vector<zan::ref_ptr<zan::Hinge>> hinges_;
    bool built_ = false;
    bool placed_ = false;
    bool hingesMade_ = false;
    // Per hinge, where the next node starts from the end of its first, in
    // the first's frame.
    zan::Vector<zan::Vec3> gaps_;
    // Node starts lie this far apart along the path around the wheels; the
    // nodes are shorter by the tension distance over their count.
    zan::Real spacing_ = 0;
    zan::observer_ptr<zan::Internal::TrackStepper> stepper_;
};

using TrackRef = zan::ref_ptr<Track>;

} // namespace zanVehicle
