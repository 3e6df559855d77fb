// Robot descriptions that are wrong in one way each, imported into a model
// and loaded: each gives its clear log record, the load reports an error at
// the import where the robot cannot be built as written, and nothing
// crashes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include <urdf_model/model.h>

#include "UrdfFixtures.h"
#include "korvo.nodes/Document.h"

namespace {

using UrdfTest::robot;

// The mass and ixx go into the XML as raw text, so a case can pass what is no number, such as
// "nan". The other moments are 1 and the products 0: the tensor is diag(ixx, 1, 1), positive
// definite exactly when ixx is above 0. The box gives the link a shape to take a tensor from when
// its own is unusable.
std::string massiveLink(const std::string& name, const std::string& mass, const std::string& ixx) {
    return "<link name=\"" + name + "\"><inertial><mass value=\"" + mass + "\"/><inertia ixx=\"" + ixx +
           "\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial>"
           "<collision><geometry><box size=\"0.1 0.1 0.1\"/></geometry></collision></link>\n";
}

// No joint connects the two links here; each case that uses them appends its own. This must stay
// above badInputs, which copies it while the globals of this file are initialised in order.
const std::string twoLinks = massiveLink("a", "1", "1") + massiveLink("b", "1", "1");

// An OBJ file of a tetrahedron.
const std::string tetrahedron = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

// The table fills this struct by position, so a field moved or inserted here shifts the meaning of
// every row.
struct BadInput {
    // Becomes the end of the test's name, so it must be unique in the table and a valid googletest
    // name: letters and digits, no spaces or dashes.
    const char* name;
    std::string urdf;
    std::string record;  // "[level] text" the log must hold
    // The load's first error, at the import of the file (line 1, column 8);
    // empty where the robot loads.
    std::string error;
};

// The error of the imported file, at its import.
std::string importFault(const std::string& reason) {
    // The result is compared with whole error texts, so a change of the importer's wording or of
    // the import's position in the scene shows up here for all cases at once. Several urdfdom
    // errors form one reason, joined with "; " in the order they were logged.
    return "scene.korvo:1:8 Imported file \"robot.urdf\": " + reason;
}

// Two reasons tell the urdfdom cases apart: "it is not a robot description that can be imported"
// where no model came back, and "urdfdom reads it with errors" where a model came back but errors
// were logged on the way, as for the mass "nan". A row with an empty error expects a load without
// errors, whatever its log record says.
const BadInput badInputs[] = {
    {"NotXml", "this is { not xml", "[error] Error document empty.",
     importFault("it is not a robot description that can be imported: Error document empty.")},
    {"RejectedByUrdfdom",
     robot(twoLinks + "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child link=\"b\"/></joint>"),
     "[error] Joint [j] is of type REVOLUTE but it does not specify limits",
     importFault("it is not a robot description that can be imported: Joint [j] is of type REVOLUTE but it does "
                 "not specify limits; joint xml is not initialized correctly")},
    {"JointNamingAMissingLink",
     robot(massiveLink("a", "1", "1") + "<joint name=\"j\" type=\"fixed\"><parent link=\"a\"/><child link=\"ghost\"/>"
                                          "</joint>"),
     "[error] Failed to build tree: child link [ghost] of joint [j] not found",
     importFault("it is not a robot description that can be imported: Failed to build tree: child link [ghost] of "
                 "joint [j] not found")},
    {"Loop",
     robot(twoLinks + "<joint name=\"j\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/></joint>"
                      "<joint name=\"k\" type=\"fixed\"><parent link=\"b\"/><child link=\"a\"/></joint>"),
     "[error] Failed to find root link: No root link found. The robot xml is not a valid tree.",
     importFault("it is not a robot description that can be imported: Failed to find root link: No root link "
                 "found. The robot xml is not a valid tree.")},
    // urdfdom keeps the link with a mass of 0 and without its collision.
    {"NaNMass", robot(massiveLink("a", "nan", "1")), "[error] Inertial: mass [nan] is not a float",
     importFault("urdfdom reads it with errors: Inertial: mass [nan] is not a float; Could not parse inertial "
                 "element for Link [a]")},
    {"NaNInertia", robot(massiveLink("a", "1", "nan")), "[error] Could not parse inertial element for Link [a]",
     importFault("urdfdom reads it with errors: Inertial: inertia element ixx is not a valid double; Could not "
                 "parse inertial element for Link [a]")},
    {"NegativeMass", robot(massiveLink("a", "-1", "1")), "[error] ", importFault("link a: its mass -1 is negative")},
    // As a point mass: the least moments the engine integrates beside the
    // robot's heaviest link (here the link itself, without a usable tensor).
    {"TensorNotPositiveDefiniteWithoutAShape",
     robot("<link name=\"a\"><inertial><mass value=\"1\"/><inertia ixx=\"0\" ixy=\"0\" ixz=\"0\" iyy=\"0\" "
           "iyz=\"0\" izz=\"0\"/></inertial></link>"),
     "[warning] Link a has an inertia tensor (ixx 0, ixy 0, ixz 0, iyy 0, iyz 0, izz 0) that is not positive "
     "definite and no collision shape to take one from; it moves with (ixx 1e-05, ixy 0, ixz 0, iyy 1e-05, iyz 0, "
     "izz 1e-05), no moment below 1e-05 kg m^2 (a solid sphere of its mass 0.005 m in radius), the least the "
     "engine integrates beside the robot's heaviest link",
     ""},
    {"TensorNotPositiveDefiniteTakesTheShapes", robot(massiveLink("a", "1", "-1")),
     "[warning] Link a has an inertia tensor (ixx -1, ixy 0, ixz 0, iyy 1, iyz 0, izz 1) that is not positive "
     "definite; it takes its collision shape's, scaled to its mass of 1 kg",
     ""},
    // The engine mapping's own errors of the robot's members point at the
    // import as well.
    {"BoxWithoutVolume",
     robot("<link name=\"a\"><collision><geometry><box size=\"0 1 1\"/></geometry></collision></link>"), "",
     "scene.korvo:1:8 Invalid value Scene.a.contact_geometry.size = (0, 1, 1): it must be a positive number"},
    {"MeshLeavingItsPackage",
     robot("<link name=\"a\"><collision><geometry><mesh filename=\"package://arm/../../etc/passwd.obj\"/></geometry>"
           "</collision></link>"),
     "[warning] Mesh path package://arm/../../etc/passwd.obj leaves the directory of package arm; it is left "
     "unresolved",
     "scene.korvo:1:8 Path package://arm/../../etc/passwd.obj is not absolute"},
    {"AxisWithoutAFiniteDirection",
     robot(twoLinks + "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child link=\"b\"/>"
                      "<axis xyz=\"1.7e308 1.7e308 1.7e308\"/><origin rpy=\"1 1 1\"/>"
                      "<limit lower=\"0\" upper=\"1\" effort=\"1\" velocity=\"1\"/></joint>"),
     "[error] Skipping joint j: its axis (1.7e+308, 1.7e+308, 1.7e+308) gives no finite direction", ""},
    {"NamesThatAreNoIdentifiers",
     robot(massiveLink("left wheel", "1", "1") + massiveLink("2nd.link", "1", "1") +
           "<joint name=\"a-\\&quot;j\" type=\"fixed\"><parent link=\"left wheel\"/><child link=\"2nd.link\"/>"
           "</joint>"),
     "[warning] URDF link name \"2nd.link\" is written as _2nd_link", ""},
};

// Holds no state; it just carries the parameter. The plain TESTs below share its name but derive
// from testing::Test, not from this class. Test classes are named after suite and test, so a TEST
// must not reuse the name of the TEST_P.
class UrdfBadInput : public testing::TestWithParam<BadInput> {};

// Runs once for each row of badInputs: load, look for the record, compare the errors, then step
// the scene.
TEST_P(UrdfBadInput, GivesItsRecordAndNeverACrash) {
    const BadInput& c = GetParam();
    // The package "arm" is declared for the row whose mesh path climbs out of it with "..": the
    // expected warning names that package's directory, so the package has to be known. The other
    // rows use no package path.
    UrdfTest::RobotScene scene(c.urdf,
                               "Scene is Robot:\n"
                               "    arm is Urdf.PackagePath:\n"
                               "        name: \"arm\"\n"
                               "        path: \"/data/arm\"\n");
    // An EXPECT, so that a missing record does not hide what the load reported; the whole log is
    // printed with the failure.
    EXPECT_TRUE(scene.log.contains(c.record)) << scene.log.text();
    const auto errors = scene.errorTexts();
    // The log and the load's errors are checked apart, since an "[error]" record need not make the
    // load fail: the joint whose axis has no finite direction is skipped with such a record, and
    // the robot still loads without errors.
    if (c.error.empty()) {
        EXPECT_THAT(errors, testing::IsEmpty());
    } else {
        // Ends the test on an empty list, because front() of an empty vector is undefined.
        ASSERT_THAT(errors, testing::Not(testing::IsEmpty()));
        // The first error must match in full; others may follow it.
        EXPECT_EQ(errors.front(), c.error);
    }
    // Reached also when the import failed, so the promise of no crash covers running what was left
    // of the scene, not just loading it.
    scene.run(0.1);
}

// Gives names such as Inputs/UrdfBadInput.GivesItsRecordAndNeverACrash/NotXml, by which a single
// row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Inputs, UrdfBadInput, testing::ValuesIn(badInputs),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// Loads the robot in a child process, which ends with 0 when the load's
// errors hold `error`, and prints them otherwise.
void expectErrorInAChild(const std::string& urdf, const std::string& error) {
    // A crash of the load, such as a stack overflow, ends the child by a signal. That is not exit
    // code 0, so this expectation fails while the other tests go on. Unlike the table test, it
    // accepts the error at any place in the list, but still as a whole text.
    EXPECT_EXIT(
        {
            bool found = false;
            {  // the scene goes, with its files, before the child exits
                UrdfTest::RobotScene scene(urdf, "Scene is Robot\n");
                const auto errors = scene.errorTexts();
                for (const auto& text : errors) {
                    // The text is an argument and not the format, since an error may quote a '%'
                    // from the description.
                    std::fprintf(stderr, "%s\n", text.c_str());
                }
                found = std::find(errors.begin(), errors.end(), error) != errors.end();
            }
            std::exit(found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Six links hang together: "base", "kept" with a readable mesh, and l0 to l3 with one skipped mesh
// each.
TEST(UrdfBadInput, MeshesOfOtherKindsAreSkippedWithAWarningAtTheImportAndTheRestLoads) {
    // Covers an unread extension in lower and upper case, another unread one, and a name with no
    // extension at all.
    const char* const skipped[] = {"cube.ply", "cube.PLY", "scan.3ds", "scan"};
    std::string links = massiveLink("base", "1", "1") + "<link name=\"kept\"><collision><geometry><mesh filename="
                                                         "\"cube.obj\"/></geometry></collision></link>";
    std::string joints = UrdfTest::joint("j", "fixed", "base", "kept", "0 0 1", "");
    // Link l0 gets joint jl0, and so on to l3. The offsets run from "0 0 2" to "0 0 5", after the
    // "0 0 1" of "kept", so no two joints share one.
    for (std::size_t i = 0; i < std::size(skipped); ++i) {
        const std::string name = "l" + std::to_string(i);
        // Mass and a unit tensor are given, so the link does not need a shape to take its inertia
        // from. Without them, losing its one mesh could bring further warnings about the tensor.
        links += "<link name=\"" + name + "\"><inertial><mass value=\"1\"/><inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" "
                 "iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial><collision><geometry><mesh filename=\"" +
                 skipped[i] + "\"/></geometry></collision></link>\n";
        joints += UrdfTest::joint("j" + name, "fixed", "base", name, "0 0 " + std::to_string(i + 2), "");
    }
    // Of the meshes named above, cube.obj alone is handed to the scene as a file.
    UrdfTest::RobotScene scene(robot(links + joints), "Scene is Robot\n",
                               {{"cube.obj", tetrahedron}});
    // A skipped mesh is a warning in the log and must not count as an error of the load.
    EXPECT_THAT(scene.errorTexts(), testing::IsEmpty());
    std::string log = scene.log.text();
    // The closing slash is part of what is cut, so a path "<root>/cube.ply" in the log becomes
    // "cube.ply", as the expected records spell it.
    const std::string directory = scene.files.root.string() + "/";
    // Each search starts again from the beginning; the loop ends because every pass shortens the
    // log.
    for (auto at = log.find(directory); at != std::string::npos; at = log.find(directory)) {
        log.erase(at, directory.size());
    }
    for (std::size_t i = 0; i < std::size(skipped); ++i) {
        const std::string name = "l" + std::to_string(i);
        // The line break at the end makes sure that the message stops there.
        const std::string record = "[warning] scene.korvo:1:8 Imported file \"robot.urdf\": link " + name +
                                   ": its collision mesh " + skipped[i] + " is skipped: only .obj, .stl and .dae meshes are read\n";
        EXPECT_NE(log.find(record), std::string::npos) << record << log;
        // First and last occurrence are the same when the record is there once. They would also be
        // equal if it were missing, both npos, which is why the check before this one is needed.
        EXPECT_EQ(log.find(record), log.rfind(record)) << "once: " << record;
        // The link itself must survive the loss of its mesh. An ASSERT, as the pointer is used
        // right after.
        ASSERT_NE(scene.body("Scene." + name), nullptr);
        EXPECT_TRUE(scene.body("Scene." + name)->getGeometries().empty()) << name;
    }
    // The counterpart: a readable mesh in the same robot keeps its geometry.
    ASSERT_NE(scene.body("Scene.kept"), nullptr);
    EXPECT_EQ(scene.body("Scene.kept")->getGeometries().size(), 1u);
}

TEST(UrdfBadInput, ASecondJointToALinkIsLeftOutWithAnError) {
    // urdfdom takes both: the robot has a root.
    const std::string limit = "lower=\"-1\" upper=\"1\" effort=\"1\" velocity=\"1\"";
    // Joint k has link a as both parent and child. Link "root" is then still the one link without
    // a parent joint, so urdfdom finds its root and accepts the tree, and the import has to notice
    // the second joint itself.
    expectErrorInAChild(robot(massiveLink("root", "1", "1") + massiveLink("a", "1", "1") +
                              UrdfTest::joint("j", "revolute", "root", "a", "0 0 0", "0 0 1", limit) +
                              UrdfTest::joint("k", "revolute", "a", "a", "0 0 1", "0 0 1", limit)),
                        importFault("joint k is left out: link a is the child of joint j already"));
    // The same with a longer loop: a, b, c and back to a. From the root, j reaches a first and ca
    // comes back to it last, so ca is the one left out, although "ca" sorts before "j" by name.
    expectErrorInAChild(robot(massiveLink("root", "1", "1") + massiveLink("a", "1", "1") +
                              massiveLink("b", "1", "1") + massiveLink("c", "1", "1") +
                              UrdfTest::joint("j", "fixed", "root", "a", "0 0 0", "") +
                              UrdfTest::joint("ab", "fixed", "a", "b", "0 0 1", "") +
                              UrdfTest::joint("bc", "fixed", "b", "c", "0 0 1", "") +
                              UrdfTest::joint("ca", "fixed", "c", "a", "0 0 1", "")),
                        importFault("joint ca is left out: link a is the child of joint j already"));
}

// urdfdom writes some values it cannot read into the format of its log
// message: a '%' there must never be taken for a printf directive, and a
// '%' in a name or a path keeps its meaning.
TEST(UrdfBadInput, APercentSignIsReadAsItselfAndNeverAsAFormat) {
    // As a printf format, "%s" would read missing arguments and "%n" would write through one.
    const std::string cylinder = "<link name=\"a\"><collision><geometry><cylinder radius=\"0.1\" "
                                 "length=\"%s%s%s%s%s%s%s%s%n\"/></geometry></collision></link>";
    // The nine signs come back as full-width ones, three bytes each, because the messages stem
    // from the copy of the description. In these literals the letter after \x85 must not be a hex
    // digit, or it would become part of the escape; "s" and "n" are not.
    expectErrorInAChild(robot(cylinder),
                        importFault("urdfdom reads it with errors: length [\xEF\xBC\x85s\xEF\xBC\x85s\xEF\xBC\x85s"
                                    "\xEF\xBC\x85s\xEF\xBC\x85s\xEF\xBC\x85s\xEF\xBC\x85s\xEF\xBC\x85s"
                                    "\xEF\xBC\x85n] is not a valid float; Could not parse collision element for "
                                    "Link [a]"));
    // The model must come from the description itself. The one byte '%' of "a%s" gives the symbol
    // a_s, where the three bytes of a full-width sign would give a___s. The mesh name must reach
    // the file "m%20x.obj" as spelled, with "%20" not decoded to a space.
    EXPECT_EXIT(
        {
            bool same = false;
            {  // the scene goes, with its files, before the child exits
                UrdfTest::RobotScene scene(robot("<link name=\"a%s\"><collision><geometry><mesh filename=\"m%20x.obj\"/>"
                                                 "</geometry></collision></link>"),
                                           "Scene is Robot\n", {{"m%20x.obj", tetrahedron}});
                for (const auto& text : scene.errorTexts()) std::fprintf(stderr, "%s\n", text.c_str());
                // A mesh path that named another file would be an error of the load.
                const zan::RigidBody* link = scene.body("Scene.a_s");
                same = scene.errorTexts().empty() && link && link->getGeometries().size() == 1;
            }
            std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Run in a child, since a recursive parser given this text could use up the stack.
TEST(UrdfBadInput, ElementsNestedTooDeepAreRefusedBeforeUrdfdomReadsThem) {
    std::string deep;
    // With one robot element and the link around them, the 255th <x> is at depth 257, where a scan
    // with a limit of 256 stops; the rest is far beyond it.
    for (int i = 0; i < 40000; ++i) {
        deep += "<x>";
    }
    // Every element is closed again, so the depth is the one reason to refuse the text.
    for (int i = 0; i < 40000; ++i) {
        deep += "</x>";
    }
    expectErrorInAChild(robot("<link name=\"a\">" + deep + "</link>"),
                        importFault("its elements nest more than 256 levels deep"));
}

// Calls mapModel directly, without text or parser, as the parser turns such a joint down earlier
// (see JointNamingAMissingLink).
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
    // The joint is entered both at its parent link and in the model's joint map below, while
    // links_ gets no "ghost". Its limits stay null, which a parsed revolute joint would not have.
    link->child_joints.push_back(joint);
    model.links_["a"] = link;
    model.joints_["j"] = joint;

    // Created before mapModel runs, so that the record of the skipped joint is captured.
    KorvoTest::LogCapture log;
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    auto document = plugin.mapModel(model, nullptr, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(log.contains("[error] Skipping joint j: its link ghost has no link model"));
    Korvo::NodeToStringVisitor printer;
    document->accept(printer);
    document->unbind();
    // Link a being the last thing printed shows that the link is kept and no joint follows it.
    EXPECT_THAT(printer.getText(), testing::EndsWith("\n\na is Robotics.Links.RigidLink\n\n"));
    EXPECT_THAT(printer.getText(), testing::Not(testing::HasSubstr("ghost")));
}

}  // namespace
