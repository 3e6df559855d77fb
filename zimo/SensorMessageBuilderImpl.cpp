/*
 * Fills one protobuf sensor message through chained calls that return this same object as the
 * interface of the level reached. object_ and sensor_ are cursors into the owned message: object
 * picks an entry, withSensor picks a sensor inside it, and the setters write at the cursor. So an
 * object must be selected before its lists are set, and a sensor before its values; the private
 * accessors at the end check this. build moves the message out, after which every building call
 * throws.
 */
#include "zimo/SensorMessageBuilderImpl.h"

#include <stdexcept>

namespace zimo {

namespace {

using Vec3 = protobuf::SensorMessage_Vec3;

// Clears first, so the vector holds exactly three numbers however often it is filled.
void fill(Vec3* vec, const std::array<double, 3>& values) {
    vec->clear_arr();
    for (double value : values)
        vec->add_arr(value);
}

// Overwrites the whole list: a call with 1 and 2 followed by a call with 3 leaves only 3.
void replace(google::protobuf::RepeatedField<double>* field, const std::vector<double>& values) {
    field->Clear();
    field->Add(values.begin(), values.end());
}

} // namespace

std::unique_ptr<SensorMessageBuilderImpl> SensorMessageBuilderImpl::builder() {
    auto message = std::make_unique<protobuf::SensorMessage>();
    // The constructor does not set the kind, so it is stored in the message here.
    message->set_messagetype(protobuf::SensorMessageType);
    return std::make_unique<SensorMessageBuilderImpl>(std::move(message));
}

// Takes over the message with whatever it holds, but with no object selected. A null pointer
// counts as already built.
SensorMessageBuilderImpl::SensorMessageBuilderImpl(std::unique_ptr<protobuf::SensorMessage> message)
    : message_(std::move(message)) {}

SensorMessageBuilderImpl::~SensorMessageBuilderImpl() = default;

std::unique_ptr<SensorMessage> SensorMessageBuilderImpl::build() {
    // Called only for its check, so a second build throws instead of wrapping a null message.
    message();
    // Both cursors point into the message that leaves with the return below.
    object_ = nullptr;
    sensor_ = nullptr;
    return std::make_unique<SensorMessage>(std::move(message_));
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::object(const std::string& name) {
    // Map values keep their address while further entries are added.
    object_ = &(*message().mutable_objects())[name];
    // The old sensor belongs to the selection before; if kept, it would take values meant for this
    // object.
    sensor_ = nullptr;
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withSimulatedTime(double time) {
    message().mutable_simvars()->set_simulatedtime(time);
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withAngles(const std::vector<double>& angles) {
    replace(currentObject().mutable_anglesensors(), angles);
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withAngularVelocities(const std::vector<double>& velocities) {
    replace(currentObject().mutable_angularvelocitysensors(), velocities);
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withTorques(const std::vector<double>& torques) {
    replace(currentObject().mutable_torquesensors(), torques);
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withPosition(const std::array<double, 3>& position) {
    // Appends an entry of its own on each call, unlike the joint lists, which are replaced.
    fill(currentObject().add_objectsensors()->mutable_position(), position);
    return this;
}

AddSensorValuesBuilder* SensorMessageBuilderImpl::withRPY(const std::array<double, 3>& rpy) {
    fill(currentObject().add_objectsensors()->mutable_rpy(), rpy);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withSensor(const std::string& name) {
    sensor_ = &(*currentObject().mutable_sensors())[name];
    // A sensor name given again starts over with an empty list, whereas an object name given again
    // keeps its content.
    sensor_->Clear();
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withAngle(double angle) {
    // Value setters append, so withAngle(0.1) and then withAngle(0.2) on a new sensor give the
    // values at index 0 and 1.
    addValue().set_angle(angle);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withAngularVelocity1d(double velocity) {
    addValue().set_angularvelocity1d(velocity);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withTorque1d(double torque) {
    addValue().set_torque1d(torque);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withPosition_(const std::array<double, 3>& position) {
    fill(addValue().mutable_position(), position);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withRPY_(const std::array<double, 3>& rpy) {
    fill(addValue().mutable_rpy(), rpy);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withActivated(bool activated) {
    addValue().set_activated(activated);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withAcceleration3d(const std::array<double, 3>& acceleration) {
    fill(addValue().mutable_acceleration3d(), acceleration);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withForce3d(const std::array<double, 3>& force) {
    fill(addValue().mutable_force3d(), force);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withTorque3d(const std::array<double, 3>& torque) {
    fill(addValue().mutable_torque3d(), torque);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withAngularAcceleration3d(const std::array<double, 3>& acceleration) {
    fill(addValue().mutable_angularacceleration3d(), acceleration);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withVelocity3d(const std::array<double, 3>& velocity) {
    fill(addValue().mutable_velocity3d(), velocity);
    return this;
}

AddSensorBuilder* SensorMessageBuilderImpl::withAngularVelocity3d(const std::array<double, 3>& velocity) {
    fill(addValue().mutable_angularvelocity3d(), velocity);
    return this;
}

protobuf::SensorMessage& SensorMessageBuilderImpl::message() {
    if (!message_)
        throw std::logic_error("Sensor message builder used after build");
    return *message_;
}

protobuf::SensorMessage_Object& SensorMessageBuilderImpl::currentObject() {
    // Checked first, so that use after build is reported as such and not as a missing object.
    message();
    if (!object_)
        throw std::logic_error("Sensor message builder: no object selected, call object first");
    return *object_;
}

protobuf::SensorMessage_Sensor& SensorMessageBuilderImpl::addValue() {
    currentObject();
    if (!sensor_)
        throw std::logic_error("Sensor message builder: no sensor selected, call withSensor first");
    return *sensor_->add_sensor();
}

} // namespace zimo
