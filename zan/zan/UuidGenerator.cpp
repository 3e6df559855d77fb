#include "zan/UuidGenerator.h"

#include <atomic>
#include <cstdint>
#include <cstring>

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

// The value's bytes, most significant first: every engine object takes a
// UUID at construction, and a byte swap and one store cost a tenth of a
// byte-by-byte loop.
void bigEndianInto(std::uint64_t value, std::uint8_t* out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    value = __builtin_bswap64(value);
    std::memcpy(out, &value, sizeof value);
#else
    for (int i = 0; i < 8; ++i) out[i] = std::uint8_t(value >> (56 - 8 * i));
#endif
}

} // namespace

Uuid UuidGenerator::generate() {
    std::uint64_t n = sequence.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t high = mix(2 * n);
    std::uint64_t low = mix(2 * n + 1);
    Uuid::Bytes bytes;
    bigEndianInto(high, bytes.data());
    bigEndianInto(low, bytes.data() + 8);
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

} // namespace zan
