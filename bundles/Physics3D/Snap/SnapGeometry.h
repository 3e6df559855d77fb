#pragma once
// The snapping solver's geometric kernels: pure functions on the Math value
// types and on plain numbers. They change none of their operands, log
// nothing and never throw.

#include <memory>
#include <utility>

#include "bundles/Math/Math.h"

namespace Korvo::Physics3D::Snap {

using Vec3Ptr = std::shared_ptr<Korvo::Math::Vec3>;
using TransformPtr = std::shared_ptr<Korvo::Math::AffineTransform>;

// Least cosine of two axes that lie on the same line for merging DOFs.
constexpr double kSameLineCosine = 0.9999;
// Least cosine of two axes that count as parallel in the rotation solvers.
constexpr double kParallelCosine = 0.9999999;
// Origins closer than this coincide for the same-line-and-origin test.
constexpr double kOriginTolerance = 1e-4;
// Slack at both ends of every range.
constexpr double kRangeSlack = 1e-7;
// Radii and radius differences below this are zero in single-frame rotation.
constexpr double kRadiusTolerance = 1e-7;

// The angle wrapped into [-pi, pi] by a remainder, so any magnitude takes
// the same few steps. Angles already in [-pi, pi] come back unchanged; NaN
// and the infinities give NaN.
double transform_to_unit_circle(double angle);

// start - slack <= value <= end + slack.
bool insideLinearRange(double start, double end, double value);
// The angle lies on the arc from start to end (centred on its middle),
// within the slack. An arc wider than 2 pi holds every angle; an arc whose
// end lies below its start holds none; NaN lies on no arc.
bool insideRotationalRange(double start, double end, double angle);

// The turn that brings a joint at angle 0 into the rotational range: 0 when
// the range holds 0 (as an interval or as an arc), else the wrapped end
// nearest 0 along the circle.
double rotationalRangeOffset(double start, double end);
// The slide that brings a joint at 0 into the linear range: 0 when
// start <= 0 <= end, else the end nearest 0.
double linearRangeOffset(double start, double end);

// unit(a) . unit(b) >= kSameLineCosine; opposite directions are not the same
// line, a zero vector lies on no line, a NaN cosine counts as the same line.
bool sameLine(const Vec3Ptr& a, const Vec3Ptr& b);
// The same line, and o2 within kOriginTolerance of o1 or ahead of it along a1.
bool sameLineAndOrigin(const Vec3Ptr& a1, const Vec3Ptr& o1, const Vec3Ptr& a2, const Vec3Ptr& o2);

// The part of v perpendicular to the unit axis.
Vec3Ptr projectOntoPlane(const Vec3Ptr& v, const Vec3Ptr& unitAxis);

enum class CircleIntersection { Solved, ZeroRadius, SameCentres, TooClose, TooFar, NoRealRoot };

// Intersects two coplanar circles of radii r1 and r2 whose centres lie d
// apart (d from the first to the second centre) in the plane with normal n.
// On Solved, solutions holds the unit directions from the first centre to
// the two intersection points: first the one a quarter turn clockwise from d
// about n. Tangent circles and non-finite inputs have no solution.
CircleIntersection intersectCircles(double r1, double r2, const Vec3Ptr& d, const Vec3Ptr& n,
                                    std::pair<Vec3Ptr, Vec3Ptr>& solutions);

// The roots of |radius + t direction| = target for a unit direction, t1 >= t2;
// false when the line does not reach the circle.
bool slideOntoCircle(const Vec3Ptr& radius, const Vec3Ptr& unitDirection, double target, double& t1, double& t2);

// The turn by angle (right-hand rule) about the line through origin along axis.
TransformPtr rotationAboutLine(const Vec3Ptr& origin, const Vec3Ptr& axis, double angle);

}  // namespace Korvo::Physics3D::Snap
