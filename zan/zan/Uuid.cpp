/*
 * Converts identifiers between 16 bytes and their 36-character text. Parsing accepts either case,
 * while writing gives lower case.
 */
#include "zan/Uuid.h"

#include <cctype>

namespace zan {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a signed char can hold.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid::Uuid() : bytes_{} {}

Uuid::Uuid(const Bytes& bytes) : bytes_(bytes) {}

Uuid::Uuid(const std::string& text) : bytes_{} {
    if (text.size() != 36) return;
    // Digits collect in a local copy, so a bad character halfway through leaves bytes_ all zero.
    Bytes parsed{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return;
            continue;
        }
        int v = hexValue(text[i]);
        if (v < 0) return;
        // An even nibble is the high half of its byte: "4f" gives 64, then 64 | 15 = 79.
        parsed[nibble / 2] = std::uint8_t(parsed[nibble / 2] | (nibble % 2 ? v : v << 4));
        ++nibble;
    }
    bytes_ = parsed;
}

std::string Uuid::str() const {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Counted in bytes here, so 4, 6, 8 and 10 match text positions 8, 13, 18 and 23.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 15];
    }
    return text;
}

bool Uuid::isNil() const {
    for (auto b : bytes_)
        if (b) return false;
    return true;
}

} // namespace zan
