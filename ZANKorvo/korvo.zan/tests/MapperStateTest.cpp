// The mapper's construction and accessors, and the conversions of model
// values to engine values.

#include "korvo.zan/tests/MapperFixture.h"

namespace {

using KorvoZan::KorvoToZanMapper;
using Korvo::Math::Vec3;

// With only a simulation and a file name, the mapper makes its own empty error reporter and has no
// cache and no event listeners.
TEST(MapperState, BuiltWithTwoArgumentsItHasNoCacheAndItsOwnReporter) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoToZanMapper mapper(simulation.get(), "arm.korvo");
    EXPECT_EQ(mapper.getSimulation(), simulation.get());
    EXPECT_EQ(mapper.getZanCache(), nullptr);
    ASSERT_NE(mapper.getErrorReporter(), nullptr);
    EXPECT_EQ(mapper.getErrorReporter()->getErrorCount(), 0u);
    EXPECT_TRUE(mapper.getEventListeners().empty());
    // The temporary mapper lives until the end of this statement, so both reporters exist when
    // compared and two separate ones cannot share an address.
    EXPECT_NE(KorvoToZanMapper(simulation.get(), "other.korvo").getErrorReporter(), mapper.getErrorReporter());
}

TEST(MapperState, SharesTheReporterAndCacheItIsGiven) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    auto reporter = std::make_shared<Korvo::ErrorReporter>();
    auto cache = std::make_shared<KorvoZan::ZanCache>();
    KorvoToZanMapper mapper(simulation.get(), "arm.korvo", cache, "", reporter);
    EXPECT_EQ(mapper.getErrorReporter(), reporter);
    EXPECT_EQ(mapper.getZanCache(), cache);
}

TEST(MapperConversions, VectorsRotationsMatricesAndTransforms) {
    // The second argument scales each component: (2, 4, 6) times 0.5 is (1, 2, 3). A null vector
    // gives the default engine vector.
    EXPECT_EQ(KorvoToZanMapper::mapVec3(Vec3::fromXYZ(2, 4, 6), 0.5), zan::Vec3(1, 2, 3));
    EXPECT_EQ(KorvoToZanMapper::mapVec3(nullptr, 1.0), zan::Vec3());
    EXPECT_EQ(KorvoToZanMapper::mapQuat(Korvo::Math::Quat::fromXYZW(0.1, 0.2, 0.3, 0.4)),
              zan::Quat(0.1, 0.2, 0.3, 0.4));
    // Nine different values, so a swap of rows and columns would show.
    EXPECT_EQ(KorvoToZanMapper::mapMatrix3x3(Korvo::Math::Matrix3x3::fromRowMajor(1, 2, 3, 4, 5, 6, 7, 8, 9)),
              zan::Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(KorvoToZanMapper::mapName("Robot.arm").str(), "Robot.arm");

    // A turn of 0.5 rad about z is the quaternion (0, 0, sin 0.25, cos 0.25), because a quaternion
    // holds half the angle.
    auto transform = Korvo::Math::AffineTransform::from(Vec3::fromXYZ(1, 2, 3),
                                                        Korvo::Math::Quat::angleAxis(0.5, Vec3::Z_AXIS()));
    const zan::AffineMatrix4x4 matrix = KorvoToZanMapper::mapTransform(*transform);
    EXPECT_EQ(matrix.getTranslate(), zan::Vec3(1, 2, 3));
    // The rotation is read back out of a matrix, hence the tolerance; the frame below must match
    // exactly.
    EXPECT_NEAR(matrix.getRotate().z(), std::sin(0.25), 1e-15);
    zan::ref_ptr<zan::Frame> frame = new zan::Frame();
    KorvoToZanMapper::mapLocalTransform(*frame, *transform);
    EXPECT_EQ(frame->getLocalTranslate(), zan::Vec3(1, 2, 3));
    EXPECT_EQ(frame->getLocalRotate(), zan::Quat(0, 0, std::sin(0.25), std::cos(0.25)));

    const zan::Line line =
        KorvoToZanMapper::mapLine(Korvo::Math::Line::fromPoints(Vec3::fromXYZ(0, 0, 1), Vec3::fromXYZ(0, 2, 1)));
    EXPECT_EQ(line, zan::Line(zan::Vec3(0, 0, 1), zan::Vec3(0, 2, 1)));
}

TEST(MapperConversions, ATensorIsSetByItsDiagonalOnly) {
    using Korvo::Math::Matrix3x3;
    // Ones off the diagonal do not count while the diagonal is zero.
    EXPECT_FALSE(KorvoToZanMapper::inertiaTensorIsSet(Matrix3x3::fromRowMajor(0, 1, 1, 1, 0, 1, 1, 1, 0)));
    EXPECT_TRUE(KorvoToZanMapper::inertiaTensorIsSet(Matrix3x3::diag(0, 0, 1)));
    // NaN on the diagonal counts as set. A test for a value above zero would miss it, since such
    // comparisons with NaN are false.
    EXPECT_TRUE(KorvoToZanMapper::inertiaTensorIsSet(Matrix3x3::diag(0, std::nan(""), 0)));
    EXPECT_FALSE(KorvoToZanMapper::inertiaTensorIsSet(nullptr));
}

TEST(MapperConversions, OpenLimitsBecomeTheEnginesInfinity) {
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(KorvoToZanMapper::mapLimit(largest), zan::Infinity);
    EXPECT_EQ(KorvoToZanMapper::mapLimit(-largest), -zan::Infinity);
    // Only the largest double means an open limit. 1e300 is huge but still a limit of its own and
    // passes unchanged.
    EXPECT_EQ(KorvoToZanMapper::mapLimit(1e300), 1e300);
    EXPECT_EQ(KorvoToZanMapper::mapLimit(-2.5), -2.5);
}

}  // namespace
