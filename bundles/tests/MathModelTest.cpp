// Math values in models, loaded through the loading API with bundles/ as the
// bundle path: member defaults, native methods and registered operators.

#include <gtest/gtest.h>

#include <cmath>

#include "bundles/Math/Math.h"
#include "bundles/tests/ModelLoading.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using namespace Korvo::Math;

// The casts also match derived types, so a user model that extends Vec3 is read as x, y, z. A
// quaternion comes out with w last, which makes the identity {0, 0, 0, 1}. Any other object
// records a non-fatal failure and gives an empty list, which then also fails the size check in
// expectNear.
std::vector<double> components(const Any& value) {
    auto object = value.asObject();
    if (auto v = std::dynamic_pointer_cast<Vec3>(object)) return {v->x(), v->y(), v->z()};
    if (auto q = std::dynamic_pointer_cast<Quat>(object)) return {q->x(), q->y(), q->z(), q->w()};
    if (auto v = std::dynamic_pointer_cast<Vec2>(object)) return {v->x(), v->y()};
    ADD_FAILURE() << "not a vector or quaternion";
    return {};
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A fatal assertion returns from this helper and not from the calling test. It keeps the loop
    // from indexing expected past its end when the sizes differ.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // The tolerance is absolute. Quarter turns need it: the cosine of the nearest double to
        // pi/2 is about 6e-17, not 0.
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "component " << i;
    }
}

TEST(MathModels, OperatorsAndStaticMethodsEvaluate) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    p is Math.Vec3: Math.Vec3.fromXYZ(1, 2, 3) * 2.0\n"
        "    q is Math.Vec3: 2 * Math.Vec3.fromXYZ(1, 0, 0) + Math.Vec3.Y_AXIS()\n"
        "    d is Real: Math.Vec3.fromXYZ(1, 2, 3) * Math.Vec3.fromXYZ(4, 5, 6)\n"
        "    n is Math.Vec3: -Math.Vec3.fromXYZ(1, 2, 3)\n"
        "    s is Real: Math.Functions.sqrt(16)\n"
        "    m is Real: Math.Functions.median([3, 1, 2])\n");
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty list.
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    expectNear(components(loaded.root->getDynamic("p")), {2, 4, 6});
    // The product binds before the sum: 2 * (1, 0, 0) + (0, 1, 0) = (2, 1, 0). With the number on
    // the left this needs the Real-by-Vec3 operator, while p above uses the one with the number on
    // the right.
    expectNear(components(loaded.root->getDynamic("q")), {2, 1, 0});
    // Multiplying two vectors gives the dot product, a Real: 1*4 + 2*5 + 3*6 = 32.
    EXPECT_EQ(loaded.root->getDynamic("d"), Any(32.0));
    expectNear(components(loaded.root->getDynamic("n")), {-1, -2, -3});
    EXPECT_EQ(loaded.root->getDynamic("s"), Any(4.0));
    EXPECT_EQ(loaded.root->getDynamic("m"), Any(2.0));
}

TEST(MathModels, MembersTakeTheBundleDefaults) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    v is Math.Vec3\n"
        "    r is Math.Quat\n"
        "    t is Math.AffineTransform\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    expectNear(components(loaded.root->getDynamic("v")), {0, 0, 0});
    expectNear(components(loaded.root->getDynamic("r")), {0, 0, 0, 1});
    auto t = std::dynamic_pointer_cast<AffineTransform>(loaded.root->getDynamic("t").asObject());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->position(), nullptr);
    ASSERT_NE(t->rotation(), nullptr);
    EXPECT_EQ(t->rotation()->w(), 1.0);
    EXPECT_TRUE(t->isInitialized());
}

TEST(MathModels, MemberMethodsAndQuaternionOperatorsEvaluate) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    a is Math.Vec3: Math.Vec3.fromXYZ(1, 0, 0).cross(Math.Vec3.Y_AXIS())\n"
        "    l is Real: Math.Vec3.fromXYZ(3, 0, 4).length()\n"
        "    r is Math.Vec3: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS()).rotate(Math.Vec3.X_AXIS())\n"
        "    h is Math.Quat: Math.Quat.fromXYZW(0, 0, 0, 2) / 2\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    expectNear(components(loaded.root->getDynamic("a")), {0, 0, 1});
    EXPECT_EQ(loaded.root->getDynamic("l"), Any(5.0));
    // A quarter turn about Z takes the X axis onto the Y axis; a turn in the opposite sense would
    // give (0, -1, 0).
    expectNear(components(loaded.root->getDynamic("r")), {0, 1, 0});
    expectNear(components(loaded.root->getDynamic("h")), {0, 0, 0, 1});
}

TEST(MathModels, UserModelsExtendMathTypesAndTransformsCompose) {
    auto loaded = KorvoBundleTest::loadModel(
        "MyVec is Math.Vec3:\n"
        "    label is String: \"tip\"\n"
        "    z: 5.0\n"
        "Test:\n"
        "    v is MyVec\n"
        "    t is Math.AffineTransform: Math.AffineTransform.from(Math.Vec3.fromXYZ(1, 0, 0), "
        "Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS()))\n"
        "    u is Math.AffineTransform: t * t.inverse()\n"
        "    p is Math.Vec3: t.transformVec3Point(Math.Vec3.X_AXIS())\n"
        "    e is Real: Math.Matrix4x4.fromVec3Quat(Math.Vec3.fromXYZ(1, 2, 3), Math.Quat.fromXYZW(0, 0, 0, 1))"
        ".transpose().getAffineTranslation().length()\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    ASSERT_NE(loaded.root, nullptr);
    auto v = loaded.root->getDynamic("v").asObject();
    ASSERT_NE(std::dynamic_pointer_cast<Vec3>(v), nullptr) << "made by the Vec3 factory";
    // x and y keep the 0 inherited from Math.Vec3, and z shows the override made in MyVec. The
    // label is no member of the C++ class, so it is read by name below.
    expectNear(components(loaded.root->getDynamic("v")), {0, 0, 5});
    EXPECT_EQ(v->getDynamic("label"), Any(std::string("tip")));
    auto u = std::dynamic_pointer_cast<AffineTransform>(loaded.root->getDynamic("u").asObject());
    ASSERT_NE(u, nullptr);
    // components takes an Any, so the typed pointer is first converted to a pointer to Object. A
    // transform times its inverse must give the identity: zero position and rotation (0, 0, 0, 1).
    expectNear(components(Any(std::shared_ptr<Object>(u->position()))), {0, 0, 0});
    expectNear(components(Any(std::shared_ptr<Object>(u->rotation()))), {0, 0, 0, 1});
    // The point is rotated first and translated second: (1, 0, 0) turns to (0, 1, 0), and adding
    // (1, 0, 0) gives (1, 1, 0). The reverse order would give (0, 2, 0).
    expectNear(components(loaded.root->getDynamic("p")), {1, 1, 0});
    EXPECT_EQ(loaded.root->getDynamic("e"), Any(0.0)) << "transpose moves the translation to the bottom row";
}

TEST(MathModels, RefusedEntryIsReportedAsAMissingImplementation) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    m is Math.Matrix3x3: Math.Matrix3x3.fromRows([1, 2, 3], [4, 5], [7, 8, 9])\n");
    // The second row has two numbers where three are needed. The code is searched for in the whole
    // list, so the test still passes if the load reports further errors.
    EXPECT_NE(std::find(loaded.errors.begin(), loaded.errors.end(), 30006ul), loaded.errors.end());
}

}  // namespace
