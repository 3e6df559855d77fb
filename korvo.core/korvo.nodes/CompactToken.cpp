#include "korvo.nodes/CompactToken.h"

#include "korvo.nodes/NodePool.h"

#include <cstring>
#include <stdexcept>

namespace Korvo {

CompactToken::CompactToken(const Token& token) : at(TokenPosition::of(token)) {
    setLexeme(token.lexeme);
}

CompactToken::CompactToken(const CompactToken& other) : at(other.at) {
    setLexeme(other.lexeme());
}

CompactToken& CompactToken::operator=(const CompactToken& other) {
    if (this != &other) {
        at = other.at;
        setLexeme(other.lexeme());
    }
    return *this;
}

CompactToken::CompactToken(CompactToken&& other) noexcept : at(other.at), size(other.size), text(other.text) {
    other.size = 0;
}

CompactToken& CompactToken::operator=(CompactToken&& other) noexcept {
    if (this != &other) {
        release();
        at = other.at;
        size = other.size;
        text = other.text;
        other.size = 0;
    }
    return *this;
}

CompactToken::~CompactToken() {
    release();
}

void CompactToken::release() {
    if (size > inlineCapacity) {
        NodePool::freeBytes(text.onHeap);
    }
    size = 0;
}

void CompactToken::setLexeme(std::string_view lexeme) {
    if (lexeme.size() > UINT32_MAX) throw std::length_error("token text too long");
    // The new text may lie in the old one; it is copied before that is freed.
    const auto length = static_cast<std::uint32_t>(lexeme.size());
    if (length <= inlineCapacity) {
        Text next{};
        if (length > 0) std::memcpy(next.inPlace, lexeme.data(), length);
        release();
        text = next;
    } else {
        auto* copy = static_cast<char*>(NodePool::allocateBytes(length));
        std::memcpy(copy, lexeme.data(), length);
        release();
        text.onHeap = copy;
    }
    size = length;
}

}  // namespace Korvo
