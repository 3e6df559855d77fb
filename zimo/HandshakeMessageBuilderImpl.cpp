/*
 * Assembles a handshake in place, with robot_ and sensor_ marking the map entries that later
 * setters write to. withRobot picks a robot and withSensor picks a sensor inside it, so the calls
 * must come in that order. Each setter returns this same object as the interface of the level to
 * continue on; withTypesInOrder, for example, leads from the sensor back to its robot. The private
 * accessors check this state before each write, and build moves the finished message out.
 */
#include "zimo/HandshakeMessageBuilderImpl.h"

#include <stdexcept>

namespace zimo {

namespace {

// Adds to what the field already holds: a call with one type followed by a call with two leaves
// three entries. Contrast replaceNames.
template <typename Field>
void appendTypes(Field* field, const std::vector<ValueType>& types) {
    for (ValueType type : types)
        field->Add(type);
}

// Discards earlier names first, so the last call wins: {"a", "b"} followed by {"c"} leaves only
// "c".
template <typename Field>
void replaceNames(Field* field, const std::vector<std::string>& names) {
    field->Clear();
    for (const auto& name : names)
        *field->Add() = name;
}

} // namespace

std::unique_ptr<HandshakeMessageBuilderImpl> HandshakeMessageBuilderImpl::builder() {
    auto message = std::make_unique<protobuf::HandshakeMessage>();
    message->set_messagetype(protobuf::HandshakeMessageType);
    message->set_version(protobuf::CURRENT_VERSION);
    return std::make_unique<HandshakeMessageBuilderImpl>(std::move(message));
}

HandshakeMessageBuilderImpl::HandshakeMessageBuilderImpl(std::unique_ptr<protobuf::HandshakeMessage> message)
    : message_(std::move(message)) {}

HandshakeMessageBuilderImpl::~HandshakeMessageBuilderImpl() = default;

std::unique_ptr<HandshakeMessage> HandshakeMessageBuilderImpl::build() {
    message();
    // Both pointers refer to entries inside the message being handed over, so they are dropped
    // before another object owns it.
    robot_ = nullptr;
    sensor_ = nullptr;
    return std::make_unique<HandshakeMessage>(std::move(message_));
}

HandshakeMessageBuilder* HandshakeMessageBuilderImpl::withSimulationSettings(
    const HandshakeMessage::SimulationSettings& settings) {
    message().mutable_simsettings()->set_timestep(settings.timeStep);
    return this;
}

HandshakeMessageBuilder* HandshakeMessageBuilderImpl::withControlType(const ValueType& type) {
    message().set_controltype(static_cast<protobuf::ValueType>(type));
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withRobot(const std::string& name) {
    // Map values keep their address while further entries are added.
    robot_ = &(*message().mutable_objects())[name];
    // The old sensor belongs to the previously selected robot. If it stayed selected, types given
    // after switching robots would be written to the wrong robot's sensor.
    sensor_ = nullptr;
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withControlsInOrder(const std::vector<std::string>& names) {
    replaceNames(robot().mutable_controlsinorder(), names);
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withControlTypesInOrder(const std::vector<ValueType>& types) {
    appendTypes(robot().mutable_controltypesinorder(), types);
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withJointSensorsInOrder(const std::vector<std::string>& names) {
    replaceNames(robot().mutable_jointsensorsinorder(), names);
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withJointSensors(const std::vector<ValueType>& types) {
    appendTypes(robot().mutable_jointsensors(), types);
    return this;
}

AddHandshakeSensorBuilder* HandshakeMessageBuilderImpl::withSensor(const std::string& name) {
    // The map's operator[] creates a missing entry and returns an existing one, so naming a sensor
    // again continues it and later types are appended.
    sensor_ = &(*robot().mutable_sensors())[name];
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withControlEvent(const std::string& name, const ValueType& type) {
    (*robot().mutable_controlevents())[name] = static_cast<protobuf::ValueType>(type);
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withObjectSensors(std::vector<ValueType>& types) {
    appendTypes(robot().mutable_objectsensors(), types);
    return this;
}

AddRobotBuilder* HandshakeMessageBuilderImpl::withTypesInOrder(const std::vector<ValueType>& types) {
    appendTypes(sensor().mutable_types(), types);
    return this;
}

protobuf::HandshakeMessage& HandshakeMessageBuilderImpl::message() {
    if (!message_)
        throw std::logic_error("Handshake message builder used after build");
    return *message_;
}

protobuf::HandshakeMessage_Object& HandshakeMessageBuilderImpl::robot() {
    // Checked first because build also clears robot_; a call after build thus reports that cause
    // instead of a missing robot.
    message();
    if (!robot_)
        throw std::logic_error("Handshake message builder: no robot selected, call withRobot first");
    return *robot_;
}

protobuf::HandshakeMessage_Sensors& HandshakeMessageBuilderImpl::sensor() {
    // Runs the message and robot checks first, so the error names the outermost step that is
    // absent.
    robot();
    if (!sensor_)
        throw std::logic_error("Handshake message builder: no sensor selected, call withSensor first");
    return *sensor_;
}

} // namespace zimo
