#pragma once
// Base of every remote-control message: one frame's worth of protocol data.

#include "zimo/Messaging.pb.h"

#include <string>

namespace zimo {

using MessageType = protobuf::MessageType;

class Message {
public:
    // The Protocol Buffers text form, for logs and error texts.
    virtual std::string debugString() const = 0;
    // The kind stored in the message itself.
    virtual MessageType messageType() const = 0;
    virtual ~Message();
    // The encoded message: the content of one frame.
    virtual std::string serializeToBytes() const = 0;
};

namespace Internal {

// The encoding with map entries in key order: protobuf maps iterate in a
// per-process random order, and equal messages must give equal frames.
std::string encode(const google::protobuf::MessageLite& message);

} // namespace Internal

} // namespace zimo
