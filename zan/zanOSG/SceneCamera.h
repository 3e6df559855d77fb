#pragma once
// The view a scene is first shown from: from above and in front of the
// scene's bounding sphere (z up), far enough for the whole sphere to fit a
// vertical field of view of 30 degrees. Windows start from it and
// screenshots are taken from it, so a point projects to the same pixel in
// every screenshot of one scene.

#include <osg/BoundingSphere>
#include <osg/Matrixd>
#include <osg/Vec3d>

namespace zanOSG {

class SceneCamera {
public:
    static constexpr double FIELD_OF_VIEW_DEGREES = 30.0;

    // Looking at the unit sphere about the origin.
    SceneCamera();
    explicit SceneCamera(const osg::BoundingSphere& bound);

    const osg::Vec3d& getEye() const { return eye_; }
    const osg::Vec3d& getCenter() const { return center_; }
    const osg::Vec3d& getUp() const { return up_; }
    osg::Matrixd getViewMatrix() const;
    osg::Matrixd getProjectionMatrix(double aspectRatio) const;

    // Where a world point lands in an image of the given size: x to the
    // right and y down from the top-left corner, in pixels, and z the depth
    // in [0, 1] (outside it when the point is not between the clip planes).
    osg::Vec3d project(const osg::Vec3d& world, int width, int height) const;

private:
    osg::Vec3d eye_;
    osg::Vec3d center_;
    osg::Vec3d up_;
    double near_;
    double far_;
};

} // namespace zanOSG
