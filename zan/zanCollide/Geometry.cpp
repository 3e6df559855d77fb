/*
 * Ties a shape to ODE: while attached to a simulation, the shape tree is flattened into leaves,
 * and each leaf that has an ODE geometry gets it placed in the simulation's space, on the holding
 * body if there is one. attach() stores the simulation and body and builds these geometries,
 * detach() destroys them, and a shape change rebuilds them from the stored values.
 * updatePlacement() carries each leaf's fixed offset through the geometry's frame to the ODE body
 * or the world.
 */
#include "zanCollide/Geometry.h"

#include "internal/Ode.h"
#include "zan/RigidBody.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Space.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zanCollide {

Geometry::Geometry() : frame_(new zan::Frame()), groups_(new zan::Physics::CollisionGroupSet()) {}

Geometry::Geometry(const zan::Name& name) : Geometry() {
    setName(name);
}

Geometry::Geometry(Shape* shape) : Geometry() {
    add(shape);
}

Geometry::Geometry(Shape* shape, const zan::AffineMatrix4x4& shapeTransform) : Geometry() {
    add(shape, shapeTransform);
}

Geometry::~Geometry() {
    // The ODE geometries go first, while the shape is still held: a height field's geometry reads
    // data that its shape owns.
    detach();
    // The shape may be referenced elsewhere and live on, so it must not keep a pointer to this
    // geometry.
    if (shape_) shape_->setGeometry(nullptr);
}

bool Geometry::add(Shape* shape) {
    if (!shape) return false;
    if (shape->getGeometry() || shape->getParent()) {
        SPDLOG_ERROR("Shape {} already belongs to a geometry and is not added to {}", shape->getUuid().str(),
                     getName().str());
        return false;
    }
    if (!shape_) {
        shape_ = shape;
        shape->setGeometry(this);
    } else {
        // The flag, not the shape's type, decides. A composite the caller supplied is wrapped in a
        // new one as its first child, so the caller's own composite gains no children from here.
        if (!compositeMadeHere_) {
            zan::ref_ptr<CompositeShape> composite = new CompositeShape();
            ShapeRef first = shape_;
            // CompositeShape::add refuses a shape that has a geometry, so the link is cleared
            // before the move. The local reference keeps the shape alive meanwhile.
            first->setGeometry(nullptr);
            composite->add(first.get());
            shape_ = composite;
            composite->setGeometry(this);
            compositeMadeHere_ = true;
        }
        static_cast<CompositeShape*>(shape_.get())->add(shape);
    }
    shapeChanged();
    return true;
}

bool Geometry::add(Shape* shape, const zan::AffineMatrix4x4& shapeTransform) {
    // A null or already held shape takes the refusing path in add() before its transform is
    // touched.
    if (!shape || shape->getGeometry() || shape->getParent()) return add(shape);
    shape->setLocalTransform(shapeTransform);
    return add(shape);
}

bool Geometry::remove(Shape* shape) {
    if (!shape || !shape_) return false;
    if (shape_ == shape) {
        shape_->setGeometry(nullptr);
        shape_ = nullptr;
        // With the shape gone, the next add() stores its shape directly, and a second one after
        // that makes a new composite.
        compositeMadeHere_ = false;
        shapeChanged();
        return true;
    }
    if (shape_->getType() == Shape::COMPOSITE)
        return static_cast<CompositeShape*>(shape_.get())->remove(shape);
    return false;
}

ShapeRefVector Geometry::getShapes() const {
    if (!shape_) return {};
    if (shape_->getType() == Shape::COMPOSITE) return static_cast<CompositeShape*>(shape_.get())->getChildren();
    return {shape_};
}

void Geometry::setEnableCollisions(bool enable) {
    enableCollisions_ = enable;
    applyCollisionBits();
}

void Geometry::setSensor(bool sensor, bool sensorFlag2) {
    sensor_ = sensor;
    sensorFlag2_ = sensorFlag2;
    applyCollisionBits();
    if (zan::RigidBody* body = getRigidBody()) body->massPropertiesChanged();
}

void Geometry::setMaterial(zan::Material* material) {
    material_ = material;
    if (zan::RigidBody* body = getRigidBody()) body->massPropertiesChanged();
}

bool Geometry::addGroup(zan::UInt32 id, bool) {
    return groups_->add(id);
}

bool Geometry::addGroup(const zan::Name& name, bool) {
    return groups_->add(name);
}

bool Geometry::removeGroup(zan::UInt32 id) {
    return groups_->remove(id);
}

bool Geometry::removeGroup(const zan::Name& name) {
    return groups_->remove(name);
}

zan::RigidBody* Geometry::getRigidBody() const {
    return body_.get();
}

void Geometry::setRigidBody(zan::RigidBody* body) {
    body_ = body;
}

void Geometry::collectLeaves(Shape* shape, const zan::AffineMatrix4x4& toGeometry,
                             std::vector<std::pair<Shape*, zan::AffineMatrix4x4>>& leaves) const {
    // The shape's own transform comes first, then those of its parents: a child moved by (1, 0, 0)
    // in a composite moved by (0, 2, 0) lands at (1, 2, 0) in the geometry.
    zan::AffineMatrix4x4 placed = shape->getLocalTransform() * toGeometry;
    if (shape->getType() == Shape::COMPOSITE) {
        for (const ShapeRef& child : static_cast<CompositeShape*>(shape)->getChildren())
            collectLeaves(child.get(), placed, leaves);
    } else {
        leaves.emplace_back(shape, placed);
    }
}

void Geometry::attach(zanSDK::Simulation* simulation, dxBody* body, const zan::AffineMatrix4x4& bodyFrameToOdeBody) {
    // This must precede the assignments, because detach() also clears the simulation and body.
    detach();
    simulation_ = simulation;
    odeBody_ = body;
    bodyFrameToOdeBody_ = bodyFrameToOdeBody;
    createOdeShapes();
}

void Geometry::createOdeShapes() {
    if (!simulation_ || !shape_) return;
    std::vector<std::pair<Shape*, zan::AffineMatrix4x4>> leaves;
    collectLeaves(shape_.get(), zan::AffineMatrix4x4(), leaves);
    dSpaceID space = getSimulation()->getSpace()->getOdeSpace();
    for (const auto& [leaf, inGeometry] : leaves) {
        dGeomID geom = leaf->createOdeGeom();
        // A leaf may have no ODE geometry, as with an invalid height field; it is skipped and the
        // others still collide.
        if (!geom) continue;
        dGeomSetData(geom, this);
        // The body is set before updatePlacement() runs, since ODE accepts offsets just for
        // geometries that have a body.
        if (odeBody_) dGeomSetBody(geom, odeBody_);
        dSpaceAdd(space, geom);
        // The leaf's ODE offset is applied before its placement, turning ODE's axes into the
        // shape's own.
        odeShapes_.push_back({geom, leaf->getOdeOffset() * inGeometry});
    }
    // New ODE geometries start with ODE's default bits and no placement, so both are applied after
    // every build.
    applyCollisionBits();
    updatePlacement(bodyFrameToOdeBody_);
}

void Geometry::detach() {
    for (const OdeShape& s : odeShapes_) dGeomDestroy(s.geom);
    odeShapes_.clear();
    simulation_ = nullptr;
    odeBody_ = nullptr;
}

void Geometry::applyCollisionBits() {
    // Both masks are cleared because ODE considers a pair when either side's category bits meet
    // the other's collide bits.
    bool collides = enableCollisions_ && !sensor_;
    for (const OdeShape& s : odeShapes_) {
        dGeomSetCategoryBits(s.geom, collides ? ~0ul : 0ul);
        dGeomSetCollideBits(s.geom, collides ? ~0ul : 0ul);
    }
}

zan::AffineMatrix4x4 Geometry::currentPlacement() const {
    // On a body the frame's local matrix is relative to that body; without one, the world matrix
    // is needed.
    return odeBody_ ? frame_->getLocalMatrix() : frame_->getMatrix();
}

bool Geometry::placementChanged() const {
    if (!simulation_) return false;
    // A body's geometry is compared where its frame keeps it, uncopied: each
    // body asks for each of its geometries at every step.
    return odeBody_ ? frame_->getLocalMatrix() != placed_ : frame_->getMatrix() != placed_;
}

void Geometry::updatePlacement(const zan::AffineMatrix4x4& bodyFrameToOdeBody) {
    bodyFrameToOdeBody_ = bodyFrameToOdeBody;
    // Remembering the placement used here is what lets placementChanged() tell whether the frame
    // has moved since.
    placed_ = currentPlacement();
    zan::AffineMatrix4x4 toTarget = odeBody_ ? placed_ * bodyFrameToOdeBody : placed_;
    for (const OdeShape& s : odeShapes_) {
        zan::AffineMatrix4x4 m = s.inGeometry * toTarget;
        dMatrix3 rotation;
        zan::Internal::toOde(m, rotation);
        zan::Vec3 t = m.getTranslate();
        if (odeBody_ && m == zan::AffineMatrix4x4()) {
            // A shape at the body's own frame takes the body's pose as it is,
            // where an offset would be composed anew at every step.
            dGeomClearOffset(s.geom);
        } else if (odeBody_) {
            dGeomSetOffsetPosition(s.geom, t[0], t[1], t[2]);
            dGeomSetOffsetRotation(s.geom, rotation);
        } else {
            dGeomSetPosition(s.geom, t[0], t[1], t[2]);
            dGeomSetRotation(s.geom, rotation);
        }
    }
}

void Geometry::shapeChanged() {
    if (simulation_) {
        // detach() would not do here: it forgets the simulation and body that createOdeShapes()
        // needs.
        for (const OdeShape& s : odeShapes_) dGeomDestroy(s.geom);
        odeShapes_.clear();
        createOdeShapes();
    }
    if (zan::RigidBody* body = getRigidBody()) body->massPropertiesChanged();
}

} // namespace zanCollide
