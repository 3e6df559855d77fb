#include "zanStream/Serializable.h"

#include "zan/UuidGenerator.h"

namespace zanStream {

Serializable::Serializable() : uuid_(zan::UuidGenerator().generate()) {}

Serializable::Serializable(const Serializable&) : uuid_(zan::UuidGenerator().generate()) {}

Serializable& Serializable::operator=(const Serializable&) {
    // An object keeps its own identity when another's state is copied in.
    return *this;
}

Serializable::~Serializable() = default;

} // namespace zanStream
