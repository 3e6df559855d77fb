// Names and strings from a robot description can hold anything: the model
// text of the document still reads back as itself, every name becomes one
// plain identifier of its own, and every string keeps its text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UrdfFixtures.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"

namespace {

using testing::HasSubstr;

// Links and joints named with a blank, a dot, a hyphen, a quote, a leading
// digit, a keyword, a reserved word, a bundle name, an inherited member and
// the robot's own name; two names that read alike once made plain; meshes
// whose paths hold a quote, a backslash, and a leading quote or at sign.
const std::string awkward = R"(<robot name="r">
  <link name="a b"><collision><geometry><mesh filename="meshes/a&quot;b\c.obj"/></geometry></collision></link>
  <link name="a.b"><collision><geometry><mesh filename="&quot;quoted.obj"/></geometry></collision></link>
  <link name="a-b"><collision><geometry><mesh filename="@at.obj"/></geometry></collision></link>
  <link name="1st"/>
  <link name="is"/>
  <link name="this"/>
  <link name="Physics3D"/>
  <link name="local_transform"/>
  <link name="r"/>
  <link name="wrist"/>
  <joint name="j.1" type="fixed"><parent link="a b"/><child link="a.b"/></joint>
  <joint name="j 1" type="fixed"><parent link="a b"/><child link="a-b"/></joint>
  <joint name="wrist" type="revolute"><parent link="a b"/><child link="1st"/>
    <limit lower="-1" upper="1" effort="5" velocity="1"/></joint>
  <joint name="x" type="fixed"><parent link="a b"/><child link="is"/></joint>
  <joint name="y" type="fixed"><parent link="a b"/><child link="this"/></joint>
  <joint name="z" type="fixed"><parent link="a b"/><child link="Physics3D"/></joint>
  <joint name="w" type="fixed"><parent link="a b"/><child link="local_transform"/></joint>
  <joint name="v" type="fixed"><parent link="a b"/><child link="r"/></joint>
  <joint name="u" type="fixed"><parent link="a b"/><child link="wrist"/></joint>
</robot>
)";

TEST(UrdfNames, EveryNameBecomesOnePlainIdentifierOfItsOwn) {
    KorvoTest::LogCapture log;
    const std::string text = UrdfTest::documentText(awkward);
    // Links in the order of their URDF names.
    EXPECT_THAT(text, HasSubstr("r is Robotics.Robots.Robot:\n"
                                "    _1st is _1st\n"
                                "    Physics3D_2 is Physics3D_2\n"
                                "    a_b is a_b\n"
                                "    a_b_2 is a_b_2\n"
                                "    a_b_3 is a_b_3\n"
                                "    is_ is is_\n"
                                "    local_transform_2 is local_transform_2\n"
                                "    r_2 is r_2\n"
                                "    this_ is this_\n"
                                "    wrist is wrist\n"));
    // Joints from the root outwards, each link's in their order.
    EXPECT_THAT(text, HasSubstr("    j_1.links: [a_b, a_b_2]\n"));
    EXPECT_THAT(text, HasSubstr("    j_1_2.links: [a_b, a_b_3]\n"));
    EXPECT_THAT(text, HasSubstr("    `Joint wrist`.range.start: -1.0000000000\n"));
    EXPECT_TRUE(log.contains("[warning] URDF link name \"a-b\" is written as a_b_2"));
    EXPECT_TRUE(log.contains("[warning] URDF joint name \"j.1\" is written as j_1_2"));
}

TEST(UrdfNames, TheModelTextReadsBackAsItselfAndLoadsWithEveryStringIntact) {
    const std::string text = UrdfTest::documentText(awkward);
    Korvo::ErrorReporter reporter;
    auto reparsed = Korvo::Parser::parseDocument(text, "printed", reporter);
    EXPECT_EQ(reporter.getErrorCount(), 0u);
    Korvo::NodeToStringVisitor printer;
    reparsed->accept(printer);
    EXPECT_EQ(printer.getText(), text);

    KorvoTest::LogCapture log;
    auto [robot, errors] = KorvoZan::parse_and_evaluate_string(UrdfTest::bundles, text, "r");
    ASSERT_TRUE(errors.empty()) << errors.size();
    ASSERT_NE(robot, nullptr);
    // Relative to the folder of the imported file, here the working directory.
    const std::string folder = std::filesystem::current_path().generic_string() + "/";
    EXPECT_EQ(robot->getString("a_b.contact_geometry.path"), folder + "meshes/a\"b\\c.obj");
    EXPECT_EQ(robot->getString("a_b_3.contact_geometry.path"), folder + "\"quoted.obj");
    EXPECT_EQ(robot->getString("a_b_2.contact_geometry.path"), folder + "@at.obj");
    for (const char* link : {"_1st", "is_", "this_", "Physics3D_2", "local_transform_2", "r_2", "wrist"}) {
        EXPECT_NE(robot->getObject(link), nullptr) << link;
    }
}

}  // namespace
