// Hands of 16 and 20 small hinged links on a wrist, let go at 0.3 rad,
// swing as DART and MuJoCo swing the same URDF: every finger joint within
// the larger of 1e-3 rad and the distance between the two references after
// 0.5 s at a step of 0.1 ms. The palm and its fingers are one island of
// joints, which the direct solver integrates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UrdfFixtures.h"
#include "UrdfHands.h"
#include "zanSDK/Assembly.h"

namespace UrdfHandTest {

using UrdfTest::RobotScene;

// Each finger joint's angle after 0.5 s, by DART 6.12 at a step of 0.01 ms
// and by MuJoCo 2.2.2 with RK4 at 0.1 ms, contacts off (measured by
// bench/SmallLinkHandBench where both are installed).
struct Reference {
    const char* joint;
    double dart;
    double mujoco;
};
constexpr Reference sixteenLinks[] = {
    {"f0_l0_joint", 0.149999, 0.149978}, {"f0_l1_joint", -0.085071, -0.085056}, {"f0_l2_joint", -0.149510, -0.149502},
    {"f0_l3_joint", -0.185472, -0.185461}, {"f1_l0_joint", 0.164574, 0.164553}, {"f1_l1_joint", -0.112457, -0.112441},
    {"f1_l2_joint", -0.151012, -0.151001}, {"f1_l3_joint", -0.188570, -0.188553}, {"f2_l0_joint", 0.181483, 0.181463},
    {"f2_l1_joint", -0.143756, -0.143738}, {"f2_l2_joint", -0.159034, -0.159020}, {"f2_l3_joint", -0.203010, -0.202986},
    {"f3_l0_joint", 0.201022, 0.201004}, {"f3_l1_joint", -0.182001, -0.181980}, {"f3_l2_joint", -0.174238, -0.174221},
    {"f3_l3_joint", -0.231040, -0.231008},
};
constexpr Reference twentyLinks[] = {
    {"f0_l0_joint", 0.156689, 0.156669}, {"f0_l1_joint", -0.054845, -0.054832}, {"f0_l2_joint", -0.142108, -0.142101},
    {"f0_l3_joint", -0.190327, -0.190317}, {"f1_l0_joint", 0.172434, 0.172414}, {"f1_l1_joint", -0.076769, -0.076755},
    {"f1_l2_joint", -0.143692, -0.143682}, {"f1_l3_joint", -0.198081, -0.198066}, {"f2_l0_joint", 0.190007, 0.189988},
    {"f2_l1_joint", -0.103302, -0.103286}, {"f2_l2_joint", -0.151937, -0.151923}, {"f2_l3_joint", -0.215807, -0.215787},
    {"f3_l0_joint", 0.209390, 0.209372}, {"f3_l1_joint", -0.137599, -0.137581}, {"f3_l2_joint", -0.166973, -0.166957},
    {"f3_l3_joint", -0.245087, -0.245061}, {"f4_l0_joint", 0.230192, 0.230177}, {"f4_l1_joint", -0.183997, -0.183975},
    {"f4_l2_joint", -0.190635, -0.190617}, {"f4_l3_joint", -0.288261, -0.288228},
};

struct HandCase {
    int fingers;
    std::vector<Reference> references;
};

class UrdfHand : public testing::TestWithParam<HandCase> {};

TEST_P(UrdfHand, SwingsAsDartAndMujocoSwingIt) {
    const int fingers = GetParam().fingers;
    std::string model = "Scene is Robot:\n";
    for (const auto& link : UrdfTest::handLinks(fingers))
        model += "    " + link.joint + ".mate.initial_angle: " + std::to_string(UrdfTest::handStartAngle) + "\n";
    RobotScene scene(UrdfTest::handUrdf(fingers, true), model);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const double step = 1e-4;
    scene.simulation->setTimeStep(step);
    for (int i = 0; i < int(std::lround(UrdfTest::handSeconds / step)); ++i) scene.simulation->stepForward();
    for (const Reference& reference : GetParam().references) {
        const double angle = scene.joint(std::string("Scene.") + reference.joint + ".mate")->getAngle();
        const double tolerance = std::max(1e-3, std::abs(reference.dart - reference.mujoco));
        EXPECT_NEAR(angle, reference.dart, tolerance) << reference.joint;
    }
}

INSTANTIATE_TEST_SUITE_P(
    OfManyLinks, UrdfHand,
    testing::Values(HandCase{4, std::vector<Reference>(std::begin(sixteenLinks), std::end(sixteenLinks))},
                    HandCase{5, std::vector<Reference>(std::begin(twentyLinks), std::end(twentyLinks))}),
    [](const auto& info) { return "Of" + std::to_string(4 * info.param.fingers) + "Links"; });

}  // namespace UrdfHandTest
