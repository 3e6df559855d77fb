// Robot descriptions that are wrong in one way each, imported into a model
// and loaded: each gives its clear error record or warning, the load reports
// an error where the robot cannot be built as written, and nothing crashes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <urdf_model/model.h>

#include "UrdfFixtures.h"
#include "korvo.nodes/Document.h"

namespace {

using UrdfTest::robot;

std::string massiveLink(const std::string& name, const std::string& mass, const std::string& ixx) {
    return "<link name=\"" + name + "\"><inertial><mass value=\"" + mass + "\"/><inertia ixx=\"" + ixx +
           "\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial>"
           "<collision><geometry><box size=\"0.1 0.1 0.1\"/></geometry></collision></link>\n";
}

const std::string twoLinks = massiveLink("a", "1", "1") + massiveLink("b", "1", "1");

struct BadInput {
    const char* name;
    std::string urdf;
    std::string record;  // "[level] text" the log must hold
    bool loadFails;      // the load reports an error
};

const BadInput badInputs[] = {
    {"NotXml", "this is { not xml", "[error] Error document empty.", true},
    {"RejectedByUrdfdom",
     robot(twoLinks + "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child link=\"b\"/></joint>"),
     "[error] Joint [j] is of type REVOLUTE but it does not specify limits", true},
    {"JointNamingAMissingLink",
     robot(massiveLink("a", "1", "1") + "<joint name=\"j\" type=\"fixed\"><parent link=\"a\"/><child link=\"ghost\"/>"
                                          "</joint>"),
     "[error] Failed to build tree: child link [ghost] of joint [j] not found", true},
    {"Loop",
     robot(twoLinks + "<joint name=\"j\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/></joint>"
                      "<joint name=\"k\" type=\"fixed\"><parent link=\"b\"/><child link=\"a\"/></joint>"),
     "[error] Failed to find root link: No root link found. The robot xml is not a valid tree.", true},
    // urdfdom keeps the link with a mass of 0 and without its collision.
    {"NaNMass", robot(massiveLink("a", "nan", "1")), "[error] Inertial: mass [nan] is not a float", true},
    {"NaNInertia", robot(massiveLink("a", "1", "nan")), "[error] Could not parse inertial element for Link [a]",
     true},
    {"NegativeMass", robot(massiveLink("a", "-1", "1")),
     "[error] Link a has a negative mass or moment of inertia (mass -1, ixx 1, iyy 1, izz 1)", true},
    {"NegativeInertia", robot(massiveLink("a", "1", "-1")),
     "[error] Link a has a negative mass or moment of inertia (mass 1, ixx -1, iyy 1, izz 1)", true},
    {"MeshLeavingItsPackage",
     robot("<link name=\"a\"><collision><geometry><mesh filename=\"package://arm/../../etc/passwd\"/></geometry>"
           "</collision></link>"),
     "[warning] Mesh path package://arm/../../etc/passwd leaves the directory of package arm; it is left unresolved",
     true},
    {"AxisWithoutAFiniteDirection",
     robot(twoLinks + "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child link=\"b\"/>"
                      "<axis xyz=\"1.7e308 1.7e308 1.7e308\"/><origin rpy=\"1 1 1\"/>"
                      "<limit lower=\"0\" upper=\"1\" effort=\"1\" velocity=\"1\"/></joint>"),
     "[error] Skipping joint j: its axis (1.7e+308, 1.7e+308, 1.7e+308) gives no finite direction", false},
    {"NamesThatAreNoIdentifiers",
     robot(massiveLink("left wheel", "1", "1") + massiveLink("2nd.link", "1", "1") +
           "<joint name=\"a-\\&quot;j\" type=\"fixed\"><parent link=\"left wheel\"/><child link=\"2nd.link\"/>"
           "</joint>"),
     "[warning] URDF link name \"2nd.link\" is written as _2nd_link", false},
};

class UrdfBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(UrdfBadInput, GivesItsRecordAndNeverACrash) {
    const BadInput& c = GetParam();
    UrdfTest::RobotScene scene(c.urdf,
                               "Scene is Robot:\n"
                               "    arm is Urdf.PackagePath:\n"
                               "        name: \"arm\"\n"
                               "        path: \"/data/arm\"\n");
    EXPECT_TRUE(scene.log.contains(c.record)) << scene.log.text();
    EXPECT_EQ(!scene.result.errors().empty(), c.loadFails) << scene.printed;
    scene.run(0.1);
}

INSTANTIATE_TEST_SUITE_P(Inputs, UrdfBadInput, testing::ValuesIn(badInputs),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(UrdfBadInput, AJointWhoseLinkHasNoModelIsReportedAndSkipped) {
    // A joint to a link the model does not hold: urdfdom never hands over
    // such a model, a hand-made one can.
    urdf::ModelInterface model;
    model.name_ = "r";
    auto link = std::make_shared<urdf::Link>();
    link->name = "a";
    auto joint = std::make_shared<urdf::Joint>();
    joint->name = "j";
    joint->type = urdf::Joint::REVOLUTE;
    joint->parent_link_name = "a";
    joint->child_link_name = "ghost";
    link->child_joints.push_back(joint);
    model.links_["a"] = link;
    model.joints_["j"] = joint;

    KorvoTest::LogCapture log;
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    auto document = plugin.mapModel(model, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(log.contains("[error] Skipping joint j: its link ghost has no link model"));
    Korvo::NodeToStringVisitor printer;
    document->accept(printer);
    document->unbind();
    EXPECT_EQ(printer.getText(), "r is Robotics.Robots.Robot:\n    a is a\n\na is Robotics.Links.RigidLink\n\n");
}

}  // namespace
