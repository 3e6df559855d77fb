#pragma once
// Copies and searches of the few bytes of a name or a literal without a call
// into the C library: a parse copies one for nearly every token a node keeps
// and searches every dotted name for dots.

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

// True when `byte` is among the `size` bytes at `text`; reads words of up
// to eight bytes, overlapping at the end, and nothing outside the range.
inline bool containsByte(const char* text, std::size_t size, char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(byte);
    // A word has a zero byte where it matched the pattern.
    auto matches = [&](std::uint64_t word) {
        const std::uint64_t x = word ^ pattern;
        return ((x - ones) & ~x & highs) != 0;
    };
    if (size >= 8) {
        std::uint64_t word;
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            std::memcpy(&word, text + at, 8);
            if (matches(word)) return true;
        }
        std::memcpy(&word, text + size - 8, 8);
        return matches(word);
    }
    if (size >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, text, 4);
        std::memcpy(&tail, text + size - 4, 4);
        // Both halves in one word: the zero-byte test reads each byte alone.
        return matches(std::uint64_t{head} | std::uint64_t{tail} << 32);
    }
    for (std::size_t at = 0; at < size; ++at) {
        if (text[at] == byte) return true;
    }
    return false;
}

}  // namespace Korvo::Internal
