// Finding the robots a remote controller is served: ports named by the
// robot that holds them directly, nested robots first, a robot's input
// paired with its output, controls and sensors with their wire types.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/remote/RobotDiscovery.h"

namespace {

using KorvoZan::Internal::strip_prefix_from_name;
using testing::ElementsAre;

// The evaluated model, without an engine.
std::shared_ptr<Korvo::Core::Object> evaluate(const std::string& text) {
    auto [object, errors] =
        KorvoZan::parse_and_evaluate_string(std::string(KORVO_SOURCE_DIR) + "/bundles", text, "Test");
    // This is an expectation and not an assertion because gtest's ASSERT macros can only leave a
    // function that returns void. The object is handed back even when there are errors, so each
    // caller checks it for null before use.
    EXPECT_TRUE(errors.empty());
    return object;
}

// The rule splits a name at its last dot that has at least one character on both sides. ".arm" has
// nothing before its dot and "arm." nothing after it, so both stay whole, while "a.b." splits at
// the first dot and keeps "b.".
TEST(RobotDiscovery, AShortNameIsTheTextAfterTheLastInnerDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Scene.cell.arm", "arm"}, {"arm", "arm"}, {".arm", ".arm"}, {"a.b.", "b."}, {"arm.", "arm."}, {"", ""}};
    for (const auto& [name, shortName] : cases) {
        EXPECT_EQ(strip_prefix_from_name(name), shortName) << name;
    }
    // The rule is a regular expression's replacement: every name of up to
    // six characters of "a", "." and a line break reads as the regex makes it.
    const std::regex rule("(.+\\.)(.+)", std::regex::ECMAScript);
    // The list starts from the empty name and serves as its own work queue: each round takes the
    // next name and appends the three that are one character longer.
    std::vector<std::string> names{""};
    // 1093 is 1 + 3 + 9 + 27 + 81 + 243 + 729, the number of strings of zero to six characters
    // over three letters. The size grows by three a round from 1, so it meets 1093 exactly, after
    // the 364 names of up to five characters have been extended.
    for (std::size_t from = 0; names.size() < 1093; ++from) {
        for (const char c : {'a', '.', '\n'}) {
            names.push_back(names[from] + c);
        }
    }
    for (const auto& name : names) {
        // In this grammar "." does not match a line break and regex_replace rewrites every match,
        // so each line of a name is shortened for itself: "a.a", a line break and ".a" become "a",
        // the line break and ".a". The assertion stops at the first name that differs, which keeps
        // a broken rule from printing hundreds of failures.
        ASSERT_EQ(strip_prefix_from_name(name), std::regex_replace(name, rule, "$2")) << name;
    }
}

// A robot "outer" holding a system that holds the robot "inner", a stray
// input of the root, two robots named "twin" in two cells, and a robot with
// an output only.
const char* kRobots =
    "Twin is Robotics.Robots.Robot:\n"
    "    command is Robotics.Signals.RobotInput\n"
    "    state is Robotics.Signals.RobotOutput\n"
    "Cell is Physics3D.System:\n"
    "    twin is Twin\n"
    "Inner is Robotics.Robots.Robot:\n"
    "    command is Robotics.Signals.RobotInput\n"
    "Holder is Physics3D.System:\n"
    "    inner is Inner\n"
    "    deep is Robotics.Signals.RobotInput\n"
    "Outer is Robotics.Robots.Robot:\n"
    "    holder is Holder\n"
    "    command is Robotics.Signals.RobotInput\n"
    "Watcher is Robotics.Robots.Robot:\n"
    "    state is Robotics.Signals.RobotOutput\n"
    "Test is Physics3D.System:\n"
    "    outer is Outer\n"
    "    left is Cell\n"
    "    right is Cell\n"
    "    watcher is Watcher\n"
    "    stray is Robotics.Signals.RobotInput\n";

// Turns each entry into a short text that matchers can compare: the robot's name, then " in" and "
// out" for the ports that are not null. A robot with both reads "twin in out".
std::vector<std::string> names(const std::vector<KorvoZan::RobotAndInputOutput>& robots) {
    std::vector<std::string> out;
    for (const auto& robot : robots) {
        out.push_back(robot.robot_name + (robot.robot_input ? " in" : "") + (robot.robot_output ? " out" : ""));
    }
    return out;
}

// The scene is searched twice, first for inputs alone and then for inputs paired with outputs. One
// log capture spans both searches, so the log checks ask only that a line is contained.
TEST(RobotDiscovery, PortsAreFoundDepthFirstAndPairedByRobot) {
    const auto scene = evaluate(kRobots);
    ASSERT_NE(scene, nullptr);
    Korvo::Testing::LogCapture log;
    const auto inputs = KorvoZan::createRobotInputList(scene);
    std::vector<std::string> inputRobots;
    for (const auto& robot : inputs) {
        inputRobots.push_back(robot.robot_name + " " + robot.robot_input->getName());
    }
    // The input of the root and that of the system inside a robot are no robot's.
    EXPECT_THAT(inputRobots, testing::UnorderedElementsAre("inner Test.outer.holder.inner.command",
                                                           "outer Test.outer.command", "twin Test.left.twin.command",
                                                           "twin Test.right.twin.command"));
    // The position of an entry in the list, or the list's size when it is missing. A missing
    // nested robot would therefore count as coming last and fail the order check below.
    const auto at = [&](const std::string& entry) {
        return std::find(inputRobots.begin(), inputRobots.end(), entry) - inputRobots.begin();
    };
    // Only the order between a robot and the one nested in it is fixed here; the comparison above
    // leaves the order of siblings open.
    EXPECT_LT(at("inner Test.outer.holder.inner.command"), at("outer Test.outer.command"))
        << "a nested robot comes before the robot that holds it";
    EXPECT_THAT(log.lines(), testing::Contains("warning|Test.stray is not in a Robot - it will be ignored"));
    EXPECT_THAT(log.lines(), testing::Contains("warning|Test.outer.holder.deep is not in a Robot - it will be ignored"));

    const auto robots = KorvoZan::createRobotInputOutputList(scene);
    // Both robots named "twin" have an input and an output in the model, yet only one entry is
    // paired. The second output is skipped because its robot's name is already taken, so the other
    // twin stays with its input alone, which the two log lines below confirm.
    EXPECT_THAT(names(robots), testing::IsSupersetOf({"inner in", "outer in", "twin in out", "twin in"}));
    EXPECT_EQ(names(robots).back(), "watcher out") << "a robot with an output only comes last";
    EXPECT_THAT(log.lines(), testing::Contains("warning|Robot twin already exists, skipping this robot"));
    EXPECT_THAT(log.lines(),
                testing::Contains("info|No RobotOutput in robot twin - can only send signals to this robot"));
}

// The three targets cover the three outcomes for a control: "rest" has no reference_id, "push" has
// one, and "suction" is of a kind without a wire type.
TEST(RobotDiscovery, ControlsAndSensorsCarryTheirWireTypes) {
    const auto scene = evaluate(
        "Test is Robotics.Robots.Robot:\n"
        "    spring is Physics3D.Interactions.TorsionSpring\n"
        "    rest is Physics3D.Signals.TorsionSpringAngleInput:\n"
        "        spring: spring\n"
        "    torque is Physics3D.Interactions.TorqueMotor\n"
        "    push is Physics3D.Signals.TorqueMotorTorqueInput:\n"
        "        motor: torque\n"
        "        reference_id: \"push\"\n"
        "    gripper is Robotics.EndEffectors.VacuumGripper\n"
        "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
        "        vacuum_gripper: gripper\n"
        "    command is Robotics.Signals.RobotInput:\n"
        "        targets: [rest, suction, push]\n"
        "    engine is DriveTrain.CombustionEngine\n"
        "    engine_torque is DriveTrain.Signals.CombustionEngineTorqueOutput:\n"
        "        combustion_engine: engine\n");
    ASSERT_NE(scene, nullptr);
    // The capture starts after the model is evaluated, so the exact match on the log below sees
    // only what the lookup of controls writes.
    Korvo::Testing::LogCapture log;
    const auto controls =
        KorvoZan::Internal::get_inputs(scene->getValues<Korvo::Robotics::Signals::RobotInput>().front());
    // Names and types are parallel lists in the order of the targets. "rest" goes by its full name
    // and "push" by its reference_id instead of "Test.push". "suction" is left out of both lists,
    // so the entries behind it move up together and still match by index.
    EXPECT_THAT(controls.first, ElementsAre("Test.rest", "push"));
    EXPECT_THAT(controls.second, ElementsAre(zimo::Angle, zimo::Torque1D));
    EXPECT_THAT(log.lines(), ElementsAre("warning|Unsupported Zimo control type for target Test.suction. Zimo "
                                         "communication will not work properly!"));
    // A null input gives empty lists, so a robot with an output only can be passed without a
    // check.
    EXPECT_TRUE(KorvoZan::Internal::get_inputs(nullptr).first.empty());

    const auto torque = scene->getValues<Korvo::Physics::Signals::Output>().front();
    EXPECT_EQ(KorvoZan::Internal::get_sensor_type_from(*torque), zimo::Torque1D);
    // A plain output with a bare type number, for which the lookup has no wire type of its own.
    // The type then falls back to Multiple with a warning and does not fail.
    const auto force = evaluate("Test is Physics.Signals.Output:\n    type: 11\n");
    ASSERT_NE(force, nullptr);
    // The cast is to a reference, so an object of another class would throw std::bad_cast and fail
    // the test.
    EXPECT_EQ(KorvoZan::Internal::get_sensor_type_from(dynamic_cast<Korvo::Physics::Signals::Output&>(*force)),
              zimo::Multiple);
    // The same capture already holds the warning about "suction", hence a containment check here
    // and not an exact match.
    EXPECT_THAT(log.lines(), testing::Contains("warning|Unknown output type 11 in Sensor Test will be set Type to "
                                               "Multiple!"));
}

}  // namespace
