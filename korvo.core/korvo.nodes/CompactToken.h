#pragma once
// A token in 24 bytes: kind, position and a text of up to 14 bytes in place;
// a longer text is kept in a block of its own. What a node keeps of a name or
// a literal, where a `Token` would take 48 bytes.

#include "korvo.nodes/TokenPosition.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvo {

class CompactToken {
public:
    CompactToken() = default;
    explicit CompactToken(const Token& token);
    CompactToken(const TokenPosition& at, std::string_view lexeme);
    CompactToken(const CompactToken& other);
    CompactToken& operator=(const CompactToken& other);
    CompactToken(CompactToken&& other) noexcept;
    CompactToken& operator=(CompactToken&& other) noexcept;
    ~CompactToken();

    Token get() const { return position().withLexeme(std::string(lexeme())); }
    std::string_view lexeme() const {
        return isInPlace() ? std::string_view(text, shortSize) : std::string_view(heapText(), heapSize());
    }
    TokenType type() const { return static_cast<TokenType>(kind); }
    TokenPosition position() const { return TokenPosition{type(), line, column}; }
    bool sameAs(const Token& token) const { return position().isAt(token) && lexeme() == token.lexeme; }
    void setLexeme(std::string_view lexeme);

private:
    static constexpr std::uint8_t inlineCapacity = 14;
    static constexpr std::uint8_t onHeap = 0xff;
    // A text on the heap keeps its size and address in the place of an
    // in-place text, at these offsets (the address 8-byte aligned).
    static constexpr std::size_t heapSizeAt = 2;
    static constexpr std::size_t heapAddressAt = 6;

    bool isInPlace() const { return shortSize != onHeap; }
    // Takes over `other`'s position and text, leaving it an empty text in place.
    void adopt(CompactToken& other) noexcept;
    std::uint32_t heapSize() const;
    const char* heapText() const;
    void release();

    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint8_t kind = 0;
    std::uint8_t shortSize = 0;
    char text[inlineCapacity] = {};
};

}  // namespace Korvo
