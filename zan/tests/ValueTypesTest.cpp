// The conventions of the engine's value types: row vectors, translation in
// the fourth row, quaternions (x, y, z, w) composed in turning order.

#include "zan/AffineMatrix4x4.h"
#include "zan/EulerAngles.h"
#include "zan/Init.h"
#include "zan/Name.h"
#include "zan/SPDMatrix3x3.h"
#include "zan/Uuid.h"
#include "zan/UuidGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using zan::AffineMatrix4x4;
using zan::Quat;
using zan::Vec3;

// Compares component by component and prints the index of the one that differs.
void expectNear(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
}

TEST(ValueTypes, QuaternionTurnsVectorsAndComposesInTurningOrder) {
    Quat quarterZ(M_PI / 2, Vec3::Z_AXIS());
    Quat quarterX(M_PI / 2, Vec3::X_AXIS());
    expectNear(quarterZ.rotate(Vec3::X_AXIS()), Vec3::Y_AXIS());
    // Turn about z first, then about x: x -> y -> z.
    expectNear((quarterZ * quarterX).rotate(Vec3::X_AXIS()), Vec3::Z_AXIS());
    // Neither vector has unit length, so the from-to constructor must use directions only and
    // still yield a pure rotation.
    expectNear(Quat(Vec3(1, 1, 0), Vec3(0, 0, 2)).rotate(Vec3(1, 1, 0).normal()), Vec3::Z_AXIS());
    // Opposite vectors have a zero cross product, which gives no turning axis. The constructor has
    // to pick some perpendicular axis for the half turn.
    expectNear(Quat(Vec3::X_AXIS(), -Vec3::X_AXIS()).rotate(Vec3::X_AXIS()), -Vec3::X_AXIS());
}

TEST(ValueTypes, AffineProductAppliesLeftThenRight) {
    AffineMatrix4x4 a(Quat(M_PI / 2, Vec3::Z_AXIS()), Vec3(1, 0, 0));
    AffineMatrix4x4 b(Quat(M_PI / 2, Vec3::X_AXIS()), Vec3(0, 0, 5));
    AffineMatrix4x4 ab = a * b;
    // The translation of a goes through b like any point: (1, 0, 0) lies on b's x axis, so it
    // stays there and b's offset makes it (1, 0, 5).
    expectNear(ab.getTranslate(), b.transformPoint(a.getTranslate()));
    expectNear(ab.transformPoint(Vec3(1, 2, 3)), b.transformPoint(a.transformPoint(Vec3(1, 2, 3))));
    expectNear((ab * ab.inverse()).transformPoint(Vec3(4, 5, 6)), Vec3(4, 5, 6));
    // Translation sits in the fourth row.
    EXPECT_EQ(a(3, 0), 1);
    // Storage is row by row, so row 3, column 0 is element 3 * 4 + 0 = 12.
    EXPECT_EQ(a.ptr()[12], 1);
    Quat q;
    ab.get(q);
    // Rotations are compared by what they do to a vector, because q and -q are the same rotation
    // with different components.
    expectNear(q.rotate(Vec3(0, 1, 0)), (Quat(M_PI / 2, Vec3::Z_AXIS()) * Quat(M_PI / 2, Vec3::X_AXIS())).rotate(Vec3(0, 1, 0)));
}

TEST(ValueTypes, RotationMatrixRowsAreTheTurnedAxes) {
    zan::Matrix3x3 m(Quat(M_PI / 2, Vec3::Z_AXIS()));
    // With row vectors, x times the matrix picks out row 0, so that row is the image of the x
    // axis.
    expectNear(m.row(0), Vec3::Y_AXIS());
    expectNear(Vec3::X_AXIS() * m, Vec3::Y_AXIS());
}

TEST(ValueTypes, EulerConvention20IsRollPitchYawAboutFixedAxes) {
    struct Case {
        Quat rotation;
        Vec3 angles;
    };
    const Case cases[] = {
        {Quat(0.3, Vec3::X_AXIS()), {0.3, 0, 0}},
        {Quat(-0.4, Vec3::Y_AXIS()), {0, -0.4, 0}},
        {Quat(1.2, Vec3::Z_AXIS()), {0, 0, 1.2}},
        {Quat(0.1, Vec3::X_AXIS()) * Quat(0.2, Vec3::Y_AXIS()) * Quat(0.3, Vec3::Z_AXIS()), {0.1, 0.2, 0.3}},
    };
    // The last case has three nonzero angles and so pins the order: x first, then y, then z. The
    // single-axis cases would pass with any order.
    for (const Case& c : cases) {
        zan::EulerAngles e(c.rotation, 20);
        expectNear(e.asVec3(), c.angles);
        expectNear(e.getQuat().rotate(Vec3(1, 2, 3)), c.rotation.rotate(Vec3(1, 2, 3)));
    }
}

TEST(ValueTypes, SymmetricMatrixKeepsDiagonalAndUpperTriangle) {
    // The 9s below the diagonal differ from their mirrored entries, so reading (1, 0) as 2 shows
    // that the lower triangle is ignored.
    zan::SPDMatrix3x3 s(zan::Matrix3x3(1, 2, 3, 9, 4, 5, 9, 9, 6));
    EXPECT_EQ(s(1, 0), 2);
    EXPECT_EQ(s(2, 0), 3);
    EXPECT_EQ(s(2, 1), 5);
    EXPECT_EQ(s.getDiagonal(), Vec3(1, 4, 6));
    EXPECT_TRUE(zan::SPDMatrix3x3(Vec3(1, 2, 3)).isPositiveDefinite());
    EXPECT_FALSE(zan::SPDMatrix3x3(1, 2, 0, 1, 0, 1).isPositiveDefinite());
    // A zero on the diagonal makes the matrix only semi-definite, which the strict test must
    // refuse.
    EXPECT_FALSE(zan::SPDMatrix3x3(Vec3(1, 1, 0)).isPositiveDefinite());
}

TEST(ValueTypes, UuidTextIsEightFourFourFourTwelveAndParsesBack) {
    zan::Uuid u = zan::UuidGenerator().generate();
    std::string text = u.str();
    // 8 + 4 + 4 + 4 + 12 hex digits and four dashes make 36 characters. Character 14 opens the
    // third group and holds the UUID version, 4 for random ones.
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(text[i], '-');
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(zan::Uuid(text), u);
    // The third text has the right length but no dashes, and the fourth has its dashes in place
    // but starts with letters that are not hex digits. Bad text gives a nil Uuid rather than an
    // error.
    for (const char* bad : {"", "not-a-uuid", "0123456789abcdef0123456789abcdef0123", "zz345678-1234-1234-1234-123456789abc"})
        EXPECT_TRUE(zan::Uuid(bad).isNil()) << bad;
    // Upper-case digits are accepted, and printing turns them to lower case.
    EXPECT_EQ(zan::Uuid("ABCDEF01-2345-6789-ABCD-EF0123456789").str(), "abcdef01-2345-6789-abcd-ef0123456789");
}

TEST(ValueTypes, EveryGeneratorGivesFreshUuids) {
    std::set<std::string> seen;
    // A new generator is made on each pass, so generators that all started from one fixed seed
    // would repeat themselves; insert() reports a duplicate through second.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(zan::UuidGenerator().generate().str()).second);
}

TEST(ValueTypes, NameEndsAtTheFirstNul) {
    // The length 8 is passed so that the string really holds the NUL and the tail; built from the
    // literal alone it would end at "arm" before Name saw it.
    EXPECT_EQ(zan::Name(std::string("arm\0tail", 8)).str(), "arm");
    EXPECT_TRUE(zan::Name().empty());
}

TEST(EngineState, RunsFromTheStartAndShutdownIsUndoneByInit) {
    EXPECT_FALSE(zan::isShutdown());
    zan::shutdown();
    EXPECT_TRUE(zan::isShutdown());
    // The shutdown state outlives this test, so init() also puts it back for tests that run later
    // in the same process.
    zan::init();
    EXPECT_FALSE(zan::isShutdown());
}

} // namespace
