// A robot command frame split into per-target signals, the two ways of
// making a frame, and the native entries that reach them from model text.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "bundles/tests/AnyObject.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using Korvo::Physics::Signals::BoolInputSignal;
using Korvo::Physics::Signals::Input;
using Korvo::Physics::Signals::InputSignal;
using Korvo::Physics::Signals::RealInputSignal;
using Korvo::Physics::Signals::RealValue;
using Korvo::Robotics::Signals::RobotInput;
using Korvo::Robotics::Signals::RobotInputSignal;
using List = std::vector<std::string>;

using KorvoBundleTest::object;

std::shared_ptr<RealValue> realValue(double number) {
    auto value = std::make_shared<RealValue>();
    value->setDynamic("value", Any(number));
    return value;
}

// One frame and its outcome. The expected signals and the log lines are both compared in order, so
// a case also fixes which signal and which warning comes first.
struct InputCase {
    const char* behaviour;
    List targets;  // "name:code"; a name given twice is the same input; "-" is no target
    // An empty optional becomes a null RealValue in the frame, which still takes up a place.
    std::vector<std::optional<double>> values;
    std::vector<bool> events;
    List expected;  // "real <value> -> <target>" or "bool <value> -> <target>"
    List logs;      // "level|message"
};

// The robot input named Robot.input with the given targets.
std::shared_ptr<RobotInput> robotInput(const List& targets) {
    // Keeps one Input per name, so {"a:4", "a:4"} yields two places that share one object. The
    // code after the colon is read at the first mention only.
    std::map<std::string, std::shared_ptr<Input>> byName;
    std::vector<Any> entries;
    for (const auto& spec : targets) {
        if (spec == "-") {
            entries.push_back(object(std::make_shared<Object>()));  // of another class: stored empty
            continue;
        }
        auto colon = spec.find(':');
        auto name = spec.substr(0, colon);
        // A reference into the map: a new name starts as a null pointer, and filling it here also
        // stores the input for the next mention.
        auto& input = byName[name];
        if (!input) {
            input = std::make_shared<Input>();
            input->setName(name);
            input->setDynamic("type", Any(std::stol(spec.substr(colon + 1))));
        }
        entries.push_back(object(input));
    }
    auto robot = std::make_shared<RobotInput>();
    robot->setName("Robot.input");
    // Written by name so that the conversion of an array of Any runs, which is what turns the
    // plain object standing for "-" into an empty target.
    robot->setDynamic("targets", Any(std::move(entries)));
    return robot;
}

// Numbers are printed in the default stream format, so 1.0 reads "1" and 2.5 reads "2.5". The
// expected strings of the tests rely on that.
std::string describe(const std::shared_ptr<InputSignal>& signal) {
    std::ostringstream text;
    if (auto real = std::dynamic_pointer_cast<RealInputSignal>(signal)) {
        text << "real " << real->value();
    } else if (auto flag = std::dynamic_pointer_cast<BoolInputSignal>(signal)) {
        text << "bool " << (flag->value() ? "true" : "false");
    } else {
        text << "other";
    }
    text << " -> " << (signal->target() ? signal->target()->getName() : "nothing");
    return text.str();
}

// The type code of a target decides which half of the frame feeds it: 15 takes the next control
// event, any other code the next value. The value signals come out first and the control event
// signals after them, each group in target order. The two halves are counted separately, so a
// wrong count in one does not stop the other.
TEST(RobotInputProcessing, SplitsAFrameOverTheValueAndControlEventTargets) {
    auto values = [](int given, int targets) {
        return "warning|RobotInputSignal contained " + std::to_string(given) + " values, but targets had " +
               std::to_string(targets) + " value targets - will not propagate value signals!";
    };
    auto events = [](int given, int targets) {
        return "warning|RobotInputSignal contained " + std::to_string(given) + " control events, but targets had " +
               std::to_string(targets) + " control events targets - will not propagate control event signals!";
    };
    // Traced for a:4, b:15, c:4 with values 0.1 and 0.2 and one event: the value targets are a and
    // c, the event target is b, and the result is a, c, b. With three values the count 3 does not
    // match 2, so a and c get nothing and only b is served. An empty target counts for neither
    // half, while an empty value does count and costs only its own signal.
    const std::vector<InputCase> cases{
        {"no targets and an empty frame", {}, {}, {}, {}, {}},
        {"values and control events in target order",
         {"a:4", "b:15", "c:4"}, {0.1, 0.2}, {true},
         {"real 0.1 -> a", "real 0.2 -> c", "bool true -> b"}, {}},
        {"every code but 15 takes a value",
         {"a:9", "b:7", "c:0", "d:17"}, {1, 2, 3, 4}, {},
         {"real 1 -> a", "real 2 -> b", "real 3 -> c", "real 4 -> d"}, {}},
        {"more values than value targets drop the values only",
         {"a:4", "b:15", "c:4"}, {1, 2, 3}, {true},
         {"bool true -> b"}, {values(3, 2)}},
        {"fewer values than value targets drop the values only",
         {"a:4", "b:15", "c:4"}, {1}, {false},
         {"bool false -> b"}, {values(1, 2)}},
        {"missing control events drop the control events only",
         {"a:4", "b:15", "c:4"}, {1, 2}, {},
         {"real 1 -> a", "real 2 -> c"}, {events(0, 1)}},
        {"surplus control events drop the control events only",
         {"a:15"}, {}, {true, false},
         {}, {events(2, 1)}},
        {"both halves wrong: the values warning comes first",
         {"a:4", "b:15"}, {}, {},
         {}, {values(0, 1), events(0, 1)}},
        {"a target listed twice gets a signal per place",
         {"a:4", "a:4"}, {1, 2}, {},
         {"real 1 -> a", "real 2 -> a"}, {}},
        {"an empty target takes no place in the frame",
         {"a:4", "-", "b:15", "c:4"}, {1, 2}, {true},
         {"real 1 -> a", "real 2 -> c", "bool true -> b"},
         {"error|RobotInput Robot.input has no target at position 1 - it takes no signal"}},
        {"an empty value keeps its place and gives no signal",
         {"a:4", "b:4"}, {std::nullopt, 2}, {},
         {"real 2 -> b"},
         {"error|RobotInputSignal has no value at position 0 - a gets no signal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto robot = robotInput(c.targets);
        std::vector<std::shared_ptr<RealValue>> frameValues;
        for (const auto& value : c.values) {
            frameValues.push_back(value ? realValue(*value) : nullptr);
        }
        auto frame = RobotInputSignal::fromValues(frameValues, c.events, robot);
        // Created after the frame is built and anew for each case, so the lines compared are those
        // logged while process() runs.
        Korvo::Testing::LogCapture log;
        List produced;
        for (const auto& signal : robot->process(frame)) {
            produced.push_back(describe(signal));
        }
        EXPECT_EQ(produced, c.expected);
        EXPECT_EQ(log.lines(), c.logs);
    }
}

// process() reads the frame and hands out signals that point at the robot's own targets. The
// pointer comparisons below would fail for copies.
TEST(RobotInputProcessing, TheSignalsShareTheTargetsAndLeaveTheFrameAlone) {
    auto robot = robotInput({"a:4", "b:15"});
    auto frame = RobotInputSignal::create({0.5}, {true}, robot);
    auto signals = robot->process(frame);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0]->target(), robot->targets()[0]);
    EXPECT_EQ(signals[1]->target(), robot->targets()[1]);
    EXPECT_EQ(frame->values().size(), 1u);
    // A second run over the same frame yields the full result again, so a frame may be processed
    // repeatedly.
    EXPECT_EQ(robot->process(frame).size(), 2u) << "nothing is consumed";
}

TEST(RobotInputProcessing, ASignalThatIsNoRobotFrameGivesNothingSilently) {
    auto robot = robotInput({"a:4"});
    Korvo::Testing::LogCapture log;
    // What counts is the class of the signal, not its target: this one is aimed at the very robot
    // input that processes it and still gives nothing. A null signal is treated alike, and neither
    // writes a log line.
    EXPECT_TRUE(robot->process(RealInputSignal::create(1.0, robot)).empty());
    EXPECT_TRUE(robot->process(nullptr).empty());
    EXPECT_TRUE(log.lines().empty());
}

// The two makers differ in ownership. create() takes plain numbers and makes a RealValue for each,
// while fromValues() keeps the pointers it is given, so a later change to such a value shows in
// the frame.
TEST(RobotInputSignals, CreateMakesOwnValuesAndFromValuesSharesThem) {
    auto target = std::make_shared<Input>();
    auto made = RobotInputSignal::create({0.5, -1}, {true, false}, target);
    EXPECT_EQ(made->getTypeList().back(), "Korvo::Robotics::Signals::RobotInputSignal");
    EXPECT_EQ(made->target(), target);
    ASSERT_EQ(made->values().size(), 2u);
    EXPECT_EQ(made->values()[0]->value(), 0.5);
    EXPECT_EQ(made->values()[1]->value(), -1.0);
    EXPECT_EQ(made->values()[0]->getTypeList().back(), "Korvo::Physics::Signals::RealValue");
    EXPECT_EQ(made->control_events(), (std::vector<bool>{true, false}));
    EXPECT_EQ(made->getName(), "");
    EXPECT_FALSE(made->isInitialized());

    auto shared = realValue(3);
    auto given = RobotInputSignal::fromValues({shared}, {}, target);
    ASSERT_EQ(given->values().size(), 1u);
    // The same object and not an equal one, since the pointers are compared.
    EXPECT_EQ(given->values()[0], shared);

    auto empty = RobotInputSignal::fromValues({}, {}, target);
    EXPECT_TRUE(empty->values().empty());
    EXPECT_TRUE(empty->control_events().empty());
    EXPECT_EQ(empty->target(), target);
}

// The test framework makes a new fixture object for each test, so each one starts with its own
// context.
class RobotInputEntries : public ::testing::Test {
protected:
    // Has to run before call() can find an entry, and before process can be called by name, since
    // registration also fills the tables of member methods.
    void SetUp() override { Robotics_register_factories(&context); }

    Any call(const std::string& method, std::vector<Any> args) {
        return context.staticMethods.at("Robotics::Signals::RobotInputSignal::" + method)(std::move(args));
    }

    Korvo::Core::EvaluatorContext context;
};

// The way model text takes: integers in the value array are widened one by one, and process,
// called by name, returns an array of objects instead of typed pointers.
TEST_F(RobotInputEntries, CreateWidensIntegersAndProcessReturnsAnArrayOfSignals) {
    auto robot = robotInput({"a:4", "b:4", "c:15"});
    auto frame = call("create", {Any(std::vector<Any>{Any(1L), Any(2.5)}), Any(std::vector<Any>{Any(true)}),
                                 object(robot)});
    ASSERT_TRUE(frame.isObject());
    auto made = std::dynamic_pointer_cast<RobotInputSignal>(frame.asObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->values()[0]->value(), 1.0);
    EXPECT_EQ(made->values()[1]->value(), 2.5);

    auto split = robot->callDynamic("process", {frame, Any(1.0)});  // an extra argument is ignored
    ASSERT_TRUE(split.isArray());
    List produced;
    for (const auto& signal : split.asArray()) {
        // Each element comes back as an untyped object and has to be cast to InputSignal before
        // describe() can look at it.
        produced.push_back(describe(std::dynamic_pointer_cast<InputSignal>(signal.asObject())));
    }
    EXPECT_EQ(produced, (List{"real 1 -> a", "real 2.5 -> b", "bool true -> c"}));
}

// Follows the conversion rules into arrays. An element of another class becomes null but keeps its
// place, so the values after it still line up with their targets.
TEST_F(RobotInputEntries, ObjectsOfAnotherClassArriveEmptyAndShortCallsGiveUndefined) {
    auto value = realValue(1);
    // The second element is an Input where a RealValue belongs, and the last argument is a
    // RealValue where an Input belongs. Both arrive as null, and the frame is still made.
    auto frame = call("fromValues", {Any(std::vector<Any>{object(value), object(std::make_shared<Input>())}),
                                     Any(std::vector<Any>{}), object(std::make_shared<RealValue>())});
    auto made = std::dynamic_pointer_cast<RobotInputSignal>(frame.asObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->values(), (std::vector<std::shared_ptr<RealValue>>{value, nullptr}));
    EXPECT_EQ(made->target(), nullptr);

    // Two of the three arguments are not enough, even though both are well formed: the result is
    // undefined and nothing is thrown.
    EXPECT_TRUE(call("create", {Any(std::vector<Any>{}), Any(std::vector<Any>{})}).isUndefined());
    EXPECT_TRUE(call("fromValues", {}).isUndefined());
    auto robot = robotInput({});
    EXPECT_TRUE(robot->callDynamic("process", {}).isUndefined());
    // One argument is enough for process, even if it is no signal. The answer is then an empty
    // array, not the undefined of a short call.
    EXPECT_EQ(robot->callDynamic("process", {object(std::make_shared<Input>())}), Any(std::vector<Any>{}));
    // A number where an array belongs is of the wrong kind altogether and throws, unlike an object
    // of the wrong class, which only arrives empty.
    EXPECT_THROW(call("create", {Any(1.0), Any(std::vector<Any>{}), object(robot)}), std::runtime_error);
}

}  // namespace
