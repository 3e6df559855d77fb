// Copies and searches of short texts agree with the C library's at every
// size around the word widths they switch at, and touch no byte outside the
// range: the range sits between guard bytes that must stay as they were.

#include "korvo.nodes/ShortBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Korvo::Internal;

namespace {

constexpr std::size_t kGuard = 8;
constexpr std::size_t kLongest = 24;

TEST(ShortBytes, CopiesExactlyTheRangeAtEverySize) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
        std::string source(kGuard + size + kGuard, '#');
        for (std::size_t i = 0; i < size; ++i) source[kGuard + i] = static_cast<char>('a' + i);
        std::string target(source.size(), '-');
        copyBytes(&target[kGuard], &source[kGuard], size);
        EXPECT_EQ(target.substr(kGuard, size), source.substr(kGuard, size)) << size;
        EXPECT_EQ(target.substr(0, kGuard), std::string(kGuard, '-')) << size;
        EXPECT_EQ(target.substr(kGuard + size), std::string(kGuard, '-')) << size;
    }
}

TEST(ShortBytes, FindsAByteWhereverItStandsAndNotBesideTheRange) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
        // Dots only outside the range: none is found.
        std::string text(kGuard + size + kGuard, '.');
        for (std::size_t i = 0; i < size; ++i) text[kGuard + i] = static_cast<char>('a' + i);
        EXPECT_FALSE(containsByte(&text[kGuard], size, '.')) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string withDot = text;
            withDot[kGuard + at] = '.';
            EXPECT_TRUE(containsByte(&withDot[kGuard], size, '.')) << size << " at " << at;
        }
    }
    // Bytes next to the one sought, and the highest byte values, are not it.
    const std::string near = "-/\xae\xaf\x2d\x2f\xff\x01\x80";
    EXPECT_FALSE(containsByte(near.data(), near.size(), '.'));
    EXPECT_TRUE(containsByte(near.data(), near.size(), '\xff'));
}

}  // namespace
