#include "korvo.runtime/PackedNameSet.h"

#include <cstring>

namespace Korvo::Core {

bool PackedNameSet::contains(std::string_view name) const {
    // Read in place: a set is asked once per default an object takes, and
    // most of its lengths differ from the name's, so the text is seldom compared.
    const char* at = packed.data();
    const char* const end = at + packed.size();
    while (at < end) {
        std::size_t length = static_cast<unsigned char>(*at++);
        if (length & 0x80)
            length = readLongLength(length, at);
        if (length == name.size() && std::memcmp(at, name.data(), length) == 0)
            return true;
        at += length;
    }
    return false;
}

bool PackedNameSet::insert(std::string_view name) {
    if (contains(name))
        return false;
    // A name or two fit in the string itself; past that, room for the most
    // an object usually takes at once, not by doubling from there.
    const std::size_t needed = packed.size() + 1 + name.size();
    if (needed > packed.capacity() && packed.capacity() < kRoom)
        packed.reserve(kRoom);
    appendLength(name.size());
    packed.append(name);
    return true;
}

void PackedNameSet::appendLength(std::size_t length) {
    while (length >= 0x80) {
        packed.push_back(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    packed.push_back(static_cast<char>(length));
}

std::size_t PackedNameSet::readLength(std::size_t& at) const {
    const char* byte = packed.data() + at;
    std::size_t length = static_cast<unsigned char>(*byte++);
    if (length & 0x80)
        length = readLongLength(length, byte);
    at = static_cast<std::size_t>(byte - packed.data());
    return length;
}

std::size_t PackedNameSet::readLongLength(std::size_t first, const char*& at) {
    std::size_t length = first & 0x7f;
    unsigned shift = 7;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(*at++);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    return length;
}

}  // namespace Korvo::Core
