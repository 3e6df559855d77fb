#pragma once
// A 128-bit identifier, written as 8-4-4-4-12 lower-case hexadecimal digits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zan {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil UUID, all zero.
    Uuid();
    explicit Uuid(const Bytes& bytes);
    // Parses the text form (either case); text that is not one gives nil.
    explicit Uuid(const std::string& text);

    std::string str() const;
    bool isNil() const;
    const Bytes& bytes() const { return bytes_; }

    bool operator==(const Uuid& o) const { return bytes_ == o.bytes_; }
    bool operator!=(const Uuid& o) const { return bytes_ != o.bytes_; }
    bool operator<(const Uuid& o) const { return bytes_ < o.bytes_; }

private:
    Bytes bytes_;
};

} // namespace zan

template <>
struct std::hash<zan::Uuid> {
    std::size_t operator()(const zan::Uuid& u) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (auto b : u.bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
