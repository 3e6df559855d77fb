// The Math algebra on the cases that matter: degenerate inputs, signed zeros,
// identities, and the native entries that models reach it through.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bundles/Math/Math.h"

namespace {

using namespace Korvo::Math;
using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;

const double kPi = std::acos(-1.0);
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kS45 = std::sin(kPi / 4);
const double kC45 = std::cos(kPi / 4);

std::shared_ptr<Vec3> v3(double x, double y, double z) { return Vec3::fromXYZ(x, y, z); }
std::shared_ptr<Quat> q4(double x, double y, double z, double w) { return Quat::fromXYZW(x, y, z, w); }

// The numbers a result carries: components, elements, position then rotation.
std::vector<double> numbers(const std::shared_ptr<Object>& object) {
    if (auto v = std::dynamic_pointer_cast<Vec2>(object)) return {v->x(), v->y()};
    if (auto v = std::dynamic_pointer_cast<Vec3>(object)) return {v->x(), v->y(), v->z()};
    if (auto q = std::dynamic_pointer_cast<Quat>(object)) return {q->x(), q->y(), q->z(), q->w()};
    if (auto m = std::dynamic_pointer_cast<Matrix3x3>(object))
        return {m->e00(), m->e01(), m->e02(), m->e10(), m->e11(), m->e12(), m->e20(), m->e21(), m->e22()};
    if (auto m = std::dynamic_pointer_cast<Matrix4x4>(object))
        return {m->e00(), m->e01(), m->e02(), m->e03(), m->e10(), m->e11(), m->e12(), m->e13(),
                m->e20(), m->e21(), m->e22(), m->e23(), m->e30(), m->e31(), m->e32(), m->e33()};
    if (auto t = std::dynamic_pointer_cast<AffineTransform>(object)) {
        auto out = numbers(t->position());
        auto rotation = numbers(t->rotation());
        out.insert(out.end(), rotation.begin(), rotation.end());
        return out;
    }
    ADD_FAILURE() << "no numbers for this object";
    return {};
}

std::vector<double> numbers(const Any& value) {
    if (value.isObject()) return numbers(value.asObject());
    if (value.isBool()) return {value.asBool() ? 1.0 : 0.0};
    return {value.asReal()};
}

EvaluatorContext& context() {
    static EvaluatorContext registered = [] {
        EvaluatorContext c;
        Math_register_factories(&c);
        return c;
    }();
    return registered;
}

Any call(const std::string& key, std::vector<Any> args) { return context().staticMethods.at(key)(std::move(args)); }
Any binary(const std::string& key, Any left, Any right) {
    return context().binaryOperatorMethods.at(key)(std::move(left), std::move(right));
}
Any obj(std::shared_ptr<Object> object) { return Any(std::move(object)); }
Any reals(std::vector<double> values) {
    std::vector<Any> out;
    for (double value : values) out.push_back(Any(value));
    return Any(std::move(out));
}

enum class Match { Exact, Near };

struct Case {
    const char* name;
    std::function<std::vector<double>()> compute;
    std::vector<double> expected;
    Match match;
};

// Exact compares sign bits too, so -0.0 differs from 0.0; NaN matches NaN.
bool same(double actual, double expected, Match match) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (match == Match::Exact || std::isinf(expected))
        return actual == expected && std::signbit(actual) == std::signbit(expected);
    return std::abs(actual - expected) <= 1e-12;
}

template <typename T>
std::vector<double> n(const std::shared_ptr<T>& object) { return numbers(std::shared_ptr<Object>(object)); }

const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        // Vectors
        {"normal of (3, 0, 4)", [] { return n(v3(3, 0, 4)->normal()); }, {0.6, 0, 0.8}, Match::Near},
        {"normal of zero is zero", [] { return n(v3(0, 0, 0)->normal()); }, {0, 0, 0}, Match::Exact},
        {"orthogonal of z picks y", [] { return n(v3(0, 0, 1)->getOrthogonalUnitVector()); }, {-1, 0, 0}, Match::Near},
        {"orthogonal of x picks z", [] { return n(v3(1, 0, 0)->getOrthogonalUnitVector()); }, {0, -1, 0}, Match::Near},
        {"orthogonal of y picks z", [] { return n(v3(0, 1, 0)->getOrthogonalUnitVector()); }, {1, 0, 0}, Match::Near},
        {"orthogonal of (1, 1, 1)", [] { return n(v3(1, 1, 1)->getOrthogonalUnitVector()); },
         {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0}, Match::Near},
        {"orthogonal of zero", [] { return n(v3(0, 0, 0)->getOrthogonalUnitVector()); }, {0, 0, 0}, Match::Exact},
        {"angle about +z", [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1))}; },
         {kPi / 2}, Match::Near},
        {"angle about -z", [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, -1))}; },
         {-kPi / 2}, Match::Near},
        {"angle about a perpendicular axis stays positive",
         [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1, 0, 0), v3(0, 1, 0), v3(1, 0, 0))}; },
         {kPi / 2}, Match::Near},
        {"angle of anti-parallel vectors", [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1, 0, 0), v3(-1, 0, 0), v3(0, 0, 1))}; },
         {kPi}, Match::Near},
        {"angle from a very short vector", [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1e-9, 0, 0), v3(0, 1, 0), v3(0, 0, 1))}; },
         {0}, Match::Exact},
        {"angle to a very short vector", [] { return std::vector<double>{Vec3::angleBetweenVectors(v3(1, 0, 0), v3(0, 1e-9, 0), v3(0, 0, 1))}; },
         {0}, Match::Exact},
        {"divide by zero", [] { return n(v3(1, 2, 3) / 0.0); }, {kInf, kInf, kInf}, Match::Exact},
        {"zero divided by zero", [] { return n(v3(0, 0, 0) / 0.0); }, {kNaN, kNaN, kNaN}, Match::Exact},
        {"negated zero has signed zeros", [] { return n(-v3(0, 0, 0)); }, {-0.0, -0.0, -0.0}, Match::Exact},
        {"Vec3 times Vec3 entry is a Real",
         [] { return numbers(binary("Math::operator_*::Math.Vec3::Math.Vec3", obj(v3(1, 2, 3)), obj(v3(4, 5, 6)))); },
         {32}, Match::Exact},
        {"Vec2 times Vec2 entry is a Real",
         [] { return numbers(binary("Math::operator_*::Math.Vec2::Math.Vec2", obj(Vec2::fromXY(1, 2)), obj(Vec2::fromXY(3, 4)))); },
         {11}, Match::Exact},
        {"Real times Vec3 entry", [] { return numbers(binary("Math::operator_*::Real::Math.Vec3", Any(long(2)), obj(v3(1, 2, 3)))); },
         {2, 4, 6}, Match::Exact},
        {"X_AXIS ignores surplus arguments", [] { return numbers(call("Math::Vec3::X_AXIS", {Any(1.0), Any(2.0)})); },
         {1, 0, 0}, Match::Exact},
        // Quaternions
        {"fromXYZW keeps its components", [] { return n(q4(0, 0, 0, 2)); }, {0, 0, 0, 2}, Match::Exact},
        {"normal of (0, 0, 0, 2)", [] { return n(Quat::normal(q4(0, 0, 0, 2))); }, {0, 0, 0, 1}, Match::Exact},
        {"angleAxis divides by the axis length", [] { return n(Quat::angleAxis(kPi / 2, v3(0, 0, 5))); },
         {0, 0, kS45, kC45}, Match::Near},
        {"angleAxis of a tiny axis is the identity", [] { return n(Quat::angleAxis(1, v3(0, 0, 1e-17))); },
         {0, 0, 0, 1}, Match::Exact},
        {"rotate x a quarter turn about z", [] { return n(Quat::angleAxis(kPi / 2, v3(0, 0, 1))->rotate(v3(1, 0, 0))); },
         {0, 1, 0}, Match::Near},
        {"rotate by a long quaternion scales", [] { return n(q4(0, 0, 0, 2)->rotate(v3(1, 0, 0))); }, {4, 0, 0}, Match::Exact},
        {"fromTo parallel is the identity", [] { return n(Quat::fromTo(v3(1, 0, 0), v3(2, 0, 0))); }, {0, 0, 0, 1}, Match::Exact},
        {"fromTo anti-parallel is a half turn", [] { return n(Quat::fromTo(v3(0, 0, 1), v3(0, 0, -1))); },
         {-1, 0, 0, 0}, Match::Near},
        {"fromTo from zero", [] { return n(Quat::fromTo(v3(0, 0, 0), v3(1, 0, 0))); }, {0, 0, 0, 0}, Match::Exact},
        {"fromTo to zero", [] { return n(Quat::fromTo(v3(1, 0, 0), v3(0, 0, 0))); }, {0, -1, 0, 0}, Match::Near},
        {"fromTo x to y", [] { return n(Quat::fromTo(v3(1, 0, 0), v3(0, 1, 0))); }, {0, 0, kS45, kC45}, Match::Near},
        {"inverse of (0, 0, 0, 2)", [] { return n(q4(0, 0, 0, 2)->inverse()); }, {-0.0, -0.0, -0.0, 0.5}, Match::Exact},
        {"p / p is the identity", [] { auto p = q4(1, 2, 3, 4); return n(p / p); }, {0, 0, 0, 1}, Match::Near},
        {"unary minus negates w too", [] { return n(-q4(1, 2, 3, 4)); }, {-1, -2, -3, -4}, Match::Exact},
        {"conj keeps w", [] { return n(q4(1, 2, 3, 4)->conj()); }, {-1, -2, -3, 4}, Match::Exact},
        // Matrices
        {"fromRows", [] { return n(Matrix3x3::fromRows({1, 2, 3}, {4, 5, 6}, {7, 8, 9})); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, Match::Exact},
        {"fromColumns", [] { return n(Matrix3x3::fromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 9})); },
         {1, 4, 7, 2, 5, 8, 3, 6, 9}, Match::Exact},
        {"fromRows ignores surplus values", [] { return n(Matrix3x3::fromRows({1, 2, 3, 99}, {4, 5, 6}, {7, 8, 9})); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, Match::Exact},
        {"A times diagonal",
         [] { return n(Matrix3x3::fromRowMajor(1, 2, 0, 0, 1, 0, 0, 0, 1) * Matrix3x3::diag(1, 2, 3)); },
         {1, 4, 0, 0, 2, 0, 0, 0, 3}, Match::Exact},
        {"diagonal times A",
         [] { return n(Matrix3x3::diag(1, 2, 3) * Matrix3x3::fromRowMajor(1, 2, 0, 0, 1, 0, 0, 0, 1)); },
         {1, 2, 0, 0, 2, 0, 0, 0, 3}, Match::Exact},
        {"matrix times vector entry",
         [] { return numbers(binary("Math::operator_*::Math.Matrix3x3::Math.Vec3", obj(Matrix3x3::diag(1, 2, 3)), obj(v3(1, 1, 1)))); },
         {1, 2, 3}, Match::Exact},
        {"pose of identity rotation", [] { return n(Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 0, 1))); },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, Match::Exact},
        {"pose normalises its quaternion", [] { return n(Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 0, 2))); },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, Match::Exact},
        {"pose of a zero quaternion", [] { return n(Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 0, 0))); },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, Match::Exact},
        {"rotation of the identity", [] { return n(Matrix4x4::fromVec3Quat(v3(0, 0, 0), q4(0, 0, 0, 1))->getAffineRotation()); },
         {0, 0, 0, 1}, Match::Exact},
        {"rotation of the zero matrix",
         [] { return n(Matrix4x4::fromRowMajor(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)->getAffineRotation()); },
         {0, 0, 0, 0.5}, Match::Exact},
        {"rotation of diag(1, -1, -1)",
         [] { return n(Matrix4x4::fromRowMajor(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1)->getAffineRotation()); },
         {1, 0, 0, 0}, Match::Exact},
        {"rotation of a half turn about z",
         [] { return n(Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 1, 0))->getAffineRotation()); },
         {0, 0, 1, 0}, Match::Near},
        {"rotation comes back with w >= 0",
         [] { return n(Matrix4x4::fromVec3Quat(v3(0, 0, 0), q4(0, 0, -0.6, -0.8))->getAffineRotation()); },
         {0, 0, 0.6, 0.8}, Match::Near},
        {"transpose moves e03 to e30",
         [] { return n(Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 0, 1))->transpose()); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, Match::Exact},
        // Transforms
        {"create maps a point to itself", [] { return n(AffineTransform::create()->transformVec3Point(v3(1, 2, 3))); },
         {1, 2, 3}, Match::Exact},
        {"from of empties equals create", [] { return n(AffineTransform::from(nullptr, nullptr)); },
         {0, 0, 0, 0, 0, 0, 1}, Match::Exact},
        {"transform a point",
         [] { return n(AffineTransform::from(v3(1, 0, 0), Quat::angleAxis(kPi / 2, v3(0, 0, 1)))->transformVec3Point(v3(1, 0, 0))); },
         {1, 1, 0}, Match::Near},
        {"transform a vector",
         [] { return n(AffineTransform::from(v3(1, 0, 0), Quat::angleAxis(kPi / 2, v3(0, 0, 1)))->transformVec3Vector(v3(1, 0, 0))); },
         {0, 1, 0}, Match::Near},
        {"inverse of a transform",
         [] { return n(AffineTransform::from(v3(1, 0, 0), Quat::angleAxis(kPi / 2, v3(0, 0, 1)))->inverse()); },
         {0, 1, 0, -0.0, -0.0, -kS45, kC45}, Match::Near},
        {"a long rotation transforms like its unit",
         [] { return n(AffineTransform::from(v3(1, 2, 3), q4(0, 0, 0, 2))->transformVec3Point(v3(1, 1, 1))); },
         {2, 3, 4}, Match::Exact},
        {"T * T.inverse() is the identity",
         [] {
             auto t = AffineTransform::from(v3(1, 2, 3), Quat::angleAxis(0.7, v3(1, 2, 3)));
             return n(t * t->inverse());
         },
         {0, 0, 0, 0, 0, 0, 1}, Match::Near},
        {"A * B applies B first",
         [] {
             auto a = AffineTransform::from(v3(1, 0, 0), Quat::angleAxis(kPi / 2, v3(0, 0, 1)));
             auto b = AffineTransform::from(v3(0, 2, 0), Quat::angleAxis(kPi / 2, v3(1, 0, 0)));
             auto direct = a->transformVec3Point(b->transformVec3Point(v3(1, 2, 3)));
             auto composed = (a * b)->transformVec3Point(v3(1, 2, 3));
             return n(composed - direct);
         },
         {0, 0, 0}, Match::Near},
        {"composition returns w >= 0",
         [] { return n((AffineTransform::from(v3(0, 0, 0), q4(0, 0, 0, -1)) * AffineTransform::create())->rotation()); },
         {0, 0, 0, 1}, Match::Exact},
        {"fromAxes along z with x normal", [] { return n(AffineTransform::fromAxes(v3(0, 0, 1), v3(1, 0, 0), v3(1, 2, 3))); },
         {1, 2, 3, 0, 0, 0, 1}, Match::Near},
        {"fromAxes along z with y normal", [] { return n(AffineTransform::fromAxes(v3(0, 0, 1), v3(0, 1, 0), v3(0, 0, 0))); },
         {0, 0, 0, 0, 0, kS45, kC45}, Match::Near},
        {"fromAxes drops the normal's part along the axis",
         [] { return n(AffineTransform::fromAxes(v3(0, 0, 1), v3(1, 0, 1), v3(0, 0, 0))); },
         {0, 0, 0, 0, 0, 0, 1}, Match::Near},
        {"fromAxes with a normal along the axis", [] { return n(AffineTransform::fromAxes(v3(0, 0, 2), v3(0, 0, 3), v3(0, 0, 0))); },
         {0, 0, 0, 0, 0, 0, 1}, Match::Near},
        {"fromAxes with a normal against the axis", [] { return n(AffineTransform::fromAxes(v3(0, 0, 1), v3(0, 0, -1), v3(0, 0, 0))); },
         {0, 0, 0, 0, 0, 0, 1}, Match::Near},
        {"fromAxes maps local z to the axis and local x to the normal",
         [] {
             auto t = AffineTransform::fromAxes(v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 0));
             auto out = n(t->transformVec3Vector(v3(0, 0, 1)));
             auto x = n(t->transformVec3Vector(v3(1, 0, 0)));
             out.insert(out.end(), x.begin(), x.end());
             return out;
         },
         {1, 0, 0, 0, 1, 0}, Match::Near},
        // Functions, through their entries
        {"arcsin clamps", [] { return numbers(call("Math::Functions::arcsin", {Any(2.0)})); }, {kPi / 2}, Match::Exact},
        {"arccos clamps", [] { return numbers(call("Math::Functions::arccos", {Any(-5.0)})); }, {kPi}, Match::Exact},
        {"arcsin of NaN", [] { return numbers(call("Math::Functions::arcsin", {Any(kNaN)})); }, {kNaN}, Match::Exact},
        {"arctan2 takes the ordinate first", [] { return numbers(call("Math::Functions::arctan2", {Any(1.0), Any(0.0)})); },
         {kPi / 2}, Match::Exact},
        {"arctan2 of (0, -1)", [] { return numbers(call("Math::Functions::arctan2", {Any(0.0), Any(-1.0)})); }, {kPi}, Match::Exact},
        {"sin of an Int", [] { return numbers(call("Math::Functions::sin", {Any(long(0))})); }, {0}, Match::Exact},
        {"sqrt of -1", [] { return numbers(call("Math::Functions::sqrt", {Any(-1.0)})); }, {kNaN}, Match::Exact},
        {"equals_approx within 2^-26", [] { return numbers(call("Math::Functions::equals_approx", {Any(1.0), Any(1 + 1e-9)})); },
         {1}, Match::Exact},
        {"equals_approx at 1.5e-8", [] { return numbers(call("Math::Functions::equals_approx", {Any(0.0), Any(1.5e-8)})); },
         {0}, Match::Exact},
        {"equals_approx at 1.49e-8", [] { return numbers(call("Math::Functions::equals_approx", {Any(0.0), Any(1.49e-8)})); },
         {1}, Match::Exact},
        {"empty lists",
         [] {
             std::vector<double> out;
             for (auto key : {"mean", "sum", "min", "max", "median", "harmonicMean"})
                 out.push_back(call(std::string("Math::Functions::") + key, {reals({})}).asReal());
             return out;
         },
         {0, 0, 0, 0, 0, kNaN}, Match::Exact},
        {"min and max", [] { return std::vector<double>{Functions::min({3, 1, 2}), Functions::max({3, 1, 2})}; }, {1, 3}, Match::Exact},
        {"harmonic mean", [] { return std::vector<double>{Functions::harmonicMean({1, 2, 4})}; }, {3 / 1.75}, Match::Near},
        {"harmonic mean with an element near zero", [] { return std::vector<double>{Functions::harmonicMean({5, 1e-9, 7})}; },
         {0}, Match::Exact},
        {"harmonic mean of cancelling reciprocals", [] { return std::vector<double>{Functions::harmonicMean({1, -1})}; },
         {kInf}, Match::Exact},
        {"median of one and of two", [] { return std::vector<double>{Functions::median({5}), Functions::median({1, 4})}; },
         {5, 2.5}, Match::Exact},
        {"median sorts a copy first",
         [] {
             return std::vector<double>{Functions::median({3, 1, 2}), Functions::median({1, 2, 3}),
                                        Functions::median({4, 1, 3, 2})};
         },
         {2, 2, 2.5}, Match::Exact},
        {"mean through its entry", [] { return numbers(call("Math::Functions::mean", {reals({1, 2, 4.5})})); }, {2.5}, Match::Exact},
    };
    return table;
}

TEST(MathCases, TableOfEdgeCases) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        auto actual = c.compute();
        ASSERT_EQ(actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_TRUE(same(actual[i], c.expected[i], c.match))
                << "component " << i << ": " << actual[i] << " expected " << c.expected[i];
        }
    }
}

TEST(MathCases, ResultsAreNewObjectsExceptTheZeroQuaternionNormal) {
    auto zero = v3(0, 0, 0);
    EXPECT_NE(zero->normal(), zero);
    auto zeroQuat = q4(0, 0, 0, 0);
    EXPECT_EQ(Quat::normal(zeroQuat), zeroQuat);
    auto m = Matrix4x4::fromVec3Quat(v3(1, 2, 3), q4(0, 0, 0, 1));
    EXPECT_NE(m->copy(), m);
    EXPECT_EQ(n(m->copy()), n(m));
}

TEST(MathCases, TransformsAndLinesKeepTheObjectsTheyAreGiven) {
    auto p = v3(1, 2, 3);
    auto q = q4(0, 0, 0, 1);
    auto t = AffineTransform::from(p, q);
    EXPECT_EQ(t->position(), p);
    EXPECT_EQ(t->rotation(), q);
    EXPECT_EQ(AffineTransform::fromAxes(v3(0, 0, 1), v3(1, 0, 0), p)->position(), p);
    auto line = Line::fromPoints(p, nullptr);
    EXPECT_EQ(line->start(), p);
    EXPECT_EQ(line->end(), nullptr);
}

TEST(MathCases, TransformWithUnsetMembersActsAsTheIdentityPose) {
    auto made = std::make_shared<AffineTransform>();
    EXPECT_EQ(n(made->transformVec3Point(v3(1, 2, 3))), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(n(made->transformVec3Vector(v3(1, 2, 3))), (std::vector<double>{1, 2, 3}));
    auto inverse = made->inverse();
    EXPECT_EQ(n(inverse->transformVec3Point(v3(1, 2, 3))), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(n((made * made)->rotation()), (std::vector<double>{0, 0, 0, 1}));
}

TEST(MathCases, EntriesRefuseShortArgumentListsAndEmptyObjects) {
    EXPECT_TRUE(call("Math::Vec3::fromXYZ", {Any(1.0), Any(2.0)}).isUndefined());
    EXPECT_TRUE(call("Math::Matrix3x3::fromRowMajor", {}).isUndefined());
    EXPECT_TRUE(call("Math::Functions::arctan2", {Any(1.0)}).isUndefined());
    auto vec2 = obj(Vec2::fromXY(1, 2));
    EXPECT_TRUE(call("Math::Quat::angleAxis", {Any(1.0), vec2}).isUndefined()) << "a Vec2 is no Vec3";
    EXPECT_TRUE(call("Math::Vec3::angleBetweenVectors", {obj(v3(1, 0, 0)), vec2, obj(v3(0, 0, 1))}).isUndefined());
    EXPECT_TRUE(binary("Math::operator_+::Math.Vec3::Math.Vec3", obj(v3(1, 2, 3)), vec2).isUndefined());
    EXPECT_TRUE(context().unaryOperatorMethods.at("Math::operator_-::Math.Vec3")(vec2).isUndefined());

    auto vec3 = v3(1, 2, 3);
    const auto& table = Vec3::methodTable();
    EXPECT_TRUE(table.at("dot")(vec3.get(), {}).isUndefined());
    EXPECT_TRUE(table.at("cross")(vec3.get(), {vec2}).isUndefined());
    EXPECT_EQ(vec3->callDynamic("dot", {obj(v3(1, 1, 1))}), Any(6.0));
    EXPECT_TRUE(vec3->callDynamic("length", {}).isReal());
    EXPECT_TRUE(q4(0, 0, 0, 1)->callDynamic("length", {}).isUndefined()) << "Quat has no length";
}

TEST(MathCases, EntriesTakeEmptyPositionsAndRotationsWhereTheyHaveDefaults) {
    auto vec2 = obj(Vec2::fromXY(1, 2));
    auto t = call("Math::AffineTransform::from", {vec2, vec2});
    EXPECT_EQ(numbers(t), (std::vector<double>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(call("Math::AffineTransform::inverseOf", {vec2, vec2}).isObject());
    EXPECT_TRUE(call("Math::AffineTransform::fromAxes", {obj(v3(0, 0, 1)), obj(v3(1, 0, 0)), vec2}).isObject());
    EXPECT_TRUE(call("Math::AffineTransform::fromAxes", {vec2, obj(v3(1, 0, 0)), vec2}).isUndefined());
    auto line = call("Math::Line::fromPoints", {vec2, obj(v3(1, 2, 3))}).asObject();
    EXPECT_EQ(std::dynamic_pointer_cast<Line>(line)->start(), nullptr);
}

// Stands in for a transform class of another bundle built on AffineTransform.
class DerivedTransform : public AffineTransform {};

TEST(MathCases, EntriesAcceptObjectsOfDerivedClasses) {
    auto derived = std::make_shared<DerivedTransform>();
    derived->setDynamic("position", obj(v3(1, 2, 3)));
    derived->setDynamic("rotation", obj(q4(0, 0, 0, 1)));
    auto product = binary("Math::operator_*::Math.AffineTransform::Math.AffineTransform", obj(derived),
                          obj(AffineTransform::create()));
    auto result = std::dynamic_pointer_cast<AffineTransform>(product.asObject());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<DerivedTransform>(result), nullptr) << "results are plain transforms";
    EXPECT_EQ(numbers(result), (std::vector<double>{1, 2, 3, 0, 0, 0, 1}));
}

TEST(MathCases, MatrixConstructorsRefuseShortRows) {
    EXPECT_TRUE(call("Math::Matrix3x3::fromRows", {reals({1, 2, 3}), reals({4, 5}), reals({7, 8, 9})}).isUndefined());
    EXPECT_TRUE(call("Math::Matrix3x3::fromColumns", {reals({1, 2, 3}), reals({4, 5, 6}), reals({})}).isUndefined());
    EXPECT_TRUE(call("Math::Matrix4x4::fromRows", {reals({1, 2, 3, 4}), reals({1, 2, 3, 4}), reals({1, 2, 3, 4}),
                                                   reals({1, 2, 3})})
                    .isUndefined());
    EXPECT_TRUE(call("Math::Matrix4x4::fromColumns", {reals({1, 2, 3, 4}), reals({1, 2, 3, 4}), reals({1, 2, 3, 4}),
                                                      reals({1, 2, 3, 4})})
                    .isObject());
}

TEST(MathCases, EntriesThrowTheAnyErrorForValuesOfTheWrongKind) {
    auto expectThrow = [](const std::function<void()>& f, const std::string& message) {
        try {
            f();
            ADD_FAILURE() << "no exception, expected " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    };
    expectThrow([] { call("Math::Functions::sin", {Any(true)}); }, "Any does not represent a Real");
    expectThrow([] {
        std::vector<Any> values{Any(1.0), Any(std::string("x"))};
        call("Math::Functions::mean", {Any(std::move(values))});
    }, "Any does not represent a Real");
    expectThrow([] { call("Math::Functions::sum", {Any(1.0)}); }, "Any does not represent an Array");
    expectThrow([] { binary("Math::operator_+::Math.Vec3::Math.Vec3", obj(v3(1, 2, 3)), Any()); },
                "Any does not represent an Object");
    EXPECT_TRUE(call("Math::Functions::equals_approx", {Any(1.0), Any(1.0)}).isBool());
}

}  // namespace
