/*
 * Stores a token's position and text in a fixed 24 bytes, switching between text held in place and
 * a pool block. The value of shortSize tells which form is in use, and setLexeme, adopt and
 * release keep it in step with the bytes. Each heap block has one owner: copies allocate their
 * own, moves hand it over.
 */
#include "korvo.nodes/CompactToken.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/ShortBytes.h"

#include <cstring>
#include <stdexcept>

namespace Korvo {

// The fields before text take 10 bytes and text takes 14. A heap text's size thus lies at byte 12
// and its address at byte 16.
static_assert(sizeof(CompactToken) == 24, "a compact token fills three words");

CompactToken::CompactToken(const Token& token) : CompactToken(TokenPosition::of(token), token.lexeme) {}

CompactToken::CompactToken(const TokenPosition& at, std::string_view lexeme)
    : line(at.line), column(at.column), kind(static_cast<std::uint8_t>(at.type)) {
    // The kind is stored in one byte; a value such as 256 would come back as 0 and is rejected.
    if (static_cast<TokenType>(kind) != at.type) throw std::invalid_argument("token kind out of range");
    setLexeme(lexeme);
}

CompactToken::CompactToken(const CompactToken& other) : line(other.line), column(other.column), kind(other.kind) {
    setLexeme(other.lexeme());
}

CompactToken& CompactToken::operator=(const CompactToken& other) {
    // The copy is made before anything is released, so a failed allocation leaves this token
    // unchanged.
    if (this != &other) *this = CompactToken(other);
    return *this;
}

CompactToken::CompactToken(CompactToken&& other) noexcept {
    adopt(other);
}

CompactToken& CompactToken::operator=(CompactToken&& other) noexcept {
    if (this != &other) {
        release();
        adopt(other);
    }
    return *this;
}

void CompactToken::adopt(CompactToken& other) noexcept {
    line = other.line;
    column = other.column;
    kind = other.kind;
    shortSize = other.shortSize;
    std::memcpy(text, other.text, sizeof text);
    // The bytes just copied may include a heap address; marking the source as empty keeps its
    // destructor from freeing the same block.
    other.shortSize = 0;
}

CompactToken::~CompactToken() {
    release();
}

std::uint32_t CompactToken::heapSize() const {
    std::uint32_t size;
    std::memcpy(&size, text + heapSizeAt, sizeof size);
    return size;
}

const char* CompactToken::heapText() const {
    const char* address;
    std::memcpy(&address, text + heapAddressAt, sizeof address);
    return address;
}

void CompactToken::release() {
    if (!isInPlace()) NodePool::freeBytes(const_cast<char*>(heapText()), heapSize());
    shortSize = 0;
}

void CompactToken::setLexeme(std::string_view lexeme) {
    if (lexeme.size() > UINT32_MAX) throw std::length_error("token text too long");
    if (lexeme.size() <= inlineCapacity) {
        // Built aside because lexeme may point into this token's own text, which release could
        // free. Fourteen bytes still fit here; fifteen take the heap path.
        char next[inlineCapacity] = {};
        Internal::copyBytes(next, lexeme.data(), lexeme.size());
        release();
        std::memcpy(text, next, sizeof text);
        shortSize = static_cast<std::uint8_t>(lexeme.size());
        return;
    }
    const auto size = static_cast<std::uint32_t>(lexeme.size());
    char* copy = static_cast<char*>(NodePool::allocateBytes(size));
    std::memcpy(copy, lexeme.data(), size);
    // The old block goes only after the new one is filled, for the same reason.
    release();
    std::memcpy(text + heapSizeAt, &size, sizeof size);
    std::memcpy(text + heapAddressAt, &copy, sizeof copy);
    shortSize = onHeap;
}

}  // namespace Korvo
