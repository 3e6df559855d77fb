// Models in which many members refer to one object of many valued paths as
// a whole load cleanly at a cost that grows with their text: N members
// `r_i is Physics3D.Bodies.RigidBody[]: [root]` over a body of N assigned
// paths, and a robot of N revolute joints on one link, whose every joint
// refers to that link. Each size loads in a child process, so that a
// runaway allocation fails the case, and the child's largest resident set
// at four times the size stays within a few times the smaller one's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zanSDK/Simulation.h"

namespace {

std::string bodyReadWhole(int n) {
    std::string text = "Body is Physics3D.Bodies.RigidBody:\n";
    for (int i = 0; i < n; ++i)
        text += "    v" + std::to_string(i) + " is Real: " + std::to_string(i) + "\n";
    text += "World is Physics3D.System:\n    root is Body\n";
    for (int i = 0; i < n; ++i)
        text += "    r" + std::to_string(i) + " is Physics3D.Bodies.RigidBody[]: [root]\n";
    return text;
}

std::string starRobot(int joints) {
    const std::string mass = "<inertial><mass value=\"1\"/><inertia ixx=\"0.01\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" "
                             "iyz=\"0\" izz=\"0.01\"/></inertial>"
                             "<collision><geometry><box size=\"0.1 0.1 0.1\"/></geometry></collision>";
    std::string text = "<robot name=\"star\">\n<link name=\"hub\">" + mass + "</link>\n";
    for (int i = 0; i < joints; ++i) {
        const std::string n = std::to_string(i);
        text += "<link name=\"l" + n + "\">" + mass + "</link>\n<joint name=\"j" + n +
                "\" type=\"revolute\"><parent link=\"hub\"/><child link=\"l" + n + "\"/><origin xyz=\"" +
                std::to_string(0.2 * i) + " 0 0\"/><axis xyz=\"0 0 1\"/>"
                "<limit lower=\"-1\" upper=\"1\" effort=\"1\" velocity=\"1\"/></joint>\n";
    }
    return text + "</robot>\n";
}

// The load's errors, a line each, and the bodies it put in the simulation.
std::string loaded(zanSDK::Simulation& simulation, const KorvoZan::Result& result) {
    std::string report;
    KorvoZan::ZanKorvoErrorFormatter formatter;
    for (const auto& error : result.errors())
        report += formatter.format(*error) + "\n";
    simulation.add(result.assembly());
    return report + "bodies " + std::to_string(simulation.getRigidBodies().size());
}

std::string loadText(int n) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    return loaded(*simulation,
                  KorvoZan::load_korvo_string(simulation.get(), bodyReadWhole(n), KorvoTest::bundles, "World"));
}

std::string loadStar(int joints) {
    KorvoTest::TempTree tree;
    const auto robot = tree.write("star.urdf", starRobot(joints));
    const auto model = tree.write("world.korvo", "import \"" + robot.string() +
                                                     "\" as Star\nWorld is Physics3D.System:\n    star is Star\n");
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    return loaded(*simulation, KorvoZan::load_korvo_file(simulation.get(), model.string(), KorvoTest::bundles));
}

struct Series {
    const char* name;
    std::string (*load)(int);
    int small;
    int (*bodies)(int);  // the bodies a load of that size makes
};

const Series series[] = {
    {"ReferencesToABodyAsAWhole", loadText, 2000, [](int) { return 1; }},
    {"AStarOfRevoluteJointsOnOneLink", loadStar, 500, [](int joints) { return joints + 1; }},
};

class WholeObjectReferences : public testing::TestWithParam<Series> {};

TEST_P(WholeObjectReferences, LoadCleanlyAtACostThatGrowsWithTheText) {
    const Series& s = GetParam();
    long peak[2] = {};
    for (int k = 0; k < 2; ++k) {
        const int n = k == 0 ? s.small : 4 * s.small;
        SCOPED_TRACE(n);
        const KorvoTest::ChildRun run = KorvoTest::inChild([&] { return s.load(n); }, 120);
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        EXPECT_EQ(run.report, "bodies " + std::to_string(s.bodies(n)));
        peak[k] = run.peakKilobytes;
    }
    EXPECT_LT(peak[1], 6 * peak[0]) << peak[0] << " KiB, then " << peak[1] << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Models, WholeObjectReferences, testing::ValuesIn(series),
                         [](const testing::TestParamInfo<Series>& info) { return info.param.name; });

}  // namespace
