// Mistakes a newcomer makes, as a load prints them: each error keeps its
// line, column and text, and the line under it is a note that names what
// was wrong and, where a name is close, the fix. One case a kind of note.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zanSDK/Simulation.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace Mistakes {

using KorvoTest::bundles;

const std::string ball =
    "Ball is Physics3D.Bodies.RigidBody:\n"
    "    inertia.mass: 1.0\n"
    "    shape is Physics3D.Charges.Sphere:\n"
    "        radius: 0.1\n";

// A robot of two links, with `joint` for its one joint, `mesh` for the
// collision of its base.
std::string robot(const std::string& joint, const std::string& mesh = "") {
    // Both links share these properties, so one robot differs from another only in the joint and
    // mesh text passed in.
    const std::string inertial =
        "<inertial><mass value=\"1\"/><inertia ixx=\"0.1\" iyy=\"0.1\" izz=\"0.1\" ixy=\"0\" ixz=\"0\" "
        "iyz=\"0\"/></inertial>";
    // The mesh text goes inside the base link, after its inertial element, so it must be a
    // complete collision element or empty.
    return "<robot name=\"r\">\n<link name=\"base\">" + inertial + mesh + "</link>\n<link name=\"arm\">" + inertial +
           "</link>\n" + joint + "</robot>\n";
}

// Type and parent are pasted in unchecked, which lets a case misspell either one. The joint name
// j1 and the child arm are fixed, and the expected messages quote the name. The limit element is
// there because URDF requires one on a revolute joint.
std::string joint(const std::string& type, const std::string& parent) {
    return "<joint name=\"j1\" type=\"" + type + "\"><parent link=\"" + parent +
           "\"/><child link=\"arm\"/><axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1\" effort=\"1\" "
           "velocity=\"1\"/></joint>\n";
}

const std::string importRobot = "import \"{dir}/robot.urdf\" as R\nScene is R\n";
const std::string robotGone = "<no file>:2:10: note: no type \"R\" is known here";

// One row of the table: the input, and the complete output expected for it, in order.
struct Mistake {
    // It becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string text;   // the model text, "{dir}" standing for a folder of its own
    std::string urdf;   // written to {dir}/robot.urdf when not empty
    // What the load prints, "{dir}" as above; a line ending in "..." is
    // matched up to there. A text loaded from a string is "<no file>" to
    // the parser and the analysis and "<unknown>" to the mapping.
    std::vector<std::string> printed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Mistake.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const Mistake& mistake, std::ostream* out) {
    *out << mistake.name;
}

// The fixture holds no state: each case builds its own folder and simulation in the test body.
class MistakeNotes : public testing::TestWithParam<Mistake> {};

// Removes terminal colour sequences, which are an escape character, "[", digits or semicolons, and
// "m". For example, "\x1b[1;31mType" becomes "Type", so the expected lines can be written as plain
// text.
std::string uncoloured(const std::string& printed) {
    return std::regex_replace(printed, std::regex("\x1b\\[[0-9;]*m"), "");
}

// Only text closed by a newline counts as a line: "a\n\nb" gives "a" and an empty line, and the
// trailing "b" is left out. Empty lines are kept, so a stray blank line in the output changes the
// count that the tests check.
std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = output.find('\n', from)) != std::string::npos; from = end + 1) {
        lines.push_back(output.substr(from, end - from));
    }
    return lines;
}

// Fills in the folder in the model text and in the expected lines alike, so both name the same
// path. The folder must not contain the marker itself, because the search resumes where the
// replacement was put.
std::string replaced(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
        // 5 is the length of "{dir}".
        text.replace(at, 5, dir);
    }
    return text;
}

TEST_P(MistakeNotes, NameTheOffenderUnderTheUnchangedMessage) {
    const Mistake& mistake = GetParam();
    KorvoTest::TempTree folder;
    // Forward slashes on every platform keep the path valid inside a quoted model string, where a
    // backslash could be read as an escape.
    const std::string dir = folder.root.generic_string();
    if (!mistake.urdf.empty()) {
        folder.write("robot.urdf", mistake.urdf);
    }
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoTest::LogCapture quiet;
    // GoogleTest allows one capture of stdout at a time, so this must be paired with the
    // GetCapturedStdout call below, with no return in between.
    testing::internal::CaptureStdout();
    KorvoZan::load_korvo_string(simulation.get(), replaced(mistake.text, dir), bundles);
    const std::string output = uncoloured(testing::internal::GetCapturedStdout());
    const std::vector<std::string> lines = linesOf(output);
    // This has to stop the test on a mismatch, since the loop indexes both lists with one counter.
    // It also catches an error or note printed in addition to the expected ones.
    ASSERT_EQ(lines.size(), mistake.printed.size()) << output;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string expected = replaced(mistake.printed[i], dir);
        // The length test comes first because size() - 3 would wrap around for a shorter string. A
        // line that is only "..." is compared literally.
        const bool prefix = expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0;
        if (prefix) {
            // substr stops at the end of a short line, so output that breaks off early fails the
            // comparison instead of throwing.
            EXPECT_EQ(lines[i].substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3));
        } else {
            EXPECT_EQ(lines[i], expected);
        }
    }
}

// Positions are line:column, both counted from 1. In DecimalComma the value starts at column 23 of
// "        inertia.mass: 0,5", so 7:24 is the comma; in WrongArgumentCount 2:43 is the closing
// parenthesis. A note usually repeats its error's position, but Duplicate, AssignedTwice, Cycle
// and NegativeMass point at another place that explains the error. The lambda at the end names
// each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MistakeNotes,
    testing::Values(
        Mistake{"UnknownType", "Scene is Physics3D.Sytem\n", "",
                {"<no file>:1:10 Type not found",
                 "<no file>:1:10: note: no type \"Physics3D.Sytem\" is known here; did you mean Physics3D.System?"}},
        Mistake{"TypeWithoutItsNamespace", "Scene is Physics3D.System:\n    box is Box\n", "",
                {"<no file>:2:12 Type not found",
                 "<no file>:2:12: note: no type \"Box\" is known here; did you mean Physics3D.Charges.Box or "
                 "Visuals.Geometries.Box?"}},
        Mistake{"UnknownTypeWithNothingClose", "Scene is Qwxyz\n", "",
                {"<no file>:1:10 Type not found", "<no file>:1:10: note: no type \"Qwxyz\" is known here"}},
        Mistake{"UnknownMemberOfAType", ball + "Scene is Physics3D.System:\n    ball is Ball:\n        inertia.mas: 2\n",
                "",
                {"<no file>:7:17 Variable \"inertia.mas\" not found",
                 "<no file>:7:17: note: Physics3D.Bodies.Inertia has no member \"mas\"; did you mean mass?"}},
        Mistake{"UnknownMemberInAValue",
                ball + "Scene is Physics3D.System:\n    ball is Ball\n    r is Real: ball.shape.radiu\n", "",
                {"<no file>:7:27 Member not found in Type",
                 "<no file>:7:27: note: Physics3D.Charges.Sphere has no member \"radiu\"; did you mean radius?"}},
        Mistake{"UnknownMethod",
                "Scene is Physics3D.System:\n    p is Math.Vec3: Math.Vec3.fromXZY(0, 0, 1)\n", "",
                {"<no file>:2:31 Method not found",
                 "<no file>:2:31: note: Math.Vec3 has no static method \"fromXZY\"; did you mean fromXYZ?"}},
        Mistake{"UnknownSymbol", "Scene is Physics3D.System:\n    weight is Real: 2\n    mass is Real: weigth\n", "",
                {"<no file>:3:19 Variable \"weigth\" not found",
                 "<no file>:3:19: note: no member or variable \"weigth\" in Scene; did you mean weight?"}},
        Mistake{"TypeMismatch", ball + "Scene is Physics3D.System:\n    ball is Ball:\n        inertia.mass: \"heavy\"\n",
                "",
                {"<no file>:7:23 Type mismatch",
                 "<no file>:7:23: note: found String where ball.inertia.mass takes Real"}},
        Mistake{"WrongArgumentCount",
                "Scene is Physics3D.System:\n    p is Math.Vec3: Math.Vec3.fromXYZ(0, 1)\n", "",
                {"<no file>:2:43 Wrong number of arguments in call",
                 "<no file>:2:43: note: fromXYZ takes 3 arguments, 2 given: Math.Vec3.fromXYZ(x: Real, y: Real, z: "
                 "Real) -> Math.Vec3"}},
        Mistake{"Duplicate", ball + "Scene is Physics3D.System:\n    ball is Ball\n    ball is Ball\n", "",
                {"<no file>:7:5 Symbol \"ball\" already defined",
                 "<no file>:6:5: note: first definition of \"ball\""}},
        Mistake{"AssignedTwice",
                ball + "Scene is Physics3D.System:\n    ball is Ball:\n        inertia.mass: 1\n"
                       "        inertia.mass: 2\n",
                "",
                {"<no file>:8:17 Symbol already assigned",
                 "<no file>:7:17: note: first assignment of ball.inertia.mass"}},
        Mistake{"Cycle", "Scene is Physics3D.System:\n    a is Real: c\n    b is Real: 1\n    c is Real: a\n", "",
                {"<no file>:1:1 Found cyclic dependencies in model Scene, nodes Scene.a, Scene.c",
                 "<no file>:2:5: note: Scene.a needs Scene.c (line 4), which needs Scene.a again"}},
        Mistake{"NegativeMass", ball + "Scene is Physics3D.System:\n    ball is Ball:\n        inertia.mass: -1\n", "",
                {"<unknown>:1:1 A rigid body's mass cannot be negative",
                 "<unknown>:7:17: note: Scene.ball.inertia.mass is -1 here"}},
        Mistake{"ForgottenColonOfAModel", ball + "Scene is Physics3D.System\n    ball is Ball\n", "",
                {"<no file>:6:5 Unexpected indentation",
                 "<no file>:6:5: note: did you forget ':' at the end of line 5?"}},
        Mistake{"ForgottenColonOfAMember",
                ball + "Scene is Physics3D.System:\n    ball is Ball\n        inertia.mass: 2\n", "",
                {"<no file>:7:9 Variable \"inertia\" not found",
                 "<no file>:7:9: note: did you forget ':' at the end of line 6?"}},
        Mistake{"DecimalComma", ball + "Scene is Physics3D.System:\n    ball is Ball:\n        inertia.mass: 0,5\n", "",
                {"<no file>:7:24 Invalid expression",
                 "<no file>:7:24: note: did you mean 0.5? A number takes a decimal point, not a comma"}},
        Mistake{"MissingMesh", importRobot,
                robot(joint("revolute", "base"),
                      "<collision><geometry><mesh filename=\"meshes/base.obj\"/></geometry></collision>"),
                {"<unknown>:1:8 Invalid .obj file {dir}/meshes/base.obj: No such file or directory",
                 "<unknown>:1:8: note: {dir}/robot.urdf gives link base the mesh \"meshes/base.obj\", which is taken "
                 "relative to its folder {dir}, and no such file exists"}},
        Mistake{"UnknownParentLink", importRobot, robot(joint("revolute", "bsae")),
                {"<no file>:1:8 Imported file \"{dir}/robot.urdf\": it is not a robot description that can be "
                 "imported: Failed to build tree: parent link [bsae] of joint [j1] not found...",
                 "<no file>:1:8: note: joint j1 names the parent link \"bsae\", which the robot does not have; did "
                 "you mean base?",
                 "<no file>:2:10 Type not found", robotGone}},
        Mistake{"UnknownJointType", importRobot, robot(joint("revolut", "base")),
                {"<no file>:1:8 Imported file \"{dir}/robot.urdf\": it is not a robot description that can be "
                 "imported: Joint [j1] has no known type [revolut]...",
                 "<no file>:1:8: note: joint j1 has the type \"revolut\"; URDF joint types are revolute, continuous, "
                 "prismatic, fixed, floating and planar; did you mean revolute?",
                 "<no file>:2:10 Type not found", robotGone}}),
    [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// A text with a great many mistakes still loads quickly: only the first
// errors search the names in scope for a suggestion, but every error keeps
// a note that names its offender.
TEST(ManyMistakes, EveryErrorKeepsANoteNamingItsOffender) {
    // These two lines come first, so mistake number i stands on line i + 3.
    std::string text = "Scene is Physics3D.System:\n    weight is Real: 2\n";
    const int mistakes = 300;
    for (int i = 0; i < mistakes; ++i) {
        const std::string number = std::to_string(i);
        // Padding to three digits, as in m007, keeps the misspelt name at column 19 on each line.
        // It works for numbers up to 999; beyond that the unsigned subtraction would wrap.
        text += "    m" + std::string(3 - number.size(), '0') + number + " is Real: weigth\n";
    }
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoTest::LogCapture quiet;
    testing::internal::CaptureStdout();
    KorvoZan::load_korvo_string(simulation.get(), text, bundles);
    const std::string output = uncoloured(testing::internal::GetCapturedStdout());
    const std::vector<std::string> lines = linesOf(output);
    // Each mistake prints an error and a note, so 300 of them give 600 lines. Only the start of
    // the output is shown on failure.
    ASSERT_EQ(lines.size(), 2u * mistakes) << output.substr(0, 2000);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string at = "<no file>:" + std::to_string(3 + i / 2) + ":19";
        EXPECT_NE(lines[i].find(at + " Variable \"weigth\" not found"), std::string::npos) << lines[i];
        // Searching for a part of the line accepts a note with or without a suggestion at its end.
        EXPECT_NE(lines[i + 1].find(at + ": note: no member or variable \"weigth\" in Scene"), std::string::npos)
            << lines[i + 1];
    }
    // The first note at least must still carry the suggestion.
    EXPECT_NE(lines[1].find("did you mean weight?"), std::string::npos) << lines[1];
}

TEST(MissingBundlePath, KeepsItsMessageAndLogsWhereTheEntryLed) {
    KorvoTest::TempTree folder;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoTest::LogCapture log;
    // Neither of the two last folders exists, so the nearest existing one is two levels up, at the
    // root of the temporary tree.
    const std::string entry = (folder.root / "bundlez" / "more").generic_string();
    try {
        KorvoZan::load_korvo_string(simulation.get(), "M:\n", entry);
        FAIL() << "a missing bundle path loads";
    } catch (const std::runtime_error& error) {
        // The space after the closing quote is part of the message.
        EXPECT_EQ(std::string(error.what()), "No such file or directory \"" + entry + "\" ");
    }
    // The exception gives only the path; the explanation of where it stops existing is looked for
    // in the log, which is captured from before the load.
    EXPECT_TRUE(log.contains("The bundle path entry \"" + entry + "\" is " + entry +
                             ", which does not exist; the nearest folder above it that does is " +
                             folder.root.generic_string()))
        << log.text();
}

}  // namespace Mistakes
