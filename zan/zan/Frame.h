#pragma once
// A coordinate frame: a local transform relative to an optional parent frame.
// The world transform follows the parent at every read. Rigid bodies,
// geometries, assemblies, constraint attachments and observer frames each
// place themselves with one.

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
    const Quat& getLocalRotate() const { return rotation_; }

    // World transform and its parts.
    AffineMatrix4x4 getMatrix() const;
    bool setMatrix(const AffineMatrix4x4& world);
    Vec3 getTranslate() const;
    bool setTranslate(const Vec3& translation);
    Quat getRotate() const;
    bool setRotate(const Quat& rotation);

    // World transforms are computed when read; kept for callers that
    // announce a change of the local transform.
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
    void setRigidBody(RigidBody* body);

    AffineMatrix4x4 local_;
    Vec3 translation_;
    Quat rotation_;
    ref_ptr<Frame> parent_;
    observer_ptr<RigidBody> body_;
};

} // namespace zan
