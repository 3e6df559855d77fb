#include "zan/Frame.h"

#include "zan/RigidBody.h"

#include <spdlog/spdlog.h>

#include <cstring>
#include <vector>

namespace zan {

Frame::Frame() = default;

Frame::Frame(const AffineMatrix4x4& local) {
    setLocalMatrix(local);
}

// A child holds its parent, so the last reference to the deepest frame of a
// chain would free the chain one nested destructor per level. The parents
// that this frame alone holds are let go here one after the other instead,
// each taken off its own parent first, so that any depth of nesting is safe.
Frame::~Frame() {
    unlinkFromParent();
    ref_ptr<Frame> above = std::move(parent_);
    while (above && above->getReferenceCount() == 1) {
        above->unlinkFromParent();
        ref_ptr<Frame> next = std::move(above->parent_);
        above = std::move(next);
    }
}

bool Frame::setParent(Frame* parent) {
    for (Frame* f = parent; f; f = f->getParent()) {
        if (f == this) {
            SPDLOG_ERROR("A frame cannot be its own ancestor; the parent is not changed");
            return false;
        }
    }
    if (parent == parent_.get()) return true;
    unlinkFromParent();
    parent_ = parent;
    linkToParent();
    localChanged();
    return true;
}

void Frame::linkToParent() {
    if (!parent_) return;
    nextSibling_ = parent_->firstChild_;
    if (nextSibling_) nextSibling_->previousSibling_ = this;
    parent_->firstChild_ = this;
}

void Frame::unlinkFromParent() {
    if (!parent_) return;
    if (previousSibling_)
        previousSibling_->nextSibling_ = nextSibling_;
    else
        parent_->firstChild_ = nextSibling_;
    if (nextSibling_) nextSibling_->previousSibling_ = previousSibling_;
    nextSibling_ = nullptr;
    previousSibling_ = nullptr;
}

// A change marks the world transforms of the frame and of every frame below
// it stale, and a read makes the stale ones again from the nearest fresh
// ancestor down. Marking stops at a frame already stale, since everything
// below a stale frame is stale too (a read freshens a frame only after its
// parent), so a frame is marked once for each time a read freshened it; and
// a read costs one product per stale frame, however deep the chain above
// it. A version number per frame would not do: telling whether an ancestor
// changed would walk the whole chain again at every read. The walk goes
// through the sibling links and the parents, without recursion or a stack,
// so that any depth of nesting is safe.
void Frame::localChanged() {
    Frame* f = this;
    for (;;) {
        Frame* below = f->worldStale_ ? nullptr : f->firstChild_;
        f->worldStale_ = true;
        if (below) {
            f = below;
            continue;
        }
        while (f != this && !f->nextSibling_) f = f->parent_.get();
        if (f == this) return;
        f = f->nextSibling_;
    }
}

const AffineMatrix4x4& Frame::worldMatrix() const {
    if (!worldStale_) return world_;
    if (!parent_ || !parent_->worldStale_) {
        freshen();
        return world_;
    }
    // The stale frames from here up, freshened from the top one down.
    std::vector<const Frame*> stale;
    for (const Frame* f = this; f && f->worldStale_; f = f->parent_.get()) stale.push_back(f);
    for (auto f = stale.rbegin(); f != stale.rend(); ++f) (*f)->freshen();
    return world_;
}

// The sums of the product freshen makes, whichever way it makes it: a
// transform of an affine fourth column ends row 3's sums with 1 * b(3, c),
// b(3, c) itself.
Vec3 Frame::worldRow(std::size_t r) const {
    if (!worldStale_ || !parent_ || parent_->worldStale_) {
        const AffineMatrix4x4& m = worldMatrix();
        return {m(r, 0), m(r, 1), m(r, 2)};
    }
    const AffineMatrix4x4& a = local_;
    const AffineMatrix4x4& b = parent_->world_;
    Real v[3];
    for (std::size_t c = 0; c < 3; ++c)
        v[c] = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    return {v[0], v[1], v[2]};
}

namespace {

// Whether the matrix's fourth column is bit for bit that of an affine
// transform, (+0, +0, +0, 1).
bool affineColumn(const AffineMatrix4x4& m) {
    const Real column[4] = {m(0, 3), m(1, 3), m(2, 3), m(3, 3)};
    static constexpr Real affine[4] = {0, 0, 0, 1};
    return std::memcmp(column, affine, sizeof column) == 0;
}

// a * b bit for bit as the full product makes it, for two transforms of
// affine fourth columns: that column of the product is then (+0, +0, +0, 1)
// (each of its first three sums ends by adding +0), and the translation's
// last term is 1 * b(3, c), b(3, c) itself. The rotation's sums keep their
// fourth term, a +0 or -0 that decides the sign of a zero sum.
void multiplyAffine(const AffineMatrix4x4& a, const AffineMatrix4x4& b, AffineMatrix4x4& p) {
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            p(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        p(r, 3) = 0;
    }
    for (std::size_t c = 0; c < 3; ++c) p(3, c) = a(3, 0) * b(0, c) + a(3, 1) * b(1, c) + a(3, 2) * b(2, c) + b(3, c);
    p(3, 3) = 1;
}

} // namespace

// The product of the local transform and the parent's world transform, in
// this order, as a walk of the whole chain makes it, so that the bits stay
// those of every earlier run. The parent's world transform is fresh.
void Frame::freshen() const {
    if (!parent_)
        world_ = local_;
    else if (affineColumn(local_) && affineColumn(parent_->world_))
        multiplyAffine(local_, parent_->world_, world_);
    else
        world_ = local_ * parent_->world_;
    worldStale_ = false;
}

namespace {

// A quaternion that stands for a rotation: finite and not of length 0.
bool isRotation(const Quat& q) {
    return q.isFinite() && q.length2() > 0;
}

} // namespace

bool Frame::setLocalMatrix(const AffineMatrix4x4& local) {
    const bool finite = local.isFinite();
    const Quat rotation = finite ? local.getRotate() : Quat();
    if (!finite || !isRotation(rotation)) {
        SPDLOG_ERROR("A transform that is not finite is refused; the frame stays where it is");
        return false;
    }
    local_ = local;
    translation_ = local.getTranslate();
    rotation_ = rotation;
    rotationStale_ = false;
    localChanged();
    return true;
}

bool Frame::setRigidMatrix(const AffineMatrix4x4& world) {
    if (parent_) return setMatrix(world);
    if (!world.isFinite()) {
        SPDLOG_ERROR("A transform that is not finite is refused; the frame stays where it is");
        return false;
    }
    local_ = world;
    translation_ = world.getTranslate();
    rotationStale_ = true;
    localChanged();
    return true;
}

void Frame::freshenRotation() const {
    rotation_ = local_.getRotate();
    rotationStale_ = false;
}

bool Frame::setLocalTranslate(const Vec3& translation) {
    if (!translation.isFinite()) {
        SPDLOG_ERROR("Translation ({}, {}, {}) is not finite and is refused; the frame stays where it is",
                     translation[0], translation[1], translation[2]);
        return false;
    }
    translation_ = translation;
    local_.setTranslate(translation);
    localChanged();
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
    rotationStale_ = false;
    local_.setRotate(rotation);
    localChanged();
    return true;
}

AffineMatrix4x4 Frame::getMatrix() const {
    return worldMatrix();
}

bool Frame::setMatrix(const AffineMatrix4x4& world) {
    return setLocalMatrix(parent_ ? world * parent_->worldMatrix().inverse() : world);
}

Vec3 Frame::getTranslate() const {
    return worldMatrix().getTranslate();
}

bool Frame::setTranslate(const Vec3& translation) {
    AffineMatrix4x4 placed = worldMatrix();
    placed.setTranslate(translation);
    return setMatrix(placed);
}

Quat Frame::getRotate() const {
    return parent_ ? worldMatrix().getRotate() : getLocalRotate();
}

bool Frame::setRotate(const Quat& rotation) {
    if (!parent_ || !isRotation(rotation)) return setLocalRotate(rotation);
    return setMatrix(AffineMatrix4x4(rotation, getTranslate()));
}

Vec3 Frame::transformPointToWorld(const Vec3& p) const {
    return worldMatrix().transformPoint(p);
}

Vec3 Frame::transformVectorToWorld(const Vec3& v) const {
    return worldMatrix().transformVector(v);
}

Vec3 Frame::transformPointToLocal(const Vec3& p) const {
    return worldMatrix().inverse().transformPoint(p);
}

Vec3 Frame::transformVectorToLocal(const Vec3& v) const {
    return worldMatrix().inverse().transformVector(v);
}

RigidBody* Frame::getRigidBody() const {
    return body_.get();
}

void Frame::setRigidBody(RigidBody* body) {
    body_ = body;
}

} // namespace zan
