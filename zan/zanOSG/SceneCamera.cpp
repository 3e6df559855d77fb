#include "zanOSG/SceneCamera.h"

#include <algorithm>
#include <cmath>

namespace zanOSG {

namespace {

// From the scene's centre towards the eye: in front (-y), to the right (+x)
// and above (+z).
const osg::Vec3d VIEW_DIRECTION = [] {
    osg::Vec3d direction(1.0, -1.6, 0.9);
    direction.normalize();
    return direction;
}();

} // namespace

SceneCamera::SceneCamera() : SceneCamera(osg::BoundingSphere(osg::Vec3d(), 1.0)) {}

SceneCamera::SceneCamera(const osg::BoundingSphere& bound) : up_(0.0, 0.0, 1.0) {
    const bool usable = bound.valid() && bound.radius() > 0.0 && std::isfinite(bound.radius());
    const double radius = usable ? bound.radius() : 1.0;
    center_ = usable ? osg::Vec3d(bound.center()) : osg::Vec3d();
    const double halfAngle = osg::DegreesToRadians(FIELD_OF_VIEW_DEGREES) / 2.0;
    // A margin of a tenth around the sphere.
    const double distance = 1.1 * radius / std::sin(halfAngle);
    eye_ = center_ + VIEW_DIRECTION * distance;
    near_ = std::max(distance - 1.5 * radius, distance * 0.01);
    far_ = distance + 1.5 * radius;
}

osg::Matrixd SceneCamera::getViewMatrix() const {
    return osg::Matrixd::lookAt(eye_, center_, up_);
}

osg::Matrixd SceneCamera::getProjectionMatrix(double aspectRatio) const {
    return osg::Matrixd::perspective(FIELD_OF_VIEW_DEGREES, aspectRatio, near_, far_);
}

osg::Vec3d SceneCamera::project(const osg::Vec3d& world, int width, int height) const {
    const osg::Matrixd toClip = getViewMatrix() * getProjectionMatrix(double(width) / double(height));
    const osg::Vec3d ndc = world * toClip;  // divides by w
    return osg::Vec3d((ndc.x() + 1.0) * 0.5 * width, (1.0 - ndc.y()) * 0.5 * height, (ndc.z() + 1.0) * 0.5);
}

} // namespace zanOSG
