// The snapping solver's kernels on the cases that decide a placement: angle
// wrapping, range membership and offsets, the line tests, the circle
// intersection, the slide onto a circle and the turn about a line.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bundles/Physics3D/Snap/SnapGeometry.h"

namespace {

using namespace Korvo::Physics3D::Snap;
using Korvo::Math::AffineTransform;
using Korvo::Math::Vec3;

// Bounds and expected angles here are built from this one double, so the cases at pi sit exactly
// on the end that the wrapping test still allows.
const double kPi = std::acos(-1.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Vec3Ptr v3(double x, double y, double z) { return Vec3::fromXYZ(x, y, z); }

// The tolerance is absolute and suits coordinates of order one. The pointer is dereferenced
// unchecked, so a caller asserts first that the kernel reported a solution.
void expectNear(const Vec3Ptr& actual, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(actual->x(), x, 1e-12) << what;
    EXPECT_NEAR(actual->y(), y, 1e-12) << what;
    EXPECT_NEAR(actual->z(), z, 1e-12) << what;
}

TEST(SnapGeometry, WrapsAnglesIntoTheUnitCircleWithoutLooping) {
    struct Case {
        const char* name;
        double angle;
        double expected;
    };
    // Both ends of the circle are kept, and the seam takes the sign of the input: 3 pi must give
    // pi, since -pi, though the same direction, would be off by 2 pi. Just past the seam the sign
    // flips: pi + 0.5 becomes 0.5 - pi, about -2.64.
    const Case cases[] = {
        {"pi stays pi", kPi, kPi},
        {"-pi stays -pi", -kPi, -kPi},
        {"3 pi gives pi", 3 * kPi, kPi},
        {"-3 pi gives -pi", -3 * kPi, -kPi},
        {"7 gives 7 - 2 pi", 7.0, 7.0 - 2 * kPi},
        {"-7 gives 2 pi - 7", -7.0, 2 * kPi - 7.0},
        {"a quarter turn stays", kPi / 2, kPi / 2},
        {"just past pi comes round", kPi + 0.5, 0.5 - kPi},
        {"NaN stays NaN", kNaN, kNaN},
        {"infinity has no direction", kInf, kNaN},
        {"minus infinity has no direction", -kInf, kNaN},
    };
    for (const auto& c : cases) {
        double wrapped = transform_to_unit_circle(c.angle);
        // NaN is unequal to everything, itself included, so EXPECT_NEAR would fail even on the
        // right answer.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(wrapped)) << c.name;
        } else {
            EXPECT_NEAR(wrapped, c.expected, 1e-12) << c.name;
        }
    }
    // Huge angles end at once and land inside the circle.
    for (double huge : {1e300, -1e300, 1e17, std::numeric_limits<double>::max()}) {
        // Near 1e17 neighbouring doubles are 16 apart, so subtracting one turn rounds back to the
        // same number and a loop of subtractions would never end. Only the bounds are checked, and
        // a NaN result fails them too.
        double wrapped = transform_to_unit_circle(huge);
        EXPECT_TRUE(wrapped >= -kPi && wrapped <= kPi) << huge;
    }
}

TEST(SnapGeometry, RangesHoldTheirEndsWithinTheSlack) {
    struct Case {
        const char* name;
        bool rotational;
        double start, end, value;
        bool inside;
    };
    // The paired rows place the slack between 5e-8 and 2e-7. Rotational values count modulo a
    // turn: -pi + 0.1 is pi + 0.1 a turn on, about 3.24, which lies between 3 pi / 4 (2.36) and 5
    // pi / 4 (3.93). Likewise -3 is about 3.28 in the range from 0 to 7.
    const Case cases[] = {
        {"quarter-turn range accepts 5e-8 past its end", true, -kPi / 2, kPi / 2, kPi / 2 + 5e-8, true},
        {"quarter-turn range refuses 2e-7 past its end", true, -kPi / 2, kPi / 2, kPi / 2 + 2e-7, false},
        {"quarter-turn range refuses 2e-7 before its start", true, -kPi / 2, kPi / 2, -kPi / 2 - 2e-7, false},
        {"range across pi accepts -pi + 0.1", true, 3 * kPi / 4, 5 * kPi / 4, -kPi + 0.1, true},
        {"range across pi refuses 0", true, 3 * kPi / 4, 5 * kPi / 4, 0.0, false},
        {"range wider than a turn accepts -3", true, 0.0, 7.0, -3.0, true},
        {"range wider than a turn accepts 3", true, 0.0, 7.0, 3.0, true},
        {"reversed range accepts nothing", true, 1.0, 0.0, 0.5, false},
        {"an angle a turn away lies in the range", true, 0.0, 1.0, 0.5 + 2 * kPi, true},
        {"a huge angle is answered", true, -kPi, kPi, 1e300, true},
        {"NaN lies in no rotational range", true, -kPi, kPi, kNaN, false},
        {"empty linear range accepts 5e-8", false, 0.0, 0.0, 5e-8, true},
        {"empty linear range accepts -5e-8", false, 0.0, 0.0, -5e-8, true},
        {"empty linear range refuses 2e-7", false, 0.0, 0.0, 2e-7, false},
        {"linear ends are not wrapped", false, 0.0, 1.0, 1.0 + 2 * kPi, false},
        {"NaN lies in no linear range", false, -1.0, 1.0, kNaN, false},
    };
    for (const auto& c : cases) {
        // The flag picks the kernel, because the two disagree about a value one turn away: 0.5 + 2
        // pi lies in the rotational range [0, 1], while 1 + 2 pi lies outside the linear one.
        bool inside = c.rotational ? insideRotationalRange(c.start, c.end, c.value)
                                   : insideLinearRange(c.start, c.end, c.value);
        EXPECT_EQ(inside, c.inside) << c.name;
    }
}

TEST(SnapGeometry, RangeOffsetsBringAJointAtZeroToTheNearestEnd) {
    struct Case {
        const char* name;
        bool rotational;
        double start, end, offset;
    };
    // An offset of 0 means either that zero is already in the range or that the range is NaN. For
    // [3, 4] the ends are compared after wrapping: 4 - 2 pi is about -2.28, nearer zero than 3, so
    // the end wins over the start.
    const Case cases[] = {
        {"range above zero gives its start", true, 0.5, 1.0, 0.5},
        {"range below zero gives its end", true, -1.0, -0.5, -0.5},
        {"range holding zero gives nothing", true, -1.0, 1.0, 0.0},
        {"range ending at zero gives nothing", true, -1.0, 0.0, 0.0},
        {"range across pi gives its end nearer zero", true, 3.0, 4.0, 4.0 - 2 * kPi},
        {"range across -pi gives its start nearer zero", true, -4.0, -3.0, -4.0 + 2 * kPi},
        {"range holding zero a turn away gives nothing", true, 2 * kPi - 1.0, 2 * kPi + 1.0, 0.0},
        {"range wider than a turn gives nothing", true, 1.0, 8.0, 0.0},
        {"NaN range gives nothing", true, kNaN, 1.0, 0.0},
        {"linear range above zero gives its start", false, 1.0, 2.0, 1.0},
        {"linear range below zero gives its end", false, -2.0, -1.0, -1.0},
        {"linear range holding zero gives nothing", false, -1.0, 1.0, 0.0},
        {"linear ends are not wrapped", false, 7.0, 8.0, 7.0},
        {"NaN linear range gives nothing", false, kNaN, kNaN, 0.0},
    };
    for (const auto& c : cases) {
        double offset = c.rotational ? rotationalRangeOffset(c.start, c.end) : linearRangeOffset(c.start, c.end);
        EXPECT_NEAR(offset, c.offset, 1e-12) << c.name;
    }
}

TEST(SnapGeometry, LineTestsKeepTheirAngularTolerance) {
    // Gives a unit vector in the xz plane, the given number of degrees away from the z axis.
    auto tilted = [](double degrees) {
        double r = degrees * kPi / 180.0;
        return v3(std::sin(r), 0.0, std::cos(r));
    };
    struct Case {
        const char* name;
        Vec3Ptr a, b;
        bool same;
    };
    // At 0.81 degrees the cosine falls short of 1 by about 0.999e-4 and at 0.82 by about 1.024e-4,
    // so these two rows hold the tolerance in a narrow gap. The NaN row fixes the answer as true;
    // ordered comparisons with NaN are false, so asking for closeness instead of separation would
    // flip it.
    const Case cases[] = {
        {"0.81 degrees apart is one line", v3(0, 0, 1), tilted(0.81), true},
        {"0.82 degrees apart is not", v3(0, 0, 1), tilted(0.82), false},
        {"lengths do not matter", v3(0, 0, 2), v3(0, 0, 0.5), true},
        {"opposite directions are not one line", v3(0, 0, 1), v3(0, 0, -1), false},
        {"a zero vector lies on no line", v3(0, 0, 0), v3(0, 0, 1), false},
        {"a NaN direction counts as the same line", v3(kNaN, 0, 1), v3(0, 0, 1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameLine(c.a, c.b), c.same) << c.name;
    }

    struct OriginCase {
        const char* name;
        Vec3Ptr o2;
        bool same;
    };
    // The origin test is one-sided: a second origin 3 ahead along the axis still matches, one 3
    // behind does not, so swapping the two origins can change the answer.
    const OriginCase origins[] = {
        {"the same origin", v3(0, 0, 0), true},
        {"an origin within the tolerance", v3(5e-5, 0, 0), true},
        {"an origin ahead along the axis", v3(0, 0, 3), true},
        {"an origin behind along the axis", v3(0, 0, -3), false},
        {"an origin beside the axis", v3(1, 0, 0), false},
    };
    for (const auto& c : origins) {
        EXPECT_EQ(sameLineAndOrigin(v3(0, 0, 1), v3(0, 0, 0), v3(0, 0, 2), c.o2), c.same) << c.name;
    }
    EXPECT_FALSE(sameLineAndOrigin(v3(0, 0, 1), v3(0, 0, 0), v3(0, 0, -1), v3(0, 0, 0))) << "opposite axes";
}

TEST(SnapGeometry, IntersectsCirclesFirstSolutionClockwiseFromTheCentreLine) {
    std::pair<Vec3Ptr, Vec3Ptr> solutions;
    auto d = v3(1, 0, 0);
    ASSERT_EQ(intersectCircles(1, 1, d, v3(0, 0, 1), solutions), CircleIntersection::Solved);
    // With both radii 1 and centres 1 apart, the circles meet halfway along the centre line, at
    // 0.5, and sqrt(1 - 0.25) to either side. Seen against the normal z, the clockwise one has
    // negative y and comes first.
    expectNear(solutions.first, 0.5, -std::sqrt(3.0) / 2, 0, "first solution");
    expectNear(solutions.second, 0.5, std::sqrt(3.0) / 2, 0, "second solution");
    // The centre line is handed over by pointer, so a kernel that normalised it in place would
    // change the caller's vector.
    expectNear(d, 1, 0, 0, "the caller's centre line is untouched");

    // Radii 3 and 4 with centres 5 apart meet at a right angle.
    ASSERT_EQ(intersectCircles(3, 4, v3(0, 5, 0), v3(1, 0, 0), solutions), CircleIntersection::Solved);
    // The solutions are unit directions from the first centre, not points. The circles meet (25 +
    // 9 - 16) / 10 = 1.8 along the centre line and 2.4 beside it; divided by the radius 3 this
    // gives 0.6 and 0.8.
    expectNear(solutions.first, 0, 0.6, -0.8, "first solution, unequal radii");
    expectNear(solutions.second, 0, 0.6, 0.8, "second solution, unequal radii");

    struct Case {
        const char* name;
        double r1, r2;
        Vec3Ptr d;
        CircleIntersection outcome;
    };
    // Touching circles count as having no real root rather than one solution: 1 + 1 equals the
    // distance 2, and 2 - 1 equals the distance 1. Radii and centre distances of 1e-9 are treated
    // as zero.
    const Case failures[] = {
        {"zero first radius", 0.0, 1.0, v3(1, 0, 0), CircleIntersection::ZeroRadius},
        {"zero second radius", 1.0, 1e-9, v3(1, 0, 0), CircleIntersection::ZeroRadius},
        {"same centres", 1.0, 1.0, v3(1e-9, 0, 0), CircleIntersection::SameCentres},
        {"one circle inside the other", 3.0, 1.0, v3(1, 0, 0), CircleIntersection::TooClose},
        {"circles apart", 1.0, 1.0, v3(3, 0, 0), CircleIntersection::TooFar},
        {"touching from outside", 1.0, 1.0, v3(2, 0, 0), CircleIntersection::NoRealRoot},
        {"touching from inside", 2.0, 1.0, v3(1, 0, 0), CircleIntersection::NoRealRoot},
        {"NaN radius", kNaN, 1.0, v3(1, 0, 0), CircleIntersection::NoRealRoot},
        {"NaN centre line", 1.0, 1.0, v3(kNaN, 0, 0), CircleIntersection::NoRealRoot},
        {"infinite radii", kInf, kInf, v3(1, 0, 0), CircleIntersection::NoRealRoot},
    };
    for (const auto& c : failures) {
        // A fresh pair for each row starts out null, so a null first member afterwards shows that
        // the failed call wrote nothing there.
        std::pair<Vec3Ptr, Vec3Ptr> untouched;
        EXPECT_EQ(intersectCircles(c.r1, c.r2, c.d, v3(0, 0, 1), untouched), c.outcome) << c.name;
        EXPECT_EQ(untouched.first, nullptr) << c.name;
    }
}

TEST(SnapGeometry, SlidesAlongALineOntoACircle) {
    double t1 = 0, t2 = 0;
    // The point at parameter t is (1, t, 0), so 1 + t * t = 2 gives t = 1 and t = -1, the larger
    // first.
    ASSERT_TRUE(slideOntoCircle(v3(1, 0, 0), v3(0, 1, 0), std::sqrt(2.0), t1, t2));
    EXPECT_NEAR(t1, 1.0, 1e-12);
    EXPECT_NEAR(t2, -1.0, 1e-12);
    ASSERT_TRUE(slideOntoCircle(v3(1, 0, 0), v3(0, 1, 0), 1.0, t1, t2)) << "touching";
    // A tangent line is a success with a double root, and both parameters must be exactly equal,
    // not merely close.
    EXPECT_EQ(t1, t2);
    EXPECT_FALSE(slideOntoCircle(v3(2, 0, 0), v3(0, 1, 0), 1.0, t1, t2)) << "line misses the circle";
    EXPECT_FALSE(slideOntoCircle(v3(1, 0, 0), v3(0, 1, 0), kNaN, t1, t2)) << "NaN target";
}

TEST(SnapGeometry, TurnsAboutALineByTheRightHandRule) {
    auto turn = rotationAboutLine(v3(1, 0, 0), v3(0, 0, 1), kPi / 2);
    // Relative to the line the origin is (-1, 0, 0); a quarter turn makes it (0, -1, 0), and
    // adding the line's point back gives (1, -1, 0).
    expectNear(turn->transformVec3Point(v3(0, 0, 0)), 1, -1, 0, "a frame at the origin");
    expectNear(turn->transformVec3Point(v3(1, 0, 5)), 1, 0, 5, "a point on the line stays");
    expectNear(turn->transformVec3Vector(v3(1, 0, 0)), 0, 1, 0, "directions turn counter-clockwise");
    // An axis this short gives no usable direction, so the angle of 1 is dropped and the result is
    // the identity.
    auto still = rotationAboutLine(v3(1, 2, 3), v3(0, 0, 1e-17), 1.0);
    expectNear(still->transformVec3Point(v3(4, 5, 6)), 4, 5, 6, "a vanishing axis gives no turn");
}

}  // namespace
