#pragma once
// A collision shape, placed in its geometry (or composite shape) by its local
// transform. Each kind becomes one ODE geometry per simulation it takes part
// in. Type codes: 0 composite, 1 box, 3 cylinder, 4 capsule, 6 sphere,
// 7 triangle mesh (convex shapes too, being meshes).

#include "zan/AffineMatrix4x4.h"
#include "zan/OdeFwd.h"
#include "zan/Referenced.h"
#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanCollide/RenderData.h"

struct dMass;

namespace zanCollide {

class Geometry;
class CompositeShape;

class Shape : public zan::Referenced {
public:
    enum Type { COMPOSITE = 0, BOX = 1, CYLINDER = 3, CAPSULE = 4, SPHERE = 6, TRIMESH = 7 };
    // How far the ODE geometries of boxes, spheres, capsules and cylinders
    // reach beyond the shape, in metres. Faces placed exactly on one another
    // are a rounding error apart either way; with the skin they touch, so a
    // stack of boxes stands on itself from the first step instead of falling
    // onto itself box by box. What rests on a face rests higher by the two
    // skins, so they are kept far below what a contact's stiffness lets a
    // body sink (a 10 kg ball sinks 2e-7 m into a hard floor) while far above
    // the rounding of a place (1e-13 m a kilometre from the origin).
    static constexpr zan::Real COLLISION_SKIN = 1e-11;

    int getType() const { return type_; }
    virtual const char* getTypeName() const = 0;
    // A new shape of the same kind, size and local transform, with a fresh
    // UUID, in no geometry.
    virtual zan::ref_ptr<Shape> clone() const = 0;
    virtual zan::Real getVolume() const = 0;

    void setLocalTransform(const zan::AffineMatrix4x4& transform);
    const zan::AffineMatrix4x4& getLocalTransform() const { return localTransform_; }

    void setRenderData(RenderData* data) { renderData_ = data; }
    RenderData* getRenderData() const { return renderData_.get(); }

    // The geometry that holds the shape, directly or through a composite.
    Geometry* getGeometry() const;
    CompositeShape* getParent() const { return parent_; }

    // Engine use: a new ODE geometry in the shape's own coordinates, and the
    // shape's mass at the given density in the same coordinates. A shape
    // whose ODE geometry is not centred on the shape's origin gives that
    // placement in getOdeOffset().
    virtual dxGeom* createOdeGeom() const = 0;
    virtual zan::AffineMatrix4x4 getOdeOffset() const { return zan::AffineMatrix4x4(); }
    virtual bool computeMass(dMass& mass, zan::Real density) const = 0;

protected:
    explicit Shape(int type);
    Shape(const Shape& other);
    ~Shape() override;

    // Tells the holding geometry that the size changed.
    void changed();

private:
    friend class Geometry;
    friend class CompositeShape;
    void setGeometry(Geometry* geometry);
    void setParent(CompositeShape* parent) { parent_ = parent; }

    int type_;
    zan::AffineMatrix4x4 localTransform_;
    RenderDataRef renderData_;
    zan::observer_ptr<Geometry> geometry_;
    CompositeShape* parent_ = nullptr;
};

using ShapeRef = zan::ref_ptr<Shape>;
using ShapeRefVector = zan::Vector<ShapeRef>;

} // namespace zanCollide
