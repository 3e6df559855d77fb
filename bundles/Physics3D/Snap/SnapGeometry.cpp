// The snapping solver's geometric kernels.

#include "bundles/Physics3D/Snap/SnapGeometry.h"

#include <cmath>
#include <limits>

namespace Korvo::Physics3D::Snap {

namespace {

const double kPi = std::acos(-1.0);
const double kTwoPi = 2.0 * kPi;
// Radii and centre distances below this are zero in the circle intersection.
const double kZeroLength = std::ldexp(1.0, -26);

}  // namespace

// fmod is exact, so the one correction step below lands in [-pi, pi] for
// every finite angle, where subtracting 2 pi in a loop would never end for
// huge values and would gather rounding for large ones.
double transform_to_unit_circle(double angle) {
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (angle >= -kPi && angle <= kPi) {
        return angle;
    }
    double wrapped = std::fmod(angle, kTwoPi);
    if (wrapped > kPi) {
        wrapped -= kTwoPi;
    } else if (wrapped < -kPi) {
        wrapped += kTwoPi;
    }
    return wrapped;
}

bool insideLinearRange(double start, double end, double value) {
    return start - kRangeSlack <= value && value <= end + kRangeSlack;
}

bool insideRotationalRange(double start, double end, double angle) {
    double middle = (start + end) * 0.5;
    double halfWidth = end - middle;
    // The angular distance from the middle, folded into [0, pi].
    double distance = std::abs(transform_to_unit_circle(std::abs(angle - transform_to_unit_circle(middle))));
    return distance <= halfWidth + kRangeSlack;
}

namespace {

// The arc from start to end holds 0, without slack.
bool arcHoldsZero(double start, double end) {
    double middle = (start + end) * 0.5;
    return std::abs(transform_to_unit_circle(middle)) <= end - middle;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

double rotationalRangeOffset(double start, double end) {
    if ((start <= 0.0 && 0.0 <= end) || arcHoldsZero(start, end)) {
        return 0.0;
    }
    double wrappedStart = transform_to_unit_circle(start);
    double wrappedEnd = transform_to_unit_circle(end);
    double a = std::abs(wrappedStart);
    double b = std::abs(wrappedEnd);
    // On a tie the positive end wins.
    bool endNearer = b < a || (b == a && wrappedEnd > wrappedStart);
    return finiteOrZero(endNearer ? wrappedEnd : wrappedStart);
}

double linearRangeOffset(double start, double end) {
    if (start <= 0.0 && 0.0 <= end) {
        return 0.0;
    }
    return finiteOrZero(start < 0.0 ? end : start);
}

bool sameLine(const Vec3Ptr& a, const Vec3Ptr& b) {
    return !(a->normal()->dot(b->normal()) < kSameLineCosine);
}

bool sameLineAndOrigin(const Vec3Ptr& a1, const Vec3Ptr& o1, const Vec3Ptr& a2, const Vec3Ptr& o2) {
    if (!sameLine(a1, a2)) {
        return false;
    }
    auto v = o2 - o1;
    if (v->length() < kOriginTolerance) {
        return true;
    }
    return v->normal()->dot(a1->normal()) >= kSameLineCosine;
}

Vec3Ptr projectOntoPlane(const Vec3Ptr& v, const Vec3Ptr& unitAxis) { return v - unitAxis * unitAxis->dot(v); }

CircleIntersection intersectCircles(double r1, double r2, const Vec3Ptr& d, const Vec3Ptr& n,
                                    std::pair<Vec3Ptr, Vec3Ptr>& solutions) {
    if (r1 < kZeroLength || r2 < kZeroLength) {
        return CircleIntersection::ZeroRadius;
    }
    double dist = d->length();
    if (dist < kZeroLength) {
        return CircleIntersection::SameCentres;
    }
    auto unitD = d->normal();
    if (std::max(r1, r2) > std::min(r1, r2) + dist) {
        return CircleIntersection::TooClose;
    }
    if (dist > r1 + r2) {
        return CircleIntersection::TooFar;
    }
    double a = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
    double h2 = r1 * r1 - a * a;
    // Written so that NaN fails here too.
    if (!(h2 > 0.0)) {
        return CircleIntersection::NoRealRoot;
    }
    double h = std::sqrt(h2);
    auto m = unitD->cross(n)->normal();
    solutions.first = (unitD * a + m * h)->normal();
    solutions.second = (unitD * a - m * h)->normal();
    return CircleIntersection::Solved;
}

bool slideOntoCircle(const Vec3Ptr& radius, const Vec3Ptr& unitDirection, double target, double& t1, double& t2) {
    double r = radius->length();
    double k = radius->dot(unitDirection);
    double discriminant = k * k - (r * r - target * target);
    if (!(discriminant >= 0.0)) {
        return false;
    }
    double s = std::sqrt(discriminant);
    t1 = s - k;
    t2 = -k - s;
    return true;
}

TransformPtr rotationAboutLine(const Vec3Ptr& origin, const Vec3Ptr& axis, double angle) {
    auto q = Korvo::Math::Quat::angleAxis(angle, axis);
    return Korvo::Math::AffineTransform::from(origin - q->rotate(origin), q);
}

}  // namespace Korvo::Physics3D::Snap
