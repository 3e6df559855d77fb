#include "zanUtil/TrimeshDeformer.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zanUtil {

TrimeshDeformer::TrimeshDeformer(zanCollide::Trimesh* trimesh, zanCollide::Geometry* geometry)
    : zanSDK::StepEventListener(POST_STEP), trimesh_(trimesh), geometry_(geometry) {
    if (trimesh) deformed_ = trimesh->getVertices();
}

TrimeshDeformer::~TrimeshDeformer() = default;

zan::AffineMatrix4x4 TrimeshDeformer::meshToWorld() const {
    return trimesh_->getLocalTransform() * geometry_->getTransform();
}

bool TrimeshDeformer::activateDualFrameInterapolation(zan::Frame* first, zan::Frame* second, const zan::Vec3& axis) {
    if (!trimesh_ || !geometry_ || !first || !second || !(axis.length() > 0) || !axis.isFinite()) {
        SPDLOG_ERROR("A mesh deformer needs a mesh in a geometry, two frames and an axis; it is not activated");
        return false;
    }
    first_ = first;
    second_ = second;
    axis_ = axis;
    zan::Vec3 along = axis.normal();
    const zan::Vec3Vector& vertices = trimesh_->getVertices();
    zan::Vector<zan::Real> place;
    for (const zan::Vec3& v : vertices) place.push_back(v * along);
    auto [low, high] = std::minmax_element(place.begin(), place.end());
    zan::Real from = vertices.empty() ? 0 : *low;
    zan::Real span = vertices.empty() ? 0 : *high - *low;
    // The end nearer the second frame follows it.
    zan::AffineMatrix4x4 worldToMesh = meshToWorld().inverse();
    bool secondAtHigh = ((second->getTranslate() - first->getTranslate()) * worldToMesh.get3x3()) * along >= 0;
    weights_.clear();
    for (zan::Real p : place) {
        zan::Real t = span > 0 ? (p - from) / span : 1;
        weights_.push_back(secondAtHigh ? t : 1 - t);
    }
    secondInFirst_ = second->getMatrix() * first->getMatrix().inverse();
    active_ = true;
    update();
    return true;
}

void TrimeshDeformer::update() {
    if (!active_) return;
    zan::AffineMatrix4x4 firstWorld = first_->getMatrix();
    // The second frame's motion relative to the first since activation.
    zan::AffineMatrix4x4 motion = secondInFirst_.inverse() * (second_->getMatrix() * firstWorld.inverse());
    zan::AffineMatrix4x4 meshToFirst = meshToWorld() * firstWorld.inverse();
    zan::AffineMatrix4x4 firstToMesh = meshToFirst.inverse();
    const zan::Vec3Vector& vertices = trimesh_->getVertices();
    deformed_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        zan::Vec3 q = meshToFirst.transformPoint(vertices[i]);
        zan::Vec3 moved = motion.transformPoint(q);
        deformed_[i] = firstToMesh.transformPoint(q + (moved - q) * weights_[i]);
    }
}

void TrimeshDeformer::post(const zan::TimeStamp&) {
    update();
}

} // namespace zanUtil
