// An overlap that no motion made is left alone, one that the step's motion
// made is worked off: a box set 5 mm into a static box turned about z stays
// where it was set when it came from afar, and is pushed out when the broad
// phase already had the two together, without contact, in the step before.

#include "Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zan::Quat;
using zan::Vec3;

// The static box turned by 45 degrees about z reaches 0.1 / sqrt(2) further
// along the diagonal than an upright box's corner at (d - 0.1, d - 0.1): the
// two touch at d = 0.1 + 0.1 / sqrt(2), and their bounding boxes meet from
// d = 0.1 + 0.1 * sqrt(2).
const double TOUCHING = 0.1 + 0.1 / std::sqrt(2.0);
const double OVERLAP = 0.005;

struct RestDepthCase {
    const char* name;
    double before;
    bool stays;
};

class ContactRestDepth : public testing::TestWithParam<RestDepthCase> {};

TEST_P(ContactRestDepth, AnOverlapIsKeptOnlyWhereNoMotionMadeIt) {
    const RestDepthCase& c = GetParam();
    auto sim = zanTest::simulation();
    sim->setUniformGravity(Vec3());
    zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0}, zan::RigidBody::STATIC, Quat(M_PI / 4, Vec3::Z_AXIS()));
    auto moving = zanTest::box(*sim, {0.1, 0.1, 0.1}, {c.before, c.before, 0});
    sim->stepForward();
    const double inside = TOUCHING - OVERLAP / std::sqrt(2.0);
    moving->setPosition({inside, inside, 0});
    zanTest::step(*sim, 30);
    const double moved = (moving->getPosition() - Vec3(inside, inside, 0)).length();
    if (c.stays) {
        EXPECT_LT(moved, 1e-9);
        EXPECT_LT(moving->getVelocity().length(), 1e-9);
    } else {
        // Out along the diagonal by most of the overlap.
        EXPECT_GT(moved, 0.8 * OVERLAP);
        EXPECT_GT(moving->getVelocity().x(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ZanEngine, ContactRestDepth,
                         testing::Values(RestDepthCase{"SetThereFromAfarItStays", 1.0, true},
                                         RestDepthCase{"NearBeforeItIsPushedOut", 0.2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
