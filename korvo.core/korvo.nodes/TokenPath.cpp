#include "korvo.nodes/TokenPath.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace Korvo {

namespace {

template <typename Tokens>
TokenPath pathOf(const Tokens& tokens) {
    TokenPath::Builder builder;
    for (const Token& token : tokens) builder.add(token.type, token.lexeme, token.line, token.column);
    return builder.finish();
}

}  // namespace

TokenPath::TokenPath(const std::vector<Token>& tokens) : TokenPath(pathOf(tokens)) {}

TokenPath::TokenPath(std::initializer_list<Token> tokens) : TokenPath(pathOf(tokens)) {}

TokenPath::TokenPath(const TokenPath& other) {
    if (other.block) {
        const std::size_t bytes = blockSize(other.header().count, other.header().textSize);
        block.reset(new unsigned char[bytes]);
        std::memcpy(block.get(), other.block.get(), bytes);
    }
}

TokenPath& TokenPath::operator=(const TokenPath& other) {
    if (this != &other) *this = TokenPath(other);
    return *this;
}

std::size_t TokenPath::blockSize(std::size_t count, std::size_t textSize) {
    return sizeof(Header) + count * (sizeof(Segment) + sizeof(std::uint8_t)) + textSize;
}

void TokenPath::allocate(std::size_t count, std::size_t textSize) {
    if (count > UINT32_MAX || textSize > UINT32_MAX) throw std::length_error("dotted name too long");
    block.reset(new unsigned char[blockSize(count, textSize)]);
    new (block.get()) Header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(textSize)};
}

const std::uint8_t* TokenPath::types() const {
    return block.get() + sizeof(Header) + header().count * sizeof(Segment);
}

const char* TokenPath::chars() const {
    return reinterpret_cast<const char*>(types() + header().count);
}

Token TokenPath::operator[](std::size_t i) const {
    const Segment& segment = segments()[i];
    const std::string_view name = lexeme(i);
    return Token(type(i), std::string(name), segment.line, segment.column);
}

std::string_view TokenPath::lexeme(std::size_t i) const {
    return text(i, i);
}

TokenPosition TokenPath::position(std::size_t i) const {
    const Segment& segment = segments()[i];
    return TokenPosition{type(i), segment.line, segment.column};
}

std::string_view TokenPath::text(std::size_t first, std::size_t last) const {
    const std::size_t count = size();
    if (count == 0 || first >= count || first > last) return {};
    if (last >= count) last = count - 1;
    const std::size_t begin = segments()[first].offset;
    const std::size_t end = last + 1 < count ? segments()[last + 1].offset - 1 : header().textSize;
    return std::string_view(chars() + begin, end - begin);
}

std::vector<Token> TokenPath::tokens() const {
    std::vector<Token> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
}

TokenPath TokenPath::firstSegments(std::size_t n) const {
    Builder builder;
    for (std::size_t i = 0; i < n && i < size(); ++i) {
        const TokenPosition at = position(i);
        builder.add(at.type, lexeme(i), at.line, at.column);
    }
    return builder.finish();
}

TokenPath::Iterator TokenPath::begin() const {
    return Iterator(this, 0);
}

TokenPath::Iterator TokenPath::end() const {
    return Iterator(this, size());
}

void TokenPath::Builder::add(TokenType type, std::string_view lexeme, std::uint32_t line, std::uint32_t column) {
    const Piece next{TokenPosition{type, line, column}, lexeme};
    if (count < inlineCount) {
        gathered[count] = next;
    } else {
        overflow.push_back(next);
    }
    ++count;
}

TokenPath TokenPath::Builder::finish() {
    TokenPath path;
    if (count == 0) return path;
    std::size_t textSize = count - 1;
    for (std::size_t i = 0; i < count; ++i) textSize += piece(i).lexeme.size();
    path.allocate(count, textSize);
    unsigned char* segments = path.block.get() + sizeof(Header);
    std::uint8_t* types = segments + count * sizeof(Segment);
    char* out = reinterpret_cast<char*>(types + count);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Piece& p = piece(i);
        if (i > 0) out[offset++] = '.';
        new (segments + i * sizeof(Segment))
            Segment{p.position.line, p.position.column, static_cast<std::uint32_t>(offset)};
        types[i] = static_cast<std::uint8_t>(p.position.type);
        if (!p.lexeme.empty()) std::memcpy(out + offset, p.lexeme.data(), p.lexeme.size());
        offset += p.lexeme.size();
    }
    count = 0;
    overflow.clear();
    return path;
}

}  // namespace Korvo
