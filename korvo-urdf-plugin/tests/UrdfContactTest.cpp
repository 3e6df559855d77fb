// Robots at rest stay at rest: two links that overlap in the robot's zero
// pose are not thrown apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "UrdfFixtures.h"
#include "zanSDK/Assembly.h"

namespace UrdfContactTest {

using UrdfTest::RobotScene;

// A bar 0.3 m long hanging from its hinge about y at x.
std::string hangingBar(const std::string& name, const std::string& x) {
    return UrdfTest::link(name,
                          "<inertial><origin xyz=\"0 0 -0.15\"/><mass value=\"1\"/><inertia ixx=\"0.0077\" ixy=\"0\" "
                          "ixz=\"0\" iyy=\"0.0077\" iyz=\"0\" izz=\"0.0004\"/></inertial><collision><origin "
                          "xyz=\"0 0 -0.15\"/><geometry><box size=\"0.05 0.05 0.3\"/></geometry></collision>") +
           UrdfTest::joint("hang_" + name, "revolute", "base", name, x + " 0 0", "0 1 0",
                           "lower=\"-3\" upper=\"3\" effort=\"5\" velocity=\"1\"");
}

// Two bars 5 cm wide on hinges 42 mm apart, bolted to the world by their
// base: side by side, they overlap by 8 mm, and no joint joins them.
TEST(UrdfContact, LinksThatOverlapInTheZeroPoseStayAtRest) {
    const std::string urdf = UrdfTest::robot(
        "  <link name=\"world\"/>\n  <joint name=\"bolt\" type=\"fixed\"><parent link=\"world\"/><child "
        "link=\"base\"/><origin xyz=\"0 0 1\"/></joint>\n" +
        UrdfTest::link("base", "<inertial><mass value=\"5\"/><inertia ixx=\"0.1\" ixy=\"0\" ixz=\"0\" iyy=\"0.1\" "
                               "iyz=\"0\" izz=\"0.1\"/></inertial>") +
        hangingBar("left", "-0.021") + hangingBar("right", "0.021"));
    RobotScene scene(urdf, "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    double turned = 0;
    for (int i = 0; i < 60; ++i) {
        scene.run(1.0 / 60);
        for (const char* joint : {"Scene.hang_left.mate", "Scene.hang_right.mate"})
            turned = std::max(turned, std::abs(scene.joint(joint)->getAngle()));
    }
    EXPECT_LT(turned, 1e-4);
    EXPECT_LT(scene.body("Scene.left")->getVelocity().length(), 1e-4);
}

}  // namespace UrdfContactTest
