#pragma once
// A token in 32 bytes: kind, position and length, and a text of up to 16
// bytes in place; a longer text is kept on the heap. What a node keeps of a
// name or a literal, where a `Token` would take 48 bytes.

#include "korvo.nodes/TokenPosition.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvo {

class CompactToken {
public:
    CompactToken() = default;
    explicit CompactToken(const Token& token);
    CompactToken(const CompactToken& other);
    CompactToken& operator=(const CompactToken& other);
    CompactToken(CompactToken&& other) noexcept;
    CompactToken& operator=(CompactToken&& other) noexcept;
    ~CompactToken();

    Token get() const { return at.withLexeme(std::string(lexeme())); }
    std::string_view lexeme() const { return {size <= inlineCapacity ? text.inPlace : text.onHeap, size}; }
    TokenType type() const { return at.type; }
    const TokenPosition& position() const { return at; }
    // Same kind, position and text.
    bool sameAs(const Token& token) const { return at.isAt(token) && lexeme() == token.lexeme; }
    void setLexeme(std::string_view lexeme);

private:
    static constexpr std::uint32_t inlineCapacity = 16;

    void release();

    TokenPosition at;
    std::uint32_t size = 0;
    union Text {
        char inPlace[inlineCapacity];
        char* onHeap;
    } text{};
};

}  // namespace Korvo
