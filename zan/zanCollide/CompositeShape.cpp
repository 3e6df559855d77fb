/*
 * Combines child shapes into one by summing their volumes and their placed masses. Adding and
 * removing keep the child list and each child's parent pointer in agreement, then report the
 * change.
 */
#include "zanCollide/CompositeShape.h"

#include "internal/MassTools.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zanCollide {

CompositeShape::CompositeShape() : Shape(COMPOSITE) {}

CompositeShape::~CompositeShape() {
    // Children may be referenced elsewhere and outlive the composite, so their parent pointers
    // must not stay behind.
    for (const ShapeRef& child : children_) child->setParent(nullptr);
}

bool CompositeShape::add(Shape* child) {
    if (!child || child == this) return false;
    if (child->getParent() || child->getGeometry()) {
        SPDLOG_ERROR("Shape {} already belongs to a geometry and is not added again", child->getUuid().str());
        return false;
    }
    children_.push_back(child);
    child->setParent(this);
    changed();
    return true;
}

bool CompositeShape::add(Shape* child, const zan::AffineMatrix4x4& localTransform) {
    // A shape that will be refused goes straight to add(), before its transform is written, so a
    // failed call does not move it where it is held.
    if (!child || child->getParent() || child->getGeometry()) return add(child);
    child->setLocalTransform(localTransform);
    return add(child);
}

bool CompositeShape::remove(Shape* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    // The list may hold the last reference; this one keeps the child alive until its parent is
    // cleared.
    ShapeRef keep = *it;
    children_.erase(it);
    keep->setParent(nullptr);
    changed();
    return true;
}

zan::ref_ptr<Shape> CompositeShape::clone() const {
    zan::ref_ptr<CompositeShape> copy = new CompositeShape();
    copy->setLocalTransform(getLocalTransform());
    copy->setRenderData(getRenderData());
    // The temporary reference lasts until the end of the statement, by which time the copy holds
    // its own.
    for (const ShapeRef& child : children_) copy->add(child->clone().get());
    return copy;
}

zan::Real CompositeShape::getVolume() const {
    zan::Real volume = 0;
    for (const ShapeRef& child : children_) volume += child->getVolume();
    return volume;
}

bool CompositeShape::computeMass(dMass& mass, zan::Real density) const {
    dMassSetZero(&mass);
    for (const ShapeRef& child : children_) {
        dMass part;
        dMassSetZero(&part);
        // Children that report no mass, such as height fields, are left out without failing the
        // whole.
        if (child->computeMass(part, density))
            zan::Internal::addPlacedMass(mass, part, child->getLocalTransform());
    }
    return mass.mass > 0;
}

} // namespace zanCollide
