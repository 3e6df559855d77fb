/*
 * Gives read access to a protobuf handshake by object name, copying its lists, maps and enum
 * numbers into standard containers and ValueType. The per-object accessors first go through
 * object(), which turns an unknown name into an exception, and then read one field of the entry
 * found. Results are copies, so they stay valid after the message is gone. toHandshakeMessage is
 * the way in from a generic Message and moves ownership along with the type.
 */
#include "zimo/HandshakeMessage.h"

#include <algorithm>
#include <stdexcept>

namespace zimo {

namespace {

// Map keys in sorted order: the map's own order changes from run to run.
template <typename Map>
std::vector<std::string> sortedKeys(const Map& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Protobuf iterates repeated enum fields as plain ints, hence the cast for each element. Order and
// duplicates are kept, and an empty field gives an empty vector.
template <typename Enums>
std::vector<ValueType> toValueTypes(const Enums& wire) {
    std::vector<ValueType> types;
    types.reserve(wire.size());
    for (int type : wire)
        types.push_back(static_cast<ValueType>(type));
    return types;
}

} // namespace

HandshakeMessage::HandshakeMessage(std::unique_ptr<protobuf::HandshakeMessage> message)
    : message_(std::move(message)) {}

HandshakeMessage::~HandshakeMessage() = default;

std::string HandshakeMessage::debugString() const {
    return message_->DebugString();
}

MessageType HandshakeMessage::messageType() const {
    return message_->messagetype();
}

std::string HandshakeMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

std::vector<std::string> HandshakeMessage::objects() const {
    return sortedKeys(message_->objects());
}

ValueType HandshakeMessage::controlType() const {
    return static_cast<ValueType>(message_->controltype());
}

HandshakeMessage::SimulationSettings HandshakeMessage::simulationSettings() const {
    // Protobuf reads an unset submessage as its default instance, so no presence check is needed
    // here.
    return {message_->simsettings().timestep()};
}

std::vector<std::string> HandshakeMessage::controlsInOrder(const std::string& object) const {
    // The parameter hides the member function of the same name, so this-> is required to call the
    // lookup.
    const auto& list = this->object(object).controlsinorder();
    return {list.begin(), list.end()};
}

std::vector<ValueType> HandshakeMessage::controlTypesInOrder(const std::string& object) const {
    return toValueTypes(this->object(object).controltypesinorder());
}

std::vector<std::string> HandshakeMessage::jointSensorsInOrder(const std::string& object) const {
    const auto& list = this->object(object).jointsensorsinorder();
    return {list.begin(), list.end()};
}

std::vector<ValueType> HandshakeMessage::jointSensors(const std::string& object) const {
    return toValueTypes(this->object(object).jointsensors());
}

std::vector<ValueType> HandshakeMessage::objectSensors(const std::string& object) const {
    return toValueTypes(this->object(object).objectsensors());
}

std::vector<std::string> HandshakeMessage::controlEvents(const std::string& object) const {
    return sortedKeys(this->object(object).controlevents());
}

ValueType HandshakeMessage::controlEvent(const std::string& object, const std::string& event) const {
    const auto& events = this->object(object).controlevents();
    const auto found = events.find(event);
    if (found == events.end())
        throw std::out_of_range("Control event " + event + " not found for object " + object);
    return static_cast<ValueType>(found->second);
}

std::vector<ValueType> HandshakeMessage::sensors(const std::string& object, const std::string& sensor) const {
    const auto& sensors = this->object(object).sensors();
    const auto found = sensors.find(sensor);
    if (found == sensors.end())
        throw std::out_of_range("Sensor " + sensor + " not found for object " + object);
    return toValueTypes(found->second.types());
}

// The returned reference points into message_, so it must not outlive this object; the public
// accessors copy out of it before returning.
const protobuf::HandshakeMessage_Object& HandshakeMessage::object(const std::string& name) const {
    const auto found = message_->objects().find(name);
    if (found == message_->objects().end())
        throw std::out_of_range("Object " + name + " not found in handshake message");
    return found->second;
}

std::unique_ptr<HandshakeMessage> toHandshakeMessage(std::unique_ptr<Message> message) {
    if (!message)
        return nullptr;
    auto* handshake = dynamic_cast<HandshakeMessage*>(message.get());
    // The throw happens while the unique_ptr still owns the message, so its text can be read and
    // unwinding then frees it.
    if (!handshake)
        throw std::invalid_argument("Not a handshake message: " + message->debugString());
    // Ownership is given up only after the cast has succeeded. Without the release, two
    // unique_ptrs would delete the same object.
    message.release();
    return std::unique_ptr<HandshakeMessage>(handshake);
}

} // namespace zimo
