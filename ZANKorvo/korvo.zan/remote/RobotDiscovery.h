#pragma once
// Finds the robots that the remote control serves: the robot input and
// output ports of a scene, each named by the short name of the robot that
// holds it directly, a robot's input paired with its output, and the wire
// value types of the ports' signal kinds. Every call walks the scene
// afresh, so a replaced scene is served from the next request on.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zimo/ValueType.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::Physics::Signals {
class Output;
}
namespace Korvo::Robotics::Signals {
class RobotInput;
class RobotOutput;
}  // namespace Korvo::Robotics::Signals

namespace KorvoZan {

struct RobotAndInput {
    std::string robot_name;
    std::shared_ptr<Korvo::Robotics::Signals::RobotInput> robot_input;
};

// A robot with an input, an output or both; the missing one is null.
struct RobotAndInputOutput {
    std::string robot_name;
    std::shared_ptr<Korvo::Robotics::Signals::RobotInput> robot_input;
    std::shared_ptr<Korvo::Robotics::Signals::RobotOutput> robot_output;
};

// Every robot input of the scene in depth-first order (nested systems
// first), under its robot's short name; inputs outside robots are left out.
std::vector<RobotAndInput> createRobotInputList(const std::shared_ptr<Korvo::Core::Object>& scene);
// Every robot input paired with its robot's output, then the robots that
// have an output only, in the order they were found.
std::vector<RobotAndInputOutput> createRobotInputOutputList(const std::shared_ptr<Korvo::Core::Object>& scene);

namespace Internal {

// The control names and their value types, position by position.
using ControlList = std::pair<std::vector<std::string>, std::vector<zimo::ValueType>>;
// Robot outputs by short robot name, in the order they were found.
using RobotOutputMap = std::vector<std::pair<std::string, std::shared_ptr<Korvo::Robotics::Signals::RobotOutput>>>;

void findRobotInputs(const std::shared_ptr<Korvo::Core::Object>& object,
                     std::vector<std::shared_ptr<Korvo::Robotics::Signals::RobotInput>>& robot_inputs);
// The first output found under a name stays; later ones are logged.
void findRobotOutputs(const std::shared_ptr<Korvo::Core::Object>& object, RobotOutputMap& robot_outputs);

// The text after the name's last dot that has a character on either side;
// the name itself when it has no such dot.
std::string strip_prefix_from_name(std::string name);
// The short name of the robot that holds the port directly, or empty.
std::string robot_name_from(const Korvo::Core::Object& port);
// The controls of a robot input: each target's reference id, or else its
// name, with its value type; targets of kinds that no control carries are
// logged and left out. A null input has none.
ControlList get_inputs(const std::shared_ptr<Korvo::Robotics::Signals::RobotInput>& robot_input);
// The value type of a sensor output; Multiple, logged, for a kind no sensor carries.
zimo::ValueType get_sensor_type_from(const Korvo::Physics::Signals::Output& output);
// The value type of a joint sensor of that kind, or false when no joint
// sensor carries the kind.
bool get_joint_sensor_type(long kind, zimo::ValueType& type);

}  // namespace Internal

}  // namespace KorvoZan
