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

void Frame::setLocalMatrix(const AffineMatrix4x4& local) {
    local_ = local;
    translation_ = local.getTranslate();
    rotation_ = local.getRotate();
}

void Frame::setLocalTranslate(const Vec3& translation) {
    translation_ = translation;
    local_.setTranslate(translation);
}

void Frame::setLocalRotate(const Quat& rotation) {
    rotation_ = rotation;
    local_.setRotate(rotation);
}

AffineMatrix4x4 Frame::getMatrix() const {
    if (!parent_) return local_;
    return local_ * parent_->getMatrix();
}

void Frame::setMatrix(const AffineMatrix4x4& world) {
    setLocalMatrix(parent_ ? world * parent_->getMatrix().inverse() : world);
}

Vec3 Frame::getTranslate() const {
    return getMatrix().getTranslate();
}

void Frame::setTranslate(const Vec3& translation) {
    AffineMatrix4x4 world = getMatrix();
    world.setTranslate(translation);
    setMatrix(world);
}

Quat Frame::getRotate() const {
    return parent_ ? getMatrix().getRotate() : rotation_;
}

void Frame::setRotate(const Quat& rotation) {
    if (!parent_) {
        setLocalRotate(rotation);
        return;
    }
    setMatrix(AffineMatrix4x4(rotation, getTranslate()));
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
