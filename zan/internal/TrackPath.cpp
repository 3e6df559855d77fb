/*
 * Builds the closed convex loop around a set of circles and finds places on it by distance. The
 * constructor projects the circles onto the plane through the first centre and normal to the axle,
 * samples them, and keeps the hull's points with the running length at each. pointAt() and
 * linkFrame() only read that table.
 */
#include "internal/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace zan::Internal {
namespace {

// Points per circle; the hull follows a wheel to within 0.1 % of its radius.
constexpr int CIRCLE_POINTS = 72;

struct PlanePoint {
    Real s;
    Real t;
    bool operator<(const PlanePoint& o) const { return s < o.s || (s == o.s && t < o.t); }
};

// Positive when the way from o over a to b turns left. The hull drops points at zero as well,
// which removes duplicates and points on a straight run.
Real cross(const PlanePoint& o, const PlanePoint& a, const PlanePoint& b) {
    return (a.s - o.s) * (b.t - o.t) - (a.t - o.t) * (b.s - o.s);
}

// Andrew's monotone chain: the hull counter-clockwise from the lowest point.
std::vector<PlanePoint> hull(std::vector<PlanePoint> points) {
    std::sort(points.begin(), points.end());
    if (points.size() < 3) return points;
    std::vector<PlanePoint> h(2 * points.size());
    std::size_t k = 0;
    for (const PlanePoint& p : points) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) --k;
        h[k++] = p;
    }
    // The way back starts one point before the last, which already ends the first chain; `lower`
    // keeps the popping from eating into that chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(h[k - 2], h[k - 1], points[i]) <= 0) --k;
        h[k++] = points[i];
    }
    // The way back ends on the starting point again, so the last entry is dropped.
    h.resize(k - 1);
    return h;
}

} // namespace

TrackPath::TrackPath(const std::vector<Circle>& circles, const Vec3& axle) : axle_(axle.normal()) {
    if (circles.empty()) return;
    origin_ = circles.front().centre;
    // The world axis least along the axle gives the plane's first direction.
    Vec3 pick = Vec3::X_AXIS();
    for (const Vec3& w : {Vec3::Y_AXIS(), Vec3::Z_AXIS()})
        if (std::fabs(w * axle_) < std::fabs(pick * axle_)) pick = w;
    u_ = (pick - axle_ * (pick * axle_)).normal();
    // With v_ made this way, distance along the loop grows counter-clockwise about the axle.
    v_ = axle_ ^ u_;
    std::vector<PlanePoint> samples;
    for (const Circle& c : circles) {
        Vec3 d = c.centre - origin_;
        for (int k = 0; k < CIRCLE_POINTS; ++k) {
            Real a = 2 * M_PI * k / CIRCLE_POINTS;
            samples.push_back({d * u_ + c.radius * std::cos(a), d * v_ + c.radius * std::sin(a)});
        }
    }
    for (const PlanePoint& p : hull(samples)) points_.push_back(origin_ + u_ * p.s + v_ * p.t);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        lengths_.push_back(length_);
        length_ += (points_[(i + 1) % points_.size()] - points_[i]).length();
    }
}

Vec3 TrackPath::pointAt(Real distance) const {
    if (points_.empty()) return origin_;
    // Circles of no radius on one centre give a loop without length, for which fmod would return
    // NaN.
    if (!(length_ > 0)) return points_.front();
    distance = std::fmod(distance, length_);
    // Distances run round the loop both ways: on a length of 10, -3 becomes 7.
    if (distance < 0) distance += length_;
    // The last point whose running length is not beyond the distance starts the segment; the first
    // entry is 0, so there is one.
    std::size_t i = std::upper_bound(lengths_.begin(), lengths_.end(), distance) - lengths_.begin() - 1;
    const Vec3& a = points_[i];
    const Vec3& b = points_[(i + 1) % points_.size()];
    Real span = (b - a).length();
    return span > 0 ? a + (b - a) * ((distance - lengths_[i]) / span) : a;
}

AffineMatrix4x4 TrackPath::linkFrame(Real distance, Real length) const {
    Vec3 start = pointAt(distance);
    // The link follows the chord between two points of the loop, so frames taken `length` apart
    // start where the previous chord ends.
    Vec3 z = (pointAt(distance + length) - start).normal();
    Vec3 x = axle_ ^ z;
    Matrix3x3 rows(x[0], x[1], x[2], axle_[0], axle_[1], axle_[2], z[0], z[1], z[2]);
    return AffineMatrix4x4(rows, start);
}

} // namespace zan::Internal
