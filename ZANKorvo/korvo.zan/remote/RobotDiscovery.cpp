/*
 * Walks a scene for robot input and output ports, names each after the robot that owns it, and
 * joins inputs with outputs by that name. findRobotInputs and findRobotOutputs gather the ports,
 * robot_name_from gives an empty name to a port that no robot owns directly, and the two create
 * functions drop such ports and build the lists. Separate tables translate signal kinds to wire
 * types for controls, sensors and joint sensors, so a kind that one accepts may be refused by
 * another.
 */
#include "korvo.zan/remote/RobotDiscovery.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <initializer_list>
#include <regex>

#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/signals/SystemWalk.h"

namespace KorvoZan {

namespace {

using Korvo::Robotics::Signals::RobotInput;
using Korvo::Robotics::Signals::RobotOutput;
using KindTable = std::initializer_list<std::pair<long, zimo::ValueType>>;

// Built at the first use and shared by the lookups from then on. The codes come from calls on this
// object, so they are compared through tables rather than used as switch labels.
const Korvo::Physics::Signals::InputOutputType& signalKinds() {
    static const Korvo::Physics::Signals::InputOutputType codes;
    return codes;
}

// On a miss, type is left untouched. Callers that pass an uninitialized variable must test the
// result before they read it.
bool lookUp(KindTable table, long kind, zimo::ValueType& type) {
    for (const auto& [code, value] : table) {
        if (code == kind) {
            type = value;
            return true;
        }
    }
    return false;
}

bool controlType(long kind, zimo::ValueType& type) {
    const auto& k = signalKinds();
    return lookUp({{k.Angle(), zimo::Angle},
                   {k.AngularVelocity1D(), zimo::AngularVelocity1D},
                   {k.Torque1D(), zimo::Torque1D},
                   {k.Force1D(), zimo::Force1D}},
                  kind, type);
}

// Angle, AngularVelocity1D and Torque1D are also control kinds, but Force1D is not listed here: a
// force output ends up as Multiple in get_sensor_type_from.
bool sensorType(long kind, zimo::ValueType& type) {
    const auto& k = signalKinds();
    return lookUp({{k.Position3D(), zimo::Position},
                   {k.RPY(), zimo::RPY},
                   {k.Angle(), zimo::Angle},
                   {k.Velocity3D(), zimo::Velocity3D},
                   {k.AngularVelocity1D(), zimo::AngularVelocity1D},
                   {k.AngularVelocity3D(), zimo::AngularVelocity3D},
                   {k.Torque1D(), zimo::Torque1D},
                   {k.Acceleration3D(), zimo::Acceleration3D},
                   {k.AngularAcceleration3D(), zimo::AngularAcceleration3D}},
                  kind, type);
}

}  // namespace

namespace Internal {

void findRobotInputs(const std::shared_ptr<Korvo::Core::Object>& object,
                     std::vector<std::shared_ptr<RobotInput>>& robot_inputs) {
    walkSystems(
        object,
        [](const Korvo::Core::Object& holder, const ObjectFields& fields) {
            // Without this check the macro's arguments, and with them the filtering by fieldsOf,
            // would be evaluated even when debug logging is off at run time.
            if (spdlog::should_log(spdlog::level::debug)) {
                SPDLOG_DEBUG("Found {} robot inputs in {}", fieldsOf<RobotInput>(fields).size(), holder.getName());
            }
        },
        [&](const Korvo::Core::Object&, const ObjectFields& fields) {
            for (auto& input : fieldsOf<RobotInput>(fields)) {
                robot_inputs.push_back(std::move(input));
            }
        });
}

void findRobotOutputs(const std::shared_ptr<Korvo::Core::Object>& object, RobotOutputMap& robot_outputs) {
    walkSystems(
        object,
        [](const Korvo::Core::Object& holder, const ObjectFields& fields) {
            if (spdlog::should_log(spdlog::level::debug)) {
                SPDLOG_DEBUG("Found {} robot outputs in {}", fieldsOf<RobotOutput>(fields).size(), holder.getName());
            }
        },
        [&](const Korvo::Core::Object&, const ObjectFields& fields) {
            for (auto& output : fieldsOf<RobotOutput>(fields)) {
                const std::string name = robot_name_from(*output);
                // Empty means that no robot owns the port, which robot_name_from has already
                // logged, or that the robot's own name is empty.
                if (name.empty()) {
                    continue;
                }
                // Names are compared in their short form, so outputs of the robots left.arm and
                // right.arm both count as arm and only the first is kept.
                const bool known = std::any_of(robot_outputs.begin(), robot_outputs.end(),
                                               [&](const auto& entry) { return entry.first == name; });
                if (known) {
                    SPDLOG_WARN("Robot {} already exists, skipping this robot", name);
                } else {
                    robot_outputs.emplace_back(name, std::move(output));
                }
            }
        });
}

std::string strip_prefix_from_name(std::string name) {
    // The rule is the replacement of "(.+\\.)(.+)" by "$2" (ECMAScript). On a
    // name without line breaks, which '.' does not match, that is the text
    // after the last dot with a character on either side; the regex itself,
    // some hundred times slower, serves the other names.
    if (name.find_first_of("\n\r") != std::string::npos) {
        // Compiled once, at the first name that needs it. The replacement applies to each line
        // separately: "a.b", a line break and "c.d" become "b", the line break and "d".
        static const std::regex prefixed("(.+\\.)(.+)", std::regex::ECMAScript);
        return std::regex_replace(name, prefixed, "$2");
    }
    // A match needs at least one character, a dot and another character, so a shorter name has no
    // prefix to strip.
    if (name.size() < 3) {
        return name;
    }
    // The search starts at the second-last character, so a trailing dot is passed over:
    // "cell.arm." gives "arm.". A dot at position 0 has nothing before it, so ".arm" stays whole.
    const auto dot = name.find_last_of('.', name.size() - 2);
    return dot == std::string::npos || dot == 0 ? name : name.substr(dot + 1);
}

std::string robot_name_from(const Korvo::Core::Object& port) {
    const auto owner = port.getOwner();
    // The cast of a null owner gives null as well, so a port without an owner takes the warning
    // path and owner is not dereferenced.
    if (dynamic_cast<const Korvo::Robotics::Robots::Robot*>(owner.get())) {
        return strip_prefix_from_name(owner->getName());
    }
    SPDLOG_WARN("{} is not in a Robot - it will be ignored", port.getName());
    return "";
}

ControlList get_inputs(const std::shared_ptr<RobotInput>& robot_input) {
    ControlList controls;
    if (!robot_input) {
        return controls;
    }
    for (const auto& target : robot_input->targets()) {
        if (!target) {
            continue;
        }
        zimo::ValueType type;
        if (!controlType(target->type(), type)) {
            SPDLOG_WARN("Unsupported Zimo control type for target {}. Zimo communication will not work properly!",
                        target->getName());
            // An unsupported target adds neither a name nor a type, which keeps both lists equally
            // long and each index on the same target.
            continue;
        }
        const std::string reference = target->reference_id();
        controls.first.push_back(reference.empty() ? target->getName() : reference);
        controls.second.push_back(type);
    }
    return controls;
}

zimo::ValueType get_sensor_type_from(const Korvo::Physics::Signals::Output& output) {
    zimo::ValueType type;
    if (!sensorType(output.type(), type)) {
        SPDLOG_WARN("Unknown output type {} in Sensor {} will be set Type to Multiple!", output.type(),
                    output.getName());
        return zimo::Multiple;
    }
    return type;
}

// Neither logs nor falls back to Multiple as get_sensor_type_from does; the caller decides what a
// refused kind means.
bool get_joint_sensor_type(long kind, zimo::ValueType& type) {
    const auto& k = signalKinds();
    return lookUp({{k.Angle(), zimo::Angle}, {k.AngularVelocity1D(), zimo::AngularVelocity1D},
                   {k.Torque1D(), zimo::Torque1D}},
                  kind, type);
}

}  // namespace Internal

std::vector<RobotAndInput> createRobotInputList(const std::shared_ptr<Korvo::Core::Object>& scene) {
    std::vector<std::shared_ptr<RobotInput>> inputs;
    Internal::findRobotInputs(scene, inputs);
    std::vector<RobotAndInput> robots;
    for (auto& input : inputs) {
        std::string name = Internal::robot_name_from(*input);
        // Inputs are not checked for repeated names: two robots with the same short name give two
        // entries.
        if (!name.empty()) {
            robots.push_back({std::move(name), std::move(input)});
        }
    }
    return robots;
}

std::vector<RobotAndInputOutput> createRobotInputOutputList(const std::shared_ptr<Korvo::Core::Object>& scene) {
    std::vector<std::shared_ptr<RobotInput>> inputs;
    Internal::findRobotInputs(scene, inputs);
    Internal::RobotOutputMap outputs;
    Internal::findRobotOutputs(scene, outputs);
    std::vector<RobotAndInputOutput> robots;
    for (auto& input : inputs) {
        std::string name = Internal::robot_name_from(*input);
        if (name.empty()) {
            continue;
        }
        auto paired = std::find_if(outputs.begin(), outputs.end(), [&](const auto& entry) { return entry.first == name; });
        if (paired == outputs.end()) {
            // Logged before the next line moves the name away.
            SPDLOG_INFO("No RobotOutput in robot {} - can only send signals to this robot", name);
            robots.push_back({std::move(name), std::move(input), nullptr});
        } else {
            robots.push_back({std::move(name), std::move(input), std::move(paired->second)});
            // A paired output is taken out, so a second input of the same name gets a null output
            // and the loop below does not list the robot again.
            outputs.erase(paired);
        }
    }
    // What is left has no input under its name. The vector has kept the order of discovery, which
    // these entries follow.
    for (auto& [name, output] : outputs) {
        robots.push_back({name, nullptr, std::move(output)});
    }
    return robots;
}

}  // namespace KorvoZan
