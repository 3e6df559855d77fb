#pragma once
// Bends a triangle mesh between two frames. Once activated, a vertex keeps
// its place relative to the first frame at the mesh's end nearest that
// frame and follows the second frame's motion relative to the first at the
// other end, blended linearly by the vertex's place along the given axis
// (in the mesh's coordinates). The deformed vertices are updated after every
// step (a post-step listener) and on activation; the mesh's collision shape
// keeps its own vertices.

#include "zan/Frame.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/StepEventListener.h"

namespace zanUtil {

class TrimeshDeformer : public zanSDK::StepEventListener {
public:
    TrimeshDeformer(zanCollide::Trimesh* trimesh, zanCollide::Geometry* geometry);

    void setEnableUpdateCollisionGeometry(bool enable) { updateCollisionGeometry_ = enable; }
    bool getEnableUpdateCollisionGeometry() const { return updateCollisionGeometry_; }

    // False, logged, for a null frame, a zero axis, or a mesh without a
    // geometry.
    bool activateDualFrameInterapolation(zan::Frame* first, zan::Frame* second, const zan::Vec3& axis);
    bool isActive() const { return active_; }
    zan::Frame* getFirstFrame() const { return first_.get(); }
    zan::Frame* getSecondFrame() const { return second_.get(); }
    const zan::Vec3& getAxis() const { return axis_; }

    zanCollide::Trimesh* getTrimesh() const { return trimesh_.get(); }
    zanCollide::Geometry* getGeometry() const { return geometry_.get(); }
    // The mesh's vertices as the deformation leaves them, in the mesh's
    // coordinates; the undeformed ones until activated.
    const zan::Vec3Vector& getDeformedVertices() const { return deformed_; }
    void update();

    void post(const zan::TimeStamp& time) override;

protected:
    ~TrimeshDeformer() override;

private:
    // From the mesh's coordinates to the world.
    zan::AffineMatrix4x4 meshToWorld() const;

    zan::ref_ptr<zanCollide::Trimesh> trimesh_;
    zan::ref_ptr<zanCollide::Geometry> geometry_;
    bool updateCollisionGeometry_ = true;
    bool active_ = false;
    zan::ref_ptr<zan::Frame> first_;
    zan::ref_ptr<zan::Frame> second_;
    zan::Vec3 axis_;
    // Each vertex's share of the second frame's motion, and the second
    // frame relative to the first at activation.
    zan::Vector<zan::Real> weights_;
    zan::AffineMatrix4x4 secondInFirst_;
    zan::Vec3Vector deformed_;
};

using TrimeshDeformerRef = zan::ref_ptr<TrimeshDeformer>;

} // namespace zanUtil
