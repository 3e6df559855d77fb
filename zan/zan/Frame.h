#pragma once
// A coordinate frame: a local transform relative to an optional parent frame.
// The world transform follows the parent: it is kept from one read to the
// next and made again after the frame's or any ancestor's local transform or
// parent changed. Rigid bodies, geometries, assemblies, constraint
// attachments and observer frames each place themselves with one.

#include "zan/AffineMatrix4x4.h"
#include "zan/Quat.h"
#include "zan/Referenced.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zan {

class RigidBody;

class Frame : public Referenced {
public:
    Frame();
    explicit Frame(const AffineMatrix4x4& local);
    // A frame knows the frames it is the parent of: a copy would not.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Keeps the local transform, so the world transform moves with the new
    // parent. A parent that would close a loop is refused and logged.
    bool setParent(Frame* parent);
    Frame* getParent() const { return parent_.get(); }

    // Each setter refuses, with an error log, a transform or translation
    // that is not finite and a rotation that is not finite or of length 0
    // (false); the frame then stays where it is.
    bool setLocalMatrix(const AffineMatrix4x4& local);
    const AffineMatrix4x4& getLocalMatrix() const { return local_; }
    bool setLocalTranslate(const Vec3& translation);
    const Vec3& getLocalTranslate() const { return translation_; }
    bool setLocalRotate(const Quat& rotation);
    const Quat& getLocalRotate() const {
        if (rotationStale_) freshenRotation();
        return rotation_;
    }

    // World transform and its parts.
    AffineMatrix4x4 getMatrix() const;
    bool setMatrix(const AffineMatrix4x4& world);
    Vec3 getTranslate() const;
    bool setTranslate(const Vec3& translation);
    Quat getRotate() const;
    bool setRotate(const Quat& rotation);

    // Every change of a local transform or a parent is seen by the frame
    // itself; kept for callers that announce one.
    void postTransformUpdate() {}

    Vec3 transformPointToWorld(const Vec3& p) const;
    Vec3 transformVectorToWorld(const Vec3& v) const;
    Vec3 transformPointToLocal(const Vec3& p) const;
    Vec3 transformVectorToLocal(const Vec3& v) const;

    // The rigid body whose model frame this is, else null.
    RigidBody* getRigidBody() const;

protected:
    ~Frame() override;

private:
    friend class RigidBody;
    // Joint angles read rows of the attachments' world transforms.
    friend class Angle;
    void setRigidBody(RigidBody* body);
    // setMatrix for a world transform whose rotation is one (a body's pose
    // read back from ODE each step): checked for finiteness alone, its
    // quaternion made when first read.
    bool setRigidMatrix(const AffineMatrix4x4& world);

    const AffineMatrix4x4& worldMatrix() const;
    // Row r (0 to 3) of the world transform, its first three columns, bit
    // for bit; where this frame alone is stale, made from its parent's
    // without making the whole transform, which stays stale.
    Vec3 worldRow(std::size_t r) const;
    void freshen() const;
    void freshenRotation() const;
    void localChanged();
    void linkToParent();
    void unlinkFromParent();

    AffineMatrix4x4 local_;
    Vec3 translation_;
    // The local transform's rotation, made from it again where
    // `rotationStale_`.
    mutable Quat rotation_;
    mutable bool rotationStale_ = false;
    ref_ptr<Frame> parent_;
    observer_ptr<RigidBody> body_;

    // The frames this one is the parent of, as a list through their sibling
    // links. The links do not hold: a child holds its parent, so a parent
    // outlives its children, and a child leaves the list when it is given
    // another parent or destroyed.
    Frame* firstChild_ = nullptr;
    Frame* nextSibling_ = nullptr;
    Frame* previousSibling_ = nullptr;

    // The world transform of the last read, and whether a change since
    // then makes it stale. Each frame keeps its own: nothing is shared
    // between frames, so simulations stepped on different threads stay
    // apart (reading a frame while its simulation steps stays unsupported).
    mutable AffineMatrix4x4 world_;
    mutable bool worldStale_ = true;
};

} // namespace zan
