/*
 * Gives read access to a protobuf control message that this object owns. The value accessors look
 * up their entry through the private object(), which throws for an unknown name, while the two
 * presence queries search the map themselves and answer false. Lists are returned as copies, so
 * they stay valid after the message is gone.
 */
#include "zimo/ControlMessage.h"

#include <stdexcept>

namespace zimo {

// The pointer must not be null, since the methods dereference it without a check.
ControlMessage::ControlMessage(std::unique_ptr<protobuf::ControlMessage> message) : message_(std::move(message)) {}

ControlMessage::~ControlMessage() = default;

std::string ControlMessage::debugString() const {
    return message_->DebugString();
}

MessageType ControlMessage::messageType() const {
    return message_->messagetype();
}

std::string ControlMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

bool ControlMessage::has_object(const std::string& object) {
    return message_->objects().count(object) > 0;
}

bool ControlMessage::hasControlEvent(const std::string& object, std::string event) const {
    const auto found = message_->objects().find(object);
    // The end test has to come first, as found may be dereferenced only when the object exists.
    return found != message_->objects().end() && found->second.controlevents().count(event) > 0;
}

bool ControlMessage::controlEvent(const std::string& object, std::string event) const {
    // The this-> is needed because the parameter hides the method of the same name.
    const auto& events = this->object(object).controlevents();
    const auto found = events.find(event);
    if (found == events.end())
        throw std::out_of_range("Control event " + event + " not found for object " + object);
    // This is the stored value, not presence: an event stored as false gives false here but true
    // from hasControlEvent().
    return found->second;
}

std::vector<double> ControlMessage::values(const std::string& object) const {
    const auto& list = this->object(object).values();
    // The iterator pair copies the whole list; an empty list gives an empty vector.
    return {list.begin(), list.end()};
}

std::vector<double> ControlMessage::angles(const std::string& object) const {
    const auto& list = this->object(object).angles();
    return {list.begin(), list.end()};
}

std::vector<double> ControlMessage::angularVelocities(const std::string& object) const {
    const auto& list = this->object(object).angularvelocities();
    return {list.begin(), list.end()};
}

std::vector<double> ControlMessage::torques(const std::string& object) const {
    const auto& list = this->object(object).torques();
    return {list.begin(), list.end()};
}

// The returned reference points into message_, so it must not outlive this object.
const protobuf::ControlMessage_Object& ControlMessage::object(const std::string& name) const {
    const auto found = message_->objects().find(name);
    if (found == message_->objects().end())
        throw std::out_of_range("Object " + name + " not found in control message");
    return found->second;
}

} // namespace zimo
