#pragma once
// A collision geometry: one shape (a composite when given several) placed by
// the geometry's frame, relative to the body or assembly that holds it. It
// carries the material, the collision switch, the collision groups and the
// sensor flag of its contacts.

#include "zan/Frame.h"
#include "zan/Material.h"
#include "zan/Object.h"
#include "zan/OdeFwd.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanCollide/CollisionGroupSet.h"
#include "zanCollide/Shape.h"

#include <atomic>
#include <vector>

namespace zan {
class RigidBody;
}
namespace zanSDK {
class Simulation;
}

namespace zanCollide {

class Geometry : public zan::Object {
public:
    Geometry();
    explicit Geometry(const zan::Name& name);
    explicit Geometry(Shape* shape);
    Geometry(Shape* shape, const zan::AffineMatrix4x4& shapeTransform);

    zan::Frame* getFrame() const { return frame_.get(); }
    // Placement relative to the holding body or assembly, and in the world.
    void setLocalTransform(const zan::AffineMatrix4x4& transform) { frame_->setLocalMatrix(transform); }
    const zan::AffineMatrix4x4& getLocalTransform() const { return frame_->getLocalMatrix(); }
    zan::AffineMatrix4x4 getTransform() const { return frame_->getMatrix(); }

    // Takes a shape that no geometry holds yet; false otherwise. A second
    // shape turns the geometry's shape into a composite of both.
    bool add(Shape* shape);
    bool add(Shape* shape, const zan::AffineMatrix4x4& shapeTransform);
    // Takes the shape out, also from the geometry's composite.
    bool remove(Shape* shape);
    Shape* getShape() const { return shape_.get(); }
    // The shapes that collide: the composite's children, or the one shape.
    ShapeRefVector getShapes() const;

    void setEnableCollisions(bool enable);
    bool getEnableCollisions() const { return enableCollisions_; }
    // A sensor takes part in no contact.
    void setSensor(bool sensor, bool sensorFlag2 = false);
    bool isSensor() const { return sensor_; }
    bool getSensorSecondFlag() const { return sensorFlag2_; }

    // Null stands for the simulation's default material.
    void setMaterial(zan::Material* material);
    zan::Material* getMaterial() const { return material_.get(); }

    // The second argument is accepted for callers that pass it; it changes
    // nothing.
    bool addGroup(zan::UInt32 id, bool unused = false);
    bool addGroup(const zan::Name& name, bool unused = false);
    bool removeGroup(zan::UInt32 id);
    bool removeGroup(const zan::Name& name);
    bool hasGroup(zan::UInt32 id) const { return groups_->hasGroup(id); }
    bool hasGroup(const zan::Name& name) const { return groups_->hasGroup(name); }
    zan::Physics::CollisionGroupSet* getGroupSet() const { return groups_.get(); }

    // The body that holds the geometry; null for a geometry of an assembly
    // or of the simulation alone.
    zan::RigidBody* getRigidBody() const;
    zanSDK::Simulation* getSimulation() const { return simulation_; }
    // Engine use: read by a change of another thread's that gives the
    // geometry to a body or an assembly.
    const std::atomic<zanSDK::Simulation*>& getSimulationPlace() const { return simulation_; }

    // Engine use, from the holding body or simulation.
    void attach(zanSDK::Simulation* simulation, dxBody* body, const zan::AffineMatrix4x4& bodyFrameToOdeBody);
    void detach();
    // Places the ODE geometries again when the geometry or body moved.
    bool placementChanged() const;
    void updatePlacement(const zan::AffineMatrix4x4& bodyFrameToOdeBody);
    void shapeChanged();
    void setRigidBody(zan::RigidBody* body);

protected:
    ~Geometry() override;

private:
    struct OdeShape {
        dxGeom* geom;
        zan::AffineMatrix4x4 inGeometry;
    };

    void collectLeaves(Shape* shape, const zan::AffineMatrix4x4& toGeometry,
                       std::vector<std::pair<Shape*, zan::AffineMatrix4x4>>& leaves) const;
    void createOdeShapes();
    void applyCollisionBits();
    zan::AffineMatrix4x4 currentPlacement() const;

    zan::ref_ptr<zan::Frame> frame_;
    ShapeRef shape_;
    bool compositeMadeHere_ = false;
    bool enableCollisions_ = true;
    bool sensor_ = false;
    bool sensorFlag2_ = false;
    zan::MaterialRef material_;
    zan::Physics::CollisionGroupSetPtr groups_;
    zan::observer_ptr<zan::RigidBody> body_;

    std::atomic<zanSDK::Simulation*> simulation_{nullptr};
    dxBody* odeBody_ = nullptr;
    std::vector<OdeShape> odeShapes_;
    zan::AffineMatrix4x4 placed_;
    zan::AffineMatrix4x4 bodyFrameToOdeBody_;
};

using GeometryRef = zan::ref_ptr<Geometry>;
using GeometryRefVector = zan::Vector<GeometryRef>;

} // namespace zanCollide
