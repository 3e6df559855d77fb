// The mapper's construction, accessors and model-to-engine value
// conversions.

#include "korvo.zan/mapping/KorvoToZanMapper.h"

#include <limits>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/ZanCache.h"

namespace KorvoZan {

// Passing a null error_reporter explicitly bypasses the header's default argument, so a fresh one
// is made here and the member is never null after construction. The names inside the initializers
// refer to the parameters, not the members.
KorvoToZanMapper::KorvoToZanMapper(zanSDK::Simulation* simulation, const std::string& source_id,
                                   std::shared_ptr<ZanCache> zan_cache, const std::string& debug_tnc_path,
                                   std::shared_ptr<Korvo::ErrorReporter> error_reporter)
    : simulation(simulation),
      source_id(source_id),
      error_reporter(error_reporter ? std::move(error_reporter) : std::make_shared<Korvo::ErrorReporter>()),
      zan_cache(std::move(zan_cache)),
      debug_tnc_path(debug_tnc_path) {}

KorvoToZanMapper::~KorvoToZanMapper() = default;

zan::RigidBodyRef KorvoToZanMapper::lookupZanRigidBody(
    const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& rigid_body) const {
    return object_to_rigid_body.find(rigid_body);
}

zan::Vec3 KorvoToZanMapper::mapVec3(const std::shared_ptr<Korvo::Math::Vec3>& v, double scale) {
    if (!v) {
        return zan::Vec3();
    }
    return zan::Vec3(v->x() * scale, v->y() * scale, v->z() * scale);
}

// The scalar part w goes last. Nothing is normalized here.
zan::Quat KorvoToZanMapper::mapQuat(const std::shared_ptr<Korvo::Math::Quat>& q) {
    if (!q) {
        return zan::Quat();
    }
    return zan::Quat(q->x(), q->y(), q->z(), q->w());
}

zan::Matrix3x3 KorvoToZanMapper::mapMatrix3x3(const std::shared_ptr<Korvo::Math::Matrix3x3>& m) {
    if (!m) {
        return zan::Matrix3x3();
    }
    return zan::Matrix3x3(m->e00(), m->e01(), m->e02(), m->e10(), m->e11(), m->e12(), m->e20(), m->e21(),
                          m->e22());
}

zan::Name KorvoToZanMapper::mapName(const std::string& s) { return zan::Name(s); }

// Positions are passed at scale 1.0, so lengths keep their model units. An unset rotation or
// position falls back through mapQuat and mapVec3.
zan::AffineMatrix4x4 KorvoToZanMapper::mapTransform(const Korvo::Math::AffineTransform& t) {
    zan::AffineMatrix4x4 matrix;
    matrix.setRotate(mapQuat(t.rotation()));
    matrix.setTranslate(mapVec3(t.position(), 1.0));
    return matrix;
}

void KorvoToZanMapper::mapLocalTransform(zan::Frame& frame, const Korvo::Math::AffineTransform& t) {
    frame.setLocalRotate(mapQuat(t.rotation()));
    frame.setLocalTranslate(mapVec3(t.position(), 1.0));
}

zan::Line KorvoToZanMapper::mapLine(const std::shared_ptr<Korvo::Math::Line>& l) {
    if (!l) {
        return zan::Line();
    }
    return zan::Line(mapVec3(l->start(), 1.0), mapVec3(l->end(), 1.0));
}

// Only the diagonal is examined: a tensor whose sole non-zero entry is e01 counts as not set.
bool KorvoToZanMapper::inertiaTensorIsSet(const std::shared_ptr<Korvo::Math::Matrix3x3>& t) {
    // A NaN compares unequal to 0, so it counts as set.
    return t && (t->e00() != 0.0 || t->e11() != 0.0 || t->e22() != 0.0);
}

// The largest double and infinity both become zan::Infinity, and their negatives -zan::Infinity,
// while 1000 stays 1000. NaN fails both comparisons and is returned as it is.
double KorvoToZanMapper::mapLimit(double limit) {
    constexpr double largest = std::numeric_limits<double>::max();
    if (limit >= largest) {
        return zan::Infinity;
    }
    return limit <= -largest ? -zan::Infinity : limit;
}

}  // namespace KorvoZan
