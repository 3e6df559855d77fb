#pragma once
// Copies of the few bytes of a name or a literal without a call into the C
// library: a parse copies one for nearly every token a node keeps.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korvo::Internal {

// Copies `size` bytes, reading and writing only inside both ranges. Up to
// 16 bytes take two fixed-size copies that may overlap; more go to memcpy.
inline void copyBytes(char* to, const char* from, std::size_t size) {
    if (size >= 8) {
        if (size > 16) {
            std::memcpy(to, from, size);
            return;
        }
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    } else if (size > 0) {
        // One to three bytes: the first, the middle and the last.
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

}  // namespace Korvo::Internal
