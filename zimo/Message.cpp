/*
 * Encodes a protobuf message into the byte string of a frame.
 */
#include "zimo/Message.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace zimo {

Message::~Message() = default;

std::string Internal::encode(const google::protobuf::MessageLite& message) {
    std::string bytes;
    bytes.reserve(message.ByteSizeLong());
    {
        // The inner scope destroys the coded stream before the return, because its destructor
        // gives back unused buffer space and trims the string.
        google::protobuf::io::StringOutputStream output(&bytes);
        google::protobuf::io::CodedOutputStream coded(&output);
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return bytes;
}

} // namespace zimo
