#pragma once
// Turns messages into frame bytes and received frame bytes into messages.

#include "zimo/HandshakeMessage.h"
#include "zimo/Message.h"
#include "zimo/SensorMessage.h"

#include <istream>
#include <memory>
#include <string>

namespace zimo {

class MessageSerializer {
public:
    std::string serializeToString(const Message& message);

    // Decodes one received frame into the message of the kind it names.
    // Throws std::runtime_error for a kind outside 0 to 6 and for bytes that
    // are not a valid encoding of that kind; never returns an empty pointer.
    std::unique_ptr<Message> fromBytes(const std::string& bytes);

    // Read the whole rest of the stream as one message of the named kind.
    std::unique_ptr<SensorMessage> sensorMessageFromIStream(std::istream* stream);
    std::unique_ptr<HandshakeMessage> handshakeMessageFromIStream(std::istream* stream);
};

} // namespace zimo
