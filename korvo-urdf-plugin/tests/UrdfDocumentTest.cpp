// The document the plugin makes of a robot description, read as model text:
// the robot and link models, inertia and geometry, joints with their
// connectors and limits, kinematic locks, numbers and strings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UrdfFixtures.h"
#include "korvo.error/ErrorFormatter.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using UrdfTest::documentText;

using UrdfTest::link;
using UrdfTest::robot;

// An inertial element around a mass given as text, so that a test chooses the very digits the
// parser reads. The moments stay 1 whatever the mass; the lock tests count on that when they
// expect a massless link's moment as a share of 1 kg m^2.
std::string mass(const std::string& value) {
    return "<inertial><mass value=\"" + value +
           "\"/><inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial>";
}

// The origin is a whole element or nothing: left out, the collision carries no origin element and
// the document is expected to show an identity transform, as the sphere test checks.
std::string collision(const std::string& geometry, const std::string& origin = "") {
    return "<collision>" + origin + "<geometry>" + geometry + "</geometry></collision>";
}

// The links are fixed as parent a and child b, so a description that uses this needs links of just
// those names. The origin is a whole element, placed ahead of the axis; the range is -1 to 1 rad.
std::string hingeJoint(const std::string& name, const std::string& axis, const std::string& origin = "") {
    return "<joint name=\"" + name + "\" type=\"revolute\"><parent link=\"a\"/><child link=\"b\"/>" + origin +
           "<axis xyz=\"" + axis + "\"/><limit lower=\"-1\" upper=\"1\" effort=\"10\" velocity=\"1\"/></joint>\n";
}

// The joint's name is made of its two links, as in base_tool0, which keeps names apart as long as
// a pair is joined once. With no origin, the child's frame coincides with the parent's.
std::string fixed(const std::string& parent, const std::string& child) {
    return "<joint name=\"" + parent + "_" + child + "\" type=\"fixed\"><parent link=\"" + parent +
           "\"/><child link=\"" + child + "\"/></joint>\n";
}

// Compares the whole document, so that order counts as well as content: the robot's model comes
// first, then the links by name, arm ahead of base although the description declares base first.
TEST(UrdfDocument, TwoLinksAndAHingeGiveTheRobotAndLinkModelsInOrder) {
    const std::string urdf = robot(
        link("base", "<inertial><origin xyz=\"0 0 0.1\"/><mass value=\"1.5\"/>"
                     "<inertia ixx=\"1\" ixy=\"0.1\" ixz=\"0.2\" iyy=\"2\" iyz=\"0.3\" izz=\"3\"/></inertial>" +
                         collision("<box size=\"1 2 3\"/>")) +
        link("arm", collision("<cylinder radius=\"0.5\" length=\"2\"/>")) +
        "<joint name=\"elbow\" type=\"revolute\"><parent link=\"base\"/><child link=\"arm\"/>"
        "<origin xyz=\"0 0 1\"/><axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1.5\" effort=\"10\" velocity=\"1\"/>"
        "</joint>\n");
    // The joint's data is spread over three models. Range and effort go to the robot, the effort
    // of 10 as -10 and 10; the origin's z of 1 goes to base as end.position.z; arm gets axes for
    // its start but no position. The velocity limit has no line. Off-diagonal moments are written
    // twice, ixy as e01 and e10. The cylinder's rotation, x and w both 0.7071, is a quarter turn
    // about x, which takes the y axis to z, the axis of a URDF cylinder.
    EXPECT_EQ(documentText(urdf, "Arm"),
              "Arm is Robotics.Robots.Robot:\n"
              "    arm is arm\n"
              "    base is base\n"
              "    elbow.links: [base, arm]\n"
              "    elbow is Robotics.Joints.HingeJoint\n"
              "    elbow.range.start: -1.0000000000\n"
              "    elbow.range.end: 1.5000000000\n"
              "    elbow.actuator.min_effort: -10.0000000000\n"
              "    elbow.actuator.max_effort: 10.0000000000\n"
              "\n"
              "arm is Robotics.Links.RigidLink:\n"
              "    contact_geometry becomes Physics3D.Charges.Cylinder:\n"
              "        local_transform.position.x: 0.0000000000\n"
              "        local_transform.position.y: 0.0000000000\n"
              "        local_transform.position.z: 0.0000000000\n"
              "        local_transform.rotation.x: 0.7071000000\n"
              "        local_transform.rotation.y: 0.0000000000\n"
              "        local_transform.rotation.z: 0.0000000000\n"
              "        local_transform.rotation.w: 0.7071000000\n"
              "        radius: 0.5000000000\n"
              "        height: 2.0000000000\n"
              "\n"
              "    start.main_axis.x: 0.0000000000\n"
              "    start.main_axis.y: 0.0000000000\n"
              "    start.main_axis.z: 1.0000000000\n"
              "    start.normal.x: -1.0000000000\n"
              "    start.normal.y: 0.0000000000\n"
              "    start.normal.z: 0.0000000000\n"
              "\n"
              "base is Robotics.Links.RigidLink:\n"
              "    kinematics.local_cm_transform.position.x: 0.0000000000\n"
              "    kinematics.local_cm_transform.position.y: 0.0000000000\n"
              "    kinematics.local_cm_transform.position.z: 0.1000000000\n"
              "    kinematics.local_cm_transform.rotation.x: 0.0000000000\n"
              "    kinematics.local_cm_transform.rotation.y: 0.0000000000\n"
              "    kinematics.local_cm_transform.rotation.z: 0.0000000000\n"
              "    kinematics.local_cm_transform.rotation.w: 1.0000000000\n"
              "    inertia.mass: 1.5000000000\n"
              "    inertia.tensor.e00: 1.0000000000\n"
              "    inertia.tensor.e11: 2.0000000000\n"
              "    inertia.tensor.e22: 3.0000000000\n"
              "    inertia.tensor.e01: 0.1000000000\n"
              "    inertia.tensor.e10: 0.1000000000\n"
              "    inertia.tensor.e02: 0.2000000000\n"
              "    inertia.tensor.e20: 0.2000000000\n"
              "    inertia.tensor.e12: 0.3000000000\n"
              "    inertia.tensor.e21: 0.3000000000\n"
              "    contact_geometry becomes Physics3D.Charges.Box:\n"
              "        local_transform.position.x: 0.0000000000\n"
              "        local_transform.position.y: 0.0000000000\n"
              "        local_transform.position.z: 0.0000000000\n"
              "        local_transform.rotation.x: 0.0000000000\n"
              "        local_transform.rotation.y: 0.0000000000\n"
              "        local_transform.rotation.z: 0.0000000000\n"
              "        local_transform.rotation.w: 1.0000000000\n"
              "        size.x: 1.0000000000\n"
              "        size.y: 2.0000000000\n"
              "        size.z: 3.0000000000\n"
              "\n"
              // The root starts at the robot's origin.
              "    kinematics.local_transform.position.x: 0.0000000000\n"
              "    kinematics.local_transform.position.y: 0.0000000000\n"
              "    kinematics.local_transform.position.z: 0.0000000000\n"
              "    kinematics.local_transform.rotation.x: 0.0000000000\n"
              "    kinematics.local_transform.rotation.y: 0.0000000000\n"
              "    kinematics.local_transform.rotation.z: 0.0000000000\n"
              "    kinematics.local_transform.rotation.w: 1.0000000000\n"
              "    end.position.x: 0.0000000000\n"
              "    end.position.y: 0.0000000000\n"
              "    end.position.z: 1.0000000000\n"
              "    end.main_axis.x: 0.0000000000\n"
              "    end.main_axis.y: 0.0000000000\n"
              "    end.main_axis.z: 1.0000000000\n"
              "    end.normal.x: -1.0000000000\n"
              "    end.normal.y: 0.0000000000\n"
              "    end.normal.z: 0.0000000000\n"
              "\n");
}

// A name given by the import wins and is used as it stands. Otherwise the description's name is
// turned into an identifier: the hyphen of ur-5 becomes an underscore, and Math gets an underscore
// at its end.
TEST(UrdfDocument, TheRobotIsNamedByTheImportOrElseByTheDescription) {
    const std::string urdf = "<robot name=\"ur-5\">" + link("a") + "</robot>";
    EXPECT_THAT(documentText(urdf, "Arm"), testing::StartsWith("Arm is Robotics.Robots.Robot:\n"));
    EXPECT_THAT(documentText(urdf), testing::StartsWith("ur_5 is Robotics.Robots.Robot:\n"));
    EXPECT_THAT(documentText("<robot name=\"Math\">" + link("a") + "</robot>"),
                testing::StartsWith("Math_ is Robotics.Robots.Robot:\n"));
}

// Link a has a sphere, b two collisions and a visual, c nothing at all. The fixed joints tie them
// into one tree, as a description has a single root link.
TEST(UrdfDocument, SpheresMeshesAndLinksWithoutDataAsTheyAreWritten) {
    const std::string urdf = robot(
        link("a", collision("<sphere radius=\"0.25\"/>")) +
        link("b", collision("<mesh filename=\"package://arm/meshes/base.obj\" scale=\"1 2 3\"/>") +
                      collision("<box size=\"1 1 1\"/>") + "<visual><geometry><box size=\"5 5 5\"/></geometry></visual>") +
        link("c") + fixed("a", "b") + fixed("a", "c"));
    const std::string text = documentText(urdf);
    EXPECT_THAT(text, HasSubstr("    contact_geometry becomes Physics3D.Charges.Sphere:\n"
                                "        local_transform.position.x: 0.0000000000\n"));
    // The sphere's own member follows directly on the last component of its transform, so these
    // two lines are matched as one piece.
    EXPECT_THAT(text, HasSubstr("        local_transform.rotation.w: 1.0000000000\n"
                                "        radius: 0.2500000000\n"));
    // The first collision only; no visual.
    EXPECT_THAT(text, HasSubstr("    contact_geometry becomes Physics3D.Charges.ExternalTriMeshGeometry:\n"
                                "        path: \"package://arm/meshes/base.obj\"\n"));
    // The mesh's scale of 1 2 3 has three different factors, so that swapped components would
    // show.
    EXPECT_THAT(text, HasSubstr("        scale.x: 1.0000000000\n        scale.y: 2.0000000000\n"
                                "        scale.z: 3.0000000000\n"));
    // Both the second collision of b and its visual are boxes, so this one check covers the two of
    // them.
    EXPECT_THAT(text, Not(HasSubstr("Box")));
    EXPECT_THAT(text, HasSubstr("    c is c\n"));
    // A link with nothing to say has a heading without a colon and no members. It can be matched
    // at the end of the text because c is the last link by name. The small mass it gets for being
    // massless is a member of the robot's model, not of its own.
    EXPECT_THAT(text, testing::EndsWith("\nc is Robotics.Links.RigidLink\n\n"));
}

// At the default ten decimals 1.5 comes out as 1.5000000000, but 1e-11 would come out as zero and
// 0.123456789012345 would lose its last five digits. Such numbers are written with their own
// digits instead, in scientific form where they are very small.
TEST(UrdfDocument, RealsCarryThePrecisionWhereItKeepsThemAndTheirDigitsWhereNot) {
    const std::string urdf =
        robot(link("a", mass("1.5")) + link("b") + fixed("a", "b") + link("c", mass("0.00000000001")) +
              fixed("a", "c") + link("d", "<inertial><mass value=\"0.123456789012345\"/><inertia ixx=\"4e-11\" "
                                          "ixy=\"0\" ixz=\"0\" iyy=\"3.3333e-9\" iyz=\"0\" izz=\"1e-20\"/>"
                                          "</inertial>") +
              fixed("a", "d") + link("e") +
              "<joint name=\"j\" type=\"continuous\"><parent link=\"a\"/><child link=\"e\"/></joint>");
    // One plugin serves the whole test, since the precision is a setting of the plugin and is
    // changed further down.
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    const std::string text = documentText(urdf, "", &plugin);
    // Link e hangs on a continuous joint, so its mass follows the heaviest link: 1.5 kg times
    // 0.00001 is 0.000015. Link b is welded to a, and its mass does not follow: it is the same
    // 1e-14 here as in the lock cases, where the heaviest link has 1 kg.
    for (const char* member : {"    inertia.mass: 1.5000000000\n", "    inertia.mass: 1e-11\n",
                               "    inertia.mass: 0.123456789012345\n", "    inertia.tensor.e00: 4e-11\n",
                               "    inertia.tensor.e11: 3.3333e-09\n", "    inertia.tensor.e22: 1e-20\n",
                               // A frame moving on its own: a hundred-thousandth of
                               // the heaviest link's mass.
                               "    e.inertia.mass: 0.0000150000\n",
                               // One welded onto a link: next to nothing, as fixed text.
                               "    b.inertia.mass: 0.00000000000001\n"}) {
        EXPECT_THAT(text, HasSubstr(member));
    }
    // Three decimals are enough for 1.5, which becomes 1.500. They would cut 0.123456789012345 to
    // 0.123, so that number is still written with all its digits.
    plugin.setPrecision(3);
    EXPECT_THAT(documentText(urdf, "", &plugin), HasSubstr("    inertia.mass: 1.500\n"));
    EXPECT_THAT(documentText(urdf, "", &plugin), HasSubstr("    inertia.mass: 0.123456789012345\n"));
}

// The hinge axis as the child and the parent see it, and its normal.
struct AxisCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // In the joint's frame, which is also the child link's frame.
    const char* axis;
    // A whole origin element, or an empty text for a joint frame that coincides with the parent's.
    const char* origin;
    // What connector() must return for the start of link b.
    const char* childAxes;
    // What connector() must return for the end of link a; it differs from the child's axes just
    // where the origin turns the joint.
    const char* parentAxes;
};

// In each row the normal is a unit vector at right angles to the axis. The last row turns the
// joint a quarter about z: x goes to y, so the child's axis 1 0 0 is 0 1 0 to the parent, and the
// normal 0 -1 0 turns with it to 1 0 0.
const AxisCase axisCases[] = {
    {"AlongZ", "0 0 1", "", "main_axis 0 0 1 normal -1 0 0", "main_axis 0 0 1 normal -1 0 0"},
    {"AlongX", "1 0 0", "", "main_axis 1 0 0 normal 0 -1 0", "main_axis 1 0 0 normal 0 -1 0"},
    {"AlongY", "0 1 0", "", "main_axis 0 1 0 normal 1 0 0", "main_axis 0 1 0 normal 1 0 0"},
    {"AlongXTurnedAQuarterAboutZ", "1 0 0", "<origin rpy=\"0 0 1.5707963267948966\"/>",
     "main_axis 1 0 0 normal 0 -1 0", "main_axis 0 1 0 normal 1 0 0"},
};

// Holds no state of its own; the test reads its row of the table through GetParam().
class UrdfHingeAxes : public testing::TestWithParam<AxisCase> {};

// "main_axis x y z normal x y z" of one connector, rounded to whole numbers.
std::string connector(const std::string& text, const std::string& model, const std::string& side) {
    // The heading is matched with its colon, which a link has only when it has members. The search
    // for the members starts there, so that those of models further up are not taken.
    const auto at = text.find(model + " is Robotics.Links.RigidLink:\n");
    std::string out;
    for (const char* member : {"main_axis", "normal"}) {
        out += std::string(out.empty() ? "" : " ") + member;
        for (const char* component : {"x", "y", "z"}) {
            const std::string key = "    " + side + "." + member + "." + component + ": ";
            const auto line = text.find(key, at);
            // A component that is not written reads as 99, which no part of a unit vector can be,
            // so the comparison fails and shows which one is absent. The conversion stops at the
            // end of the line by itself. Rounding hides the tiny remainders a turn by a decimal
            // value of pi/2 leaves.
            const long value = line == std::string::npos ? 99 : std::lround(std::stod(text.substr(line + key.size())));
            out += " " + std::to_string(value == 0 ? 0 : value);
        }
    }
    return out;
}

TEST_P(UrdfHingeAxes, ConnectorsCarryTheAxisAndItsNormal) {
    const AxisCase& c = GetParam();
    // The helper joins a to b, so the child's connector is the start of b and the parent's is the
    // end of a.
    const std::string text = documentText(robot(link("a") + link("b") + hingeJoint("j", c.axis, c.origin)));
    EXPECT_EQ(connector(text, "b", "start"), c.childAxes);
    EXPECT_EQ(connector(text, "a", "end"), c.parentAxes);
}

INSTANTIATE_TEST_SUITE_P(Axes, UrdfHingeAxes, testing::ValuesIn(axisCases),
                         [](const testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

// The joint is given an axis and limits on purpose: they mean nothing for a fixed joint and must
// leave no trace in the text.
TEST(UrdfDocument, FixedJointsGiveLinksDeclarationAndParentPositionOnly) {
    const std::string text = documentText(
        robot(link("a", mass("1")) + link("b", mass("1")) +
              "<joint name=\"weld\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/><origin xyz=\"1 2 3\"/>"
              "<axis xyz=\"0 1 0\"/><limit lower=\"-1\" upper=\"1\" effort=\"10\" velocity=\"1\"/></joint>"));
    // The blank line right after the joint's declaration shows that the robot has no further
    // members. Both links need their mass for that: a massless one would add a lock and a small
    // mass.
    EXPECT_THAT(text, HasSubstr("    weld.links: [a, b]\n    weld is Robotics.Joints.FixedJoint\n\n"
                                "a is Robotics.Links.RigidLink:\n"));
    EXPECT_THAT(text, HasSubstr("    end.position.x: 1.0000000000\n    end.position.y: 2.0000000000\n"
                                "    end.position.z: 3.0000000000\n"));
    // The words are looked for in the whole text, so no link or joint may have a name that
    // contains one of them.
    for (const char* absent : {"main_axis", "normal", "range", "actuator", "start."}) {
        EXPECT_THAT(text, Not(HasSubstr(absent))) << absent;
    }
}

// The turn must reach the parent's connector, as the child's start is not written at all.
TEST(UrdfDocument, ATurnedFixedJointTurnsItsChild) {
    const std::string text =
        documentText(robot(link("a", mass("1")) + link("b", mass("1")) +
                           "<joint name=\"weld\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/>"
                           "<origin xyz=\"1 0 0\" rpy=\"0 0 1.5707963267948966\"/></joint>"));
    // The quarter turn about z leaves z where it is and takes x to y. The normal is thus the
    // child's x axis seen from the parent, unlike a hinge about z, whose normal is -1 0 0 before a
    // turn.
    EXPECT_EQ(connector(text, "a", "end"), "main_axis 0 0 1 normal 0 1 0");
    EXPECT_THAT(text, Not(HasSubstr("start.")));
}

// Two joints share the parent base. The first uses its end connector; the second must not
// overwrite that one, so base gets a connector named after the joint, end_r. Each child has one
// joint to its parent and uses its plain start.
TEST(UrdfDocument, FurtherJointsOnALinkGetConnectorsOfTheirOwn) {
    const std::string text = documentText(
        robot(link("base") + link("left") + link("right") +
              "<joint name=\"l\" type=\"continuous\"><parent link=\"base\"/><child link=\"left\"/>"
              "<origin xyz=\"0 1 0\"/><axis xyz=\"0 1 0\"/></joint>"
              "<joint name=\"r\" type=\"continuous\"><parent link=\"base\"/><child link=\"right\"/>"
              "<origin xyz=\"0 -1 0\"/><axis xyz=\"0 1 0\"/></joint>"));
    // Matched as one piece, to show that nothing stands between the declaration of l and the links
    // of r: the first joint needs no charges line, while the second has to name its connectors.
    EXPECT_THAT(text, HasSubstr("    l.links: [base, left]\n    l is Robotics.Joints.HingeJoint\n"
                                "    r.links: [base, right]\n    r is Robotics.Joints.HingeJoint\n"
                                "    r.mate.charges: [base.end_r, right.start]\n"));
    // The two origins differ in sign, y of 1 and -1, which tells whether each connector got the
    // position of its own joint.
    EXPECT_THAT(text, HasSubstr("    end.position.y: 1.0000000000\n"));
    EXPECT_THAT(text, HasSubstr("    end_r is Physics3D.Charges.MateConnector\n    end_r.position.x: 0.0000000000\n"
                                "    end_r.position.y: -1.0000000000\n"));
    EXPECT_THAT(text, HasSubstr("    end_r.main_axis.y: 1.0000000000\n"));
}

// The limit element has an effort but no lower or upper bound, as a wheel turns without end. The
// effort of 10 still becomes the pair -10 and 10.
TEST(UrdfDocument, ContinuousJointsTakeTheirEffortButNoRange) {
    const std::string text = documentText(
        robot(link("a") + link("b") +
              "<joint name=\"wheel\" type=\"continuous\"><parent link=\"a\"/><child link=\"b\"/>"
              "<axis xyz=\"0 1 0\"/><limit effort=\"10\" velocity=\"5\"/></joint>"));
    EXPECT_THAT(text, HasSubstr("    wheel is Robotics.Joints.HingeJoint\n"
                                "    wheel.actuator.min_effort: -10.0000000000\n"
                                "    wheel.actuator.max_effort: 10.0000000000\n"));
    EXPECT_THAT(text, Not(HasSubstr("range")));
}

// The sliding joint cannot be expressed, but its child still has to start in the right place, so
// the joint's origin is kept and its limits are dropped.
TEST(UrdfDocument, UnsupportedJointKindsAreSkippedWithAnErrorAndOnlyPlaceTheirChild) {
    // Has to exist before the text is made, since the message is logged during the import.
    KorvoTest::LogCapture log;
    const std::string text = documentText(
        robot(link("a") + link("b") +
              "<joint name=\"slide\" type=\"prismatic\"><parent link=\"a\"/><child link=\"b\"/>"
              "<origin xyz=\"0 0 2\"/><limit lower=\"0\" upper=\"1\" effort=\"10\" velocity=\"1\"/></joint>"));
    EXPECT_TRUE(log.contains("[error] Skipping unsupported joint type PrismaticJoint for joint slide"));
    EXPECT_THAT(text, HasSubstr("    b is b\n"));
    // A fixed joint that holds nothing: snapping starts the child where the
    // joint would hold it at zero.
    EXPECT_THAT(text, HasSubstr("    slide is Robotics.Joints.FixedJoint\n    slide.mate.enabled: false\n"));
    // The z of 2 from the joint's origin, written on the parent as for a joint that is supported.
    EXPECT_THAT(text, HasSubstr("    end.position.z: 2.0000000000\n"));
    // With neither data nor a connector to write, b is a bare heading, and it comes last because
    // links are sorted by name.
    EXPECT_THAT(text, testing::EndsWith("\nb is Robotics.Links.RigidLink\n\n"));
    EXPECT_THAT(text, Not(HasSubstr("start.")));
    EXPECT_THAT(text, Not(HasSubstr("range")));
}

// Links and joints become members of the same robot model, so they share one set of names. The
// link keeps its name and the joint gives way; the space in its new name is why it is written in
// backticks, in the message and in the document alike.
TEST(UrdfDocument, AJointNamedLikeALinkIsRenamed) {
    KorvoTest::LogCapture log;
    const std::string text = documentText(robot(link("a") + link("wrist") + link("b") + fixed("a", "wrist") +
                                                "<joint name=\"wrist\" type=\"fixed\"><parent link=\"a\"/>"
                                                "<child link=\"b\"/></joint>"));
    EXPECT_TRUE(log.contains("[warning] Joint name wrist has same name as link -> renaming to `Joint wrist`"));
    EXPECT_THAT(text, HasSubstr("    `Joint wrist`.links: [a, b]\n    `Joint wrist` is Robotics.Joints.FixedJoint\n"));
}

// One lock case: the links, with or without mass, the fixed joints between
// them, and the locks the robot gets, the links it gives the least mass
// (moving on their own) and those it makes weigh next to nothing (welded
// onto a link).
struct LockCase {
    // Becomes the end of the test's name, under the same rules as in the axis cases.
    const char* name;
    // The link elements as URDF text; the joints are kept apart and appended after them.
    std::string links;
    std::string joints;
    // Each as the lock's name, a colon and its list of bodies, in the order of the document. Left
    // empty, it demands that there is no lock.
    std::vector<std::string> locks;
    // Names of links, in the order of the document; each is expected at a hundred-thousandth of
    // the heaviest link's mass.
    std::vector<std::string> least;
    // Names of links that are expected at a mass of 1e-14, whatever the others weigh.
    std::vector<std::string> negligible;
};

// One kilogram with moments of 1, the measure from which the expected small masses are worked out.
std::string massive(const std::string& name) {
    return link(name, mass("1"));
}

// A lock's name strings its bodies together, root first. Where m lies between y and x, both with
// mass, x comes first by name, so the lock is [x, m] and y stays out of it. Where neither p nor q
// has mass, p is the root by name although q is the parent: p gets the least mass and q, welded
// onto it, next to nothing. A link with a shape is in neither list, as its mass is not replaced.
const LockCase lockCases[] = {
    {"ToolOnABase", massive("base") + link("tool0"), fixed("base", "tool0"), {"base_tool0_kinematic_lock: [base, tool0]"},
     {}, {"tool0"}},
    {"ChainOfTwoMassless", massive("base") + link("a") + link("b"), fixed("base", "a") + fixed("a", "b"),
     {"base_a_b_kinematic_lock: [base, a, b]"}, {}, {"a", "b"}},
    {"MasslessBetweenTwoMassiveJoinsTheFirstByName", massive("x") + massive("y") + link("m"),
     fixed("y", "m") + fixed("m", "x"), {"x_m_kinematic_lock: [x, m]"}, {}, {"m"}},
    {"MasslessOnlyRootedAtTheFirstByName", link("p") + link("q"), fixed("q", "p"), {"p_q_kinematic_lock: [p, q]"},
     {"p"}, {"q"}},
    {"MassZeroIsMassless", massive("base") + link("tool0", mass("0")), fixed("base", "tool0"),
     {"base_tool0_kinematic_lock: [base, tool0]"}, {}, {"tool0"}},
    {"MasslessOnRevoluteJointsOnlyMovesAlone", massive("a") + link("b"), hingeJoint("j", "0 0 1"), {}, {"b"}, {}},
    {"AShapeWithoutInertialWeighsAlone", massive("a") + link("b", collision("<sphere radius=\"0.1\"/>")),
     hingeJoint("j", "0 0 1"), {}, {}, {}},
    // The shape's link roots the lock, whatever the names, and keeps its weight.
    {"AMovingShapeCarriesTheFrameOnIt", massive("a") + link("z", collision("<sphere radius=\"0.1\"/>")) + link("f"),
     "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child link=\"z\"/><axis xyz=\"0 0 1\"/>"
     "<limit lower=\"-1\" upper=\"1\" effort=\"10\" velocity=\"1\"/></joint>\n" + fixed("z", "f"),
     {"z_f_kinematic_lock: [z, f]"}, {}, {"f"}},
    // A shape's link bolted onto one with mass keeps its weight too.
    {"AShapeOnAFixedJointKeepsItsWeight", massive("a") + link("b", collision("<sphere radius=\"0.1\"/>")),
     fixed("a", "b"), {"a_b_kinematic_lock: [a, b]"}, {}, {}},
};

// The links of the text whose mass member is `value`, checking that their
// first moment follows with `moment`.
std::vector<std::string> linksWeighing(const std::string& text, const std::string& value, const std::string& moment) {
    std::vector<std::string> links;
    // The leading dot restricts the match to members written in the robot's model, such as
    // b.inertia.mass; a link's own model has the member without a link's name. The line end keeps
    // a longer number that begins alike from matching.
    const std::string member = ".inertia.mass: " + value + "\n";
    for (auto at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
        // Goes back to the line's start and past the line break and four spaces, five characters,
        // to the link's name. The name ends where the match begins.
        const auto start = text.rfind("\n    ", at) + 5;
        links.push_back(text.substr(start, at - start));
        // The moment must stand on the very next line and belong to the same link, so the two
        // lines are compared as one piece at the place of the match.
        const std::string members = member + "    " + links.back() + ".inertia.tensor.e00: " + moment + "\n";
        EXPECT_EQ(text.compare(at, members.size(), members), 0) << links.back();
    }
    return links;
}

// Stateless like the axis fixture, with one run for each row of the lock table.
class UrdfKinematicLocks : public testing::TestWithParam<LockCase> {};

TEST_P(UrdfKinematicLocks, MasslessLinksOnFixedJointsJoinTheFirstRootWithMass) {
    const LockCase& c = GetParam();
    const std::string text = documentText(robot(c.links + c.joints));
    // Collects the locks from the text in the form the table uses, such as
    // base_tool0_kinematic_lock: [base, tool0].
    std::vector<std::string> locks;
    for (auto at = text.find(" is Physics.KinematicLock:\n"); at != std::string::npos;
         at = text.find(" is Physics.KinematicLock:\n", at + 1)) {
        // The name is cut out as in linksWeighing. The list of bodies starts after the eight
        // characters of its key and runs to the end of that line.
        const auto start = text.rfind("\n    ", at) + 5;
        const auto bodies = text.find("bodies: ", at) + 8;
        locks.push_back(text.substr(start, at - start) + ": " + text.substr(bodies, text.find('\n', bodies) - bodies));
    }
    // Compares whole lists, so a lock too many, one too few or another order fails as well.
    EXPECT_EQ(locks, c.locks);
    // The robot's heaviest link has 1 kg and moments of 1 kg m^2.
    EXPECT_EQ(linksWeighing(text, "0.0000100000", "0.0000100000"), c.least);
    // This mass and this moment are fixed texts of their own, 1e-14 and 1e-12; unlike the pair
    // above, they are not equal to each other.
    EXPECT_EQ(linksWeighing(text, "0.00000000000001", "0.000000000001"), c.negligible);
}

INSTANTIATE_TEST_SUITE_P(Locks, UrdfKinematicLocks, testing::ValuesIn(lockCases),
                         [](const testing::TestParamInfo<LockCase>& info) { return info.param.name; });

// A robot without links is refused by the parser. The plugin then returns no document and reports
// one error, and the same plugin must still import a good description afterwards.
TEST(UrdfDocument, TextUrdfdomRejectsGivesNoDocumentAndThePluginGoesOn) {
    KorvoTest::LogCapture log;
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    Korvo::ErrorReporter reporter;
    EXPECT_EQ(plugin.parse("<robot name=\"r\"></robot>", nullptr, reporter), nullptr);
    // Stops the test here if there is no error, because the check below takes the first one.
    ASSERT_EQ(reporter.getErrorCount(), 1u);
    Korvo::ErrorFormatter formatter;
    // No file name and no position are known for a bare text, so the message starts with an empty
    // name and 0:0. The parser's own reason is appended to the plugin's sentence.
    EXPECT_EQ(formatter.format(*reporter.getErrors()[0]),
              ":0:0 Imported file \"The URDF text\": it is not a robot description that can be imported: No link "
              "elements found in urdf file");
    EXPECT_THAT(documentText(robot(link("a")), "", &plugin),
                testing::StartsWith("r is Robotics.Robots.Robot:\n    a is a\n"));
}

TEST(UrdfDocument, ThePluginTakesUrdfTextUnderOneExtension) {
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    // Compares the full list, with the dot as part of the extension, so a further extension has to
    // be added here too.
    EXPECT_EQ(plugin.extensions(), std::vector<std::string>{".urdf"});
    EXPECT_TRUE(plugin.keyShouldBeSource());
}

}  // namespace
