#pragma once
// Copies and searches of the few bytes of a name or a literal without a call
// into the C library: a parse copies one for nearly every token a node keeps
// and searches every dotted name for dots.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korvo::Internal {

// A word read from `at`, which need not be aligned.
template <typename Word>
Word wordAt(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Copies `size` bytes, from sizeof(Word) to twice as many, as the word at the
// start and the word at the end, which may overlap; both read before either
// is written.
template <typename Word>
void copyHeadAndTail(char* to, const char* from, std::size_t size) {
    const Word head = wordAt<Word>(from);
    const Word tail = wordAt<Word>(from + size - sizeof(Word));
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - sizeof(Word), &tail, sizeof tail);
}

// Copies `size` bytes between ranges that do not overlap, reading and
// writing only inside both. Up to 16 bytes take two fixed-size copies;
// more go to memcpy.
inline void copyBytes(char* to, const char* from, std::size_t size) {
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        copyHeadAndTail<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
        copyHeadAndTail<std::uint32_t>(to, from, size);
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
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            if (matches(wordAt<std::uint64_t>(text + at))) return true;
        }
        return matches(wordAt<std::uint64_t>(text + size - 8));
    }
    if (size >= 4) {
        // Both halves in one word: the zero-byte test reads each byte alone.
        const std::uint64_t head = wordAt<std::uint32_t>(text);
        const std::uint64_t tail = wordAt<std::uint32_t>(text + size - 4);
        return matches(head | tail << 32);
    }
    for (std::size_t at = 0; at < size; ++at) {
        if (text[at] == byte) return true;
    }
    return false;
}

}  // namespace Korvo::Internal
