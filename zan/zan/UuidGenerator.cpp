#include "zan/UuidGenerator.h"

#include <atomic>
#include <cstdint>

namespace zan {
namespace {

// The engine's one sequence of identifiers.
std::atomic<std::uint64_t> sequence{0};

std::uint64_t mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

Uuid UuidGenerator::generate() {
    std::uint64_t n = sequence.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t high = mix(2 * n);
    std::uint64_t low = mix(2 * n + 1);
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = std::uint8_t(high >> (56 - 8 * i));
        bytes[8 + i] = std::uint8_t(low >> (56 - 8 * i));
    }
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

} // namespace zan
