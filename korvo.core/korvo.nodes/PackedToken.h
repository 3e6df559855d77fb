#pragma once
// A token kept in one word as its kind and position when the kind fixes its
// text (punctuation, keywords, markers); any other token is kept whole on
// the heap.

#include "korvo.nodes/TokenPosition.h"

#include <cstdint>

namespace Korvo {

class PackedToken {
public:
    PackedToken() : bits(pack(TokenPosition{})) {}
    explicit PackedToken(const Token& token);
    PackedToken(PackedToken&& other) noexcept : bits(other.bits) { other.bits = pack(TokenPosition{}); }
    PackedToken& operator=(PackedToken&& other) noexcept;
    PackedToken(const PackedToken&) = delete;
    PackedToken& operator=(const PackedToken&) = delete;
    ~PackedToken() { release(); }

    Token get() const;
    TokenType type() const { return isPacked() ? static_cast<TokenType>((bits >> 1) & typeMask) : whole()->type; }

private:
    // Packed: bit 0 set, the kind in bits 1 to 7, the line in bits 8 to 35
    // and the column in bits 36 to 63. Otherwise the word is a `Token*`.
    static constexpr std::uint64_t typeMask = 0x7f;
    static constexpr std::uint64_t placeMask = (std::uint64_t{1} << 28) - 1;

    static std::uint64_t pack(const TokenPosition& position) {
        return 1 | static_cast<std::uint64_t>(position.type) << 1 | std::uint64_t{position.line} << 8 |
               std::uint64_t{position.column} << 36;
    }
    static bool fits(const TokenPosition& position);
    bool isPacked() const { return bits & 1; }
    const Token* whole() const { return reinterpret_cast<const Token*>(static_cast<std::uintptr_t>(bits)); }
    void release();

    std::uint64_t bits;
};

}  // namespace Korvo
