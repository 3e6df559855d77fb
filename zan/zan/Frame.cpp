#include "zan/Frame.h"

#include "zan/RigidBody.h"

#include <spdlog/spdlog.h>

namespace zan {

Frame::Frame() = default;

Frame::Frame(const AffineMatrix4x4& local) {
    setLocalMatrix(local);
}

Frame::~Frame() = default;

bool Frame::setParent(Frame* parent) {
    for (Frame* f = parent; f; f = f->getParent()) {
        if (f == this) {
            SPDLOG_ERROR("A frame cannot be its own ancestor; the parent is not changed");
            return false;
        }
    }
    parent_ = parent;
    return true;
}

namespace {

// A quaternion that stands for a rotation: finite and not of length 0.
bool isRotation(const Quat& q) {
    return q.isFinite() && q.length2() > 0;
}

} // namespace

bool Frame::setLocalMatrix(const AffineMatrix4x4& local) {
    if (!local.isFinite() || !isRotation(local.getRotate())) {
        SPDLOG_ERROR("A transform that is not finite is refused; the frame stays where it is");
        return false;
    }
    local_ = local;
    translation_ = local.getTranslate();
    rotation_ = local.getRotate();
    return true;
}

bool Frame::setLocalTranslate(const Vec3& translation) {
    if (!translation.isFinite()) {
        SPDLOG_ERROR("Translation ({}, {}, {}) is not finite and is refused; the frame stays where it is",
                     translation[0], translation[1], translation[2]);
        return false;
    }
    translation_ = translation;
    local_.setTranslate(translation);
    return true;
}

bool Frame::setLocalRotate(const Quat& rotation) {
    if (!isRotation(rotation)) {
        SPDLOG_ERROR("Rotation ({}, {}, {}, {}) is not a finite quaternion of length above 0 and is refused; the "
                     "frame keeps its rotation",
                     rotation[0], rotation[1], rotation[2], rotation[3]);
        return false;
    }
    rotation_ = rotation;
    local_.setRotate(rotation);
    return true;
}

AffineMatrix4x4 Frame::getMatrix() const {
    if (!parent_) return local_;
    return local_ * parent_->getMatrix();
}

bool Frame::setMatrix(const AffineMatrix4x4& world) {
    return setLocalMatrix(parent_ ? world * parent_->getMatrix().inverse() : world);
}

Vec3 Frame::getTranslate() const {
    return getMatrix().getTranslate();
}

bool Frame::setTranslate(const Vec3& translation) {
    AffineMatrix4x4 world = getMatrix();
    world.setTranslate(translation);
    return setMatrix(world);
}

Quat Frame::getRotate() const {
    return parent_ ? getMatrix().getRotate() : rotation_;
}

bool Frame::setRotate(const Quat& rotation) {
    if (!parent_ || !isRotation(rotation)) return setLocalRotate(rotation);
    return setMatrix(AffineMatrix4x4(rotation, getTranslate()));
}

Vec3 Frame::transformPointToWorld(const Vec3& p) const {
    return getMatrix().transformPoint(p);
}

Vec3 Frame::transformVectorToWorld(const Vec3& v) const {
    return getMatrix().transformVector(v);
}

Vec3 Frame::transformPointToLocal(const Vec3& p) const {
    return getMatrix().inverse().transformPoint(p);
}

Vec3 Frame::transformVectorToLocal(const Vec3& v) const {
    return getMatrix().inverse().transformVector(v);
}

RigidBody* Frame::getRigidBody() const {
    return body_.get();
}

void Frame::setRigidBody(RigidBody* body) {
    body_ = body;
}

} // namespace zan
