// One robot measurement frame gathered from a step's output signals, the
// frame and sensor-value makers, and the native entries that reach them.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "bundles/tests/AnyObject.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using Korvo::Physics::Signals::Output;
using Korvo::Physics::Signals::OutputSignal;
using Korvo::Physics::Signals::RealValue;
using Korvo::Physics::Signals::Value;
using Korvo::Physics::Signals::ValueOutputSignal;
using Korvo::Robotics::Signals::RobotOutput;
using Korvo::Robotics::Signals::RobotOutputSignal;
using Korvo::Robotics::Signals::Sensor;
using Korvo::Robotics::Signals::SensorValues;
using List = std::vector<std::string>;

using KorvoBundleTest::object;

// The "Robot." prefix is why expected messages and sensor names read "Robot.a" where a case just
// says "a". The type code counts for joint sources; object sources and sensor outputs keep the
// default 0, and the cases expect no complaint about it. Two calls with the same name give two
// distinct objects.
std::shared_ptr<Output> output(const std::string& name, long type = 0) {
    auto made = std::make_shared<Output>();
    made->setName("Robot." + name);
    made->setDynamic("type", Any(type));
    return made;
}

// An empty reference_id makes the frame fall back to the sensor's own name: "wrist" without an id
// is expected as "Robot.wrist", while "grip" with the id "gripper" is expected as "gripper",
// without the prefix.
struct SensorSpec {
    std::string name;
    std::string reference_id;
    List outputs;  // "-" is no output
};

// A signal: "<source> <quantity> <number>", quantity one of angle, speed,
// torque, vec3 or none (a value output signal without value); "<source>
// plain" is an output signal that carries no value; "-" no signal at all;
// "nosource" a value signal without source. Every signal has a source of its
// own, which matches an output by name only.
std::shared_ptr<OutputSignal> signal(const std::string& spec) {
    // The null pointer itself goes into the signal list, so processing has to cope with a null
    // entry as well as with a signal that lacks a source.
    if (spec == "-") {
        return nullptr;
    }
    std::istringstream in(spec);
    std::string source, quantity;
    // Specs of two words, such as "a plain" or "o none", leave this at 0, and the branches they
    // take don't read it.
    double number = 0;
    in >> source >> quantity >> number;
    // Tested before the quantity, which is empty for this spec. Further down it would end in the
    // last return and get a source named "Robot.nosource".
    if (source == "nosource") {
        return ValueOutputSignal::fromAngle(1, nullptr);
    }
    // The source is set dynamically so that the signal still matches by name. It then gets as far
    // as the class check and is reported there, not passed over as a signal for somebody else.
    if (quantity == "plain") {
        auto plain = std::make_shared<OutputSignal>();
        plain->setDynamic("source", object(output(source)));
        return plain;
    }
    if (quantity == "angle") return ValueOutputSignal::fromAngle(number, output(source));
    if (quantity == "speed") return ValueOutputSignal::fromAngularVelocity(number, output(source));
    if (quantity == "torque") return ValueOutputSignal::fromTorque1D(number, output(source));
    // The number goes into x alone, which is also the one coordinate that describe prints: "o vec3
    // 5" comes back as "(5)".
    if (quantity == "vec3") return ValueOutputSignal::fromPosition3D(Korvo::Math::Vec3::fromXYZ(number, 0, 0), output(source));
    // Reached by "none", but also by any misspelt quantity, which then yields a signal with a null
    // value instead of failing here.
    return ValueOutputSignal::create(nullptr, output(source));
}

// Angle, speed and torque values are expected to print through the RealValue branch, so the text
// shows the number but not the class. Parentheses mark a vector, and a value of some other class
// gives an empty string.
std::string describe(const std::shared_ptr<Value>& value) {
    std::ostringstream text;
    if (!value) {
        text << "none";
    } else if (auto real = std::dynamic_pointer_cast<RealValue>(value)) {
        text << real->value();
    } else if (auto vector = std::dynamic_pointer_cast<Korvo::Physics::Signals::Vec3Value>(value)) {
        text << "(" << vector->value()->x() << ")";
    }
    return text.str();
}

// Null values keep their place as "none", so a comparison checks order and count too.
List describeAll(const std::vector<std::shared_ptr<Value>>& values) {
    List out;
    for (const auto& value : values) out.push_back(describe(value));
    return out;
}

// Cases fill this by position, so a new field in the middle would shift the ones after it. The
// expected results have defaults, which lets a case that should throw stop after its signals.
// Codes 4, 7 and 9 send a joint source's numbers to angles, speeds and torques.
struct OutputCase {
    const char* behaviour;
    std::vector<std::pair<std::string, long>> joints;  // name, type code; "-" is no joint source
    List objects;                                      // "-" is no object source
    std::vector<SensorSpec> sensors;                   // a sensor named "-" is no sensor
    List signals;
    std::vector<double> angles = {}, speeds = {}, torques = {};
    List objectValues = {};
    List sensorValues = {};  // "<name>: <values>"
    List errors = {};
};

// Builds the output through dynamic properties. A "-" entry becomes a plain Object, which is
// present but of the wrong class; processing is expected to treat it as empty, and a type code
// given beside it is dropped.
std::shared_ptr<RobotOutput> robotOutput(const OutputCase& c) {
    std::vector<Any> joints, objects, sensors;
    for (const auto& [name, type] : c.joints) {
        joints.push_back(name == "-" ? object(std::make_shared<Object>()) : object(output(name, type)));
    }
    for (const auto& name : c.objects) {
        objects.push_back(name == "-" ? object(std::make_shared<Object>()) : object(output(name)));
    }
    for (const auto& spec : c.sensors) {
        if (spec.name == "-") {
            sensors.push_back(object(std::make_shared<Object>()));
            continue;
        }
        auto sensor = std::make_shared<Sensor>();
        sensor->setName("Robot." + spec.name);
        // Set even when empty, so the fallback to the sensor's name is tried with an empty string
        // and not with a property left unset.
        sensor->setDynamic("reference_id", Any(std::string(spec.reference_id)));
        std::vector<Any> outputs;
        for (const auto& name : spec.outputs) {
            outputs.push_back(name == "-" ? object(std::make_shared<Object>()) : object(output(name)));
        }
        sensor->setDynamic("outputs", Any(std::move(outputs)));
        sensors.push_back(object(sensor));
    }
    auto robot = std::make_shared<RobotOutput>();
    robot->setName("Robot.output");
    robot->setDynamic("joint_sources", Any(std::move(joints)));
    robot->setDynamic("object_sources", Any(std::move(objects)));
    robot->setDynamic("sensors", Any(std::move(sensors)));
    return robot;
}

TEST(RobotOutputProcessing, GathersJointObjectAndSensorValuesByName) {
    // In the joint order case the sources are a(4), b(9), c(4), d(4) and the signals come as c 3,
    // a 1, b 2. Walking the sources gives angles {1, 3} and torques {2}; d has no signal and adds
    // nothing. Two signals for one source both count, in the order of the signal list.
    const std::vector<OutputCase> cases{
        {"no sources and no sensors: five empty lists", {}, {}, {}, {"a angle 1"}, {}, {}, {}, {}, {}, {}},
        {"joint sources by code 4, 7 and 9",
         {{"a", 4}, {"v", 7}, {"t", 9}}, {}, {},
         {"t torque 3", "v speed 2", "a angle 1"},
         {1}, {2}, {3}, {}, {}, {}},
        {"joint order, not signal order; a source without signal leaves no gap",
         {{"a", 4}, {"b", 9}, {"c", 4}, {"d", 4}}, {}, {},
         {"c angle 3", "a angle 1", "b torque 2"},
         {1, 3}, {}, {2}, {}, {}, {}},
        {"every signal of a source counts, in list order",
         {{"a", 4}}, {}, {}, {"a angle 1", "b angle 9", "a angle 2"},
         {1, 2}, {}, {}, {}, {}, {}},
        {"an unsupported joint source is reported and skipped",
         {{"p", 5}, {"a", 4}}, {}, {}, {"p angle 7", "a angle 1"},
         {1}, {}, {}, {}, {},
         {"Unsupported named source Robot.p in RobotOutput Robot.output"}},
        {"object sources pass their values on, whatever their class",
         {}, {"o", "q"}, {}, {"q angle 2", "o vec3 5", "o torque 1", "o none"},
         {}, {}, {}, {"(5)", "1", "none", "2"}, {}, {}},
        {"sensors by reference id, else by their own name, output by output",
         {}, {}, {{"wrist", "", {"p", "q"}}, {"grip", "gripper", {"q"}}, {"idle", "", {}}},
         {"q speed 2", "p angle 1"},
         {}, {}, {}, {}, {"Robot.wrist: 1 2", "gripper: 2", "Robot.idle:"}, {}},
        {"a matching signal without a value is reported and adds nothing",
         {{"a", 4}}, {"o"}, {}, {"a plain", "o plain", "a angle 1"},
         {1}, {}, {}, {}, {},
         {"Signal from Robot.a is not a ValueOutputSignal", "Signal from Robot.o is not a ValueOutputSignal"}},
        {"empty entries are reported and skipped",
         {{"-", 4}, {"a", 4}}, {"-", "o"}, {{"-", "", {}}, {"s", "", {"-", "o"}}},
         {"-", "nosource", "a angle 1", "o angle 2"},
         {1}, {}, {}, {"2"}, {"Robot.s: 2"},
         {"RobotOutput Robot.output was given an empty output signal - it is skipped",
          "RobotOutput Robot.output was given an output signal without source - it is skipped",
          "RobotOutput Robot.output has an empty joint source - it is skipped",
          "RobotOutput Robot.output has an empty object source - it is skipped",
          "RobotOutput Robot.output has an empty sensor - it is skipped",
          "Sensor Robot.s has an empty output - it is skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto robot = robotOutput(c);
        std::vector<std::shared_ptr<OutputSignal>> signals;
        for (const auto& spec : c.signals) signals.push_back(signal(spec));
        // Opened after the robot and its signals are built, so that the errors compared below come
        // from processing.
        Korvo::Testing::LogCapture log;
        auto result = std::dynamic_pointer_cast<RobotOutputSignal>(robot->process(robot, signals));
        // A null result ends the whole test, not just this case, because the lines below
        // dereference it.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->source(), robot);
        // Exact comparison of doubles is fine here: the cases use small whole numbers, which a
        // double holds exactly.
        EXPECT_EQ(result->angles(), c.angles);
        EXPECT_EQ(result->angular_velocities(), c.speeds);
        EXPECT_EQ(result->torques(), c.torques);
        EXPECT_EQ(describeAll(result->object_values()), c.objectValues);
        List sensorValues;
        for (const auto& values : result->sensor_values()) {
            // The space comes before a value and not after the colon, so a sensor without outputs
            // reads "Robot.idle:" with nothing trailing.
            std::string text = values->name() + ":";
            for (const auto& value : describeAll(values->values())) text += " " + value;
            sensorValues.push_back(text);
        }
        EXPECT_EQ(sensorValues, c.sensorValues);
        // The order matters too. In the case with empty entries, complaints about signals come
        // first, then joint sources, object sources, sensors and a sensor's outputs, so reordering
        // the passes in process breaks this line.
        EXPECT_EQ(log.errors(), c.errors);
    }
}

// A signal that isn't a ValueOutputSignal is logged and skipped, but a value signal holding the
// wrong value for its joint throws. A null value counts as wrong here, although an object source
// passes it on as "none".
TEST(RobotOutputProcessing, AJointValueOfTheWrongClassRaisesTheReadersError) {
    const std::vector<std::pair<OutputCase, std::string>> cases{
        {{"angle source carrying a torque", {{"a", 4}}, {}, {}, {"a torque 1"}},
         "Value is not a Physics::Signals::AngleValue!"},
        {{"speed source carrying an angle", {{"v", 7}}, {}, {}, {"v angle 1"}},
         "Value is not a Physics::Signals::AngularVelocity1DValue!"},
        {{"torque source without value", {{"t", 9}}, {}, {}, {"t none"}},
         "Value is not a Physics::Signals::Torque1DValue!"},
    };
    for (const auto& [c, message] : cases) {
        SCOPED_TRACE(c.behaviour);
        auto robot = robotOutput(c);
        try {
            robot->process(robot, {signal(c.signals[0])});
            // Reached when process returns normally. An exception not derived from
            // std::runtime_error isn't caught below and fails the test by itself.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(RobotOutputSignals, CreateReadsTheJointSignalsAndKeepsTheOtherValuesAsGiven) {
    auto source = output("output");
    auto value = std::make_shared<RealValue>();
    // The null stays in the sensor's values, unlike the null among the angles further down, which
    // is dropped with an error.
    auto sensor = SensorValues::create("wrist", {value, nullptr});
    EXPECT_EQ(sensor->name(), "wrist");
    EXPECT_EQ(sensor->values(), (std::vector<std::shared_ptr<Value>>{value, nullptr}));

    // Opened after the sensor is made, so the single expected error belongs to the null angle
    // signal.
    Korvo::Testing::LogCapture log;
    auto made = RobotOutputSignal::create({ValueOutputSignal::fromAngle(1, source), nullptr},
                                          {ValueOutputSignal::fromAngularVelocity(2, source)},
                                          {ValueOutputSignal::fromTorque1D(3, source)}, {value}, {sensor}, source);
    // The last entry of the type list is expected to name the object's own class.
    EXPECT_EQ(made->getTypeList().back(), "Korvo::Robotics::Signals::RobotOutputSignal");
    EXPECT_EQ(made->source(), source);
    EXPECT_EQ(made->angles(), std::vector<double>{1});
    EXPECT_EQ(made->angular_velocities(), std::vector<double>{2});
    EXPECT_EQ(made->torques(), std::vector<double>{3});
    EXPECT_EQ(made->object_values(), (std::vector<std::shared_ptr<Value>>{value}));
    EXPECT_EQ(made->sensor_values(), (std::vector<std::shared_ptr<SensorValues>>{sensor}));
    EXPECT_EQ(log.errors(), List{"RobotOutputSignal was given an empty signal among its angles - it is skipped"});
}

// Calls go through the registered native entries with loosely typed arguments, as opposed to the
// typed calls above. SetUp must have filled the context before call can find an entry.
class RobotOutputEntries : public ::testing::Test {
protected:
    void SetUp() override { Robotics_register_factories(&context); }

    Any call(const std::string& key, std::vector<Any> args) {
        // An unknown key makes at() throw std::out_of_range, which isn't a std::runtime_error, so
        // a misspelt name can't pass for an expected conversion error.
        return context.staticMethods.at("Robotics::Signals::" + key)(std::move(args));
    }

    Korvo::Core::EvaluatorContext context;
};

TEST_F(RobotOutputEntries, ProcessTakesTheOutputFirstAndTheSignalsSecond) {
    auto robot = robotOutput({"", {{"a", 4}}, {}, {}, {}});
    // The second entry is an Object but no signal. The frame must still be made from the first
    // one.
    std::vector<Any> signals{object(signal("a angle 1")), object(std::make_shared<Object>())};
    // The surplus third argument is tolerated. With too few arguments, as below, the call gives
    // undefined instead of throwing, and so does "process" on a link.
    auto result = robot->callDynamic("process", {object(robot), Any(std::move(signals)), Any(1.0)});
    auto made = std::dynamic_pointer_cast<RobotOutputSignal>(result.asObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->angles(), std::vector<double>{1});
    EXPECT_EQ(made->source(), robot);
    EXPECT_TRUE(robot->callDynamic("process", {object(robot)}).isUndefined());
    EXPECT_TRUE(std::make_shared<Korvo::Robotics::Links::RigidLink>()->callDynamic("process", {}).isUndefined());
}

TEST_F(RobotOutputEntries, ArraysAreConvertedBeforeTheSingleArguments) {
    try {
        // Both arguments have the wrong type. The message speaks of an array, which shows that the
        // second argument is converted before the name in the first.
        call("SensorValues::create", {Any(1.0), Any(2.0)});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Any does not represent an Array");
    }
    auto value = std::make_shared<RealValue>();
    auto made = call("SensorValues::create",
                     {Any(std::string("s")), Any(std::vector<Any>{object(value), object(output("x"))})});
    auto values = std::dynamic_pointer_cast<SensorValues>(made.asObject());
    ASSERT_NE(values, nullptr);
    // The Output in the array is no Value, so it turns into null but keeps its place.
    EXPECT_EQ(values->values(), (std::vector<std::shared_ptr<Value>>{value, nullptr}));

    auto source = output("output");
    const Any empty(std::vector<Any>{});
    auto frame = call("RobotOutputSignal::create",
                      {Any(std::vector<Any>{object(ValueOutputSignal::fromAngle(1, source))}), empty, empty,
                       empty, empty, object(source)});
    ASSERT_TRUE(frame.isObject());
    // Five arrays without the source are one argument short, which gives undefined. A torque among
    // the angles, with the count right, throws through this entry as well.
    EXPECT_TRUE(call("RobotOutputSignal::create", {empty, empty, empty, empty, empty})
                    .isUndefined());
    EXPECT_THROW(call("RobotOutputSignal::create",
                      {Any(std::vector<Any>{object(ValueOutputSignal::fromTorque1D(1, source))}), empty,
                       empty, empty, empty, object(source)}),
                 std::runtime_error);
}

}  // namespace
