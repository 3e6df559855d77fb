#pragma once
// Frame bytes written as byte lists, and printed as hex when a test fails.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace zimo::test {

inline std::string bytes(std::initializer_list<std::uint8_t> list) {
    return std::string(list.begin(), list.end());
}

inline std::string bytes(std::initializer_list<std::uint8_t> prefix, double a, double b = 0.0, int count = 1) {
    std::string result = bytes(prefix);
    const double values[2] = {a, b};
    for (int i = 0; i < count; ++i) {
        char raw[8];
        std::memcpy(raw, &values[i], 8); // the test machine is little-endian, like the wire
        result.append(raw, 8);
    }
    return result;
}

inline std::string hex(const std::string& data) {
    std::string out;
    char buffer[4];
    for (unsigned char c : data) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

} // namespace zimo::test
