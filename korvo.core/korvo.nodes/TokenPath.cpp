/*
 * Packs dotted names into single pool blocks and reads them back. Both token constructors feed a
 * Builder, whose finish hands the gathered pieces to layOut, and that composes the block; a copy
 * duplicates the bytes as they are. Readers choose between two layouts by the first word, nonzero
 * for short and zero for long, so a change of layout must reach layOut, wordsFor, bytesOf, offset
 * and position together.
 */
#include "korvo.nodes/TokenPath.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/ShortBytes.h"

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

unsigned char* newBlock(std::size_t bytes) {
    return static_cast<unsigned char*>(NodePool::allocateBytes(bytes));
}

}  // namespace

// The pool wants the size back, and it is worked out from the block's own header, which must still
// be intact at this point.
void TokenPath::FreeBlock::operator()(unsigned char* block) const noexcept {
    NodePool::freeBytes(block, bytesOf(block));
}

TokenPath::TokenPath(const std::vector<Token>& tokens) : TokenPath(pathOf(tokens)) {}

TokenPath::TokenPath(std::initializer_list<Token> tokens) : TokenPath(pathOf(tokens)) {}

TokenPath::TokenPath(const TokenPath& other) {
    // An empty path has no block, and bytesOf would read through null, so an empty source just
    // leaves this one empty.
    if (other.block) {
        const std::size_t bytes = other.bytes();
        block.reset(newBlock(bytes));
        std::memcpy(block.get(), other.block.get(), bytes);
    }
}

TokenPath& TokenPath::operator=(const TokenPath& other) {
    // The copy is complete before the old block goes, so a failed allocation leaves this path
    // unchanged.
    if (this != &other) *this = TokenPath(other);
    return *this;
}

std::uint32_t TokenPath::wordOf(const unsigned char* block, std::size_t index) {
    std::uint32_t value;
    std::memcpy(&value, block + 4 * index, sizeof value);
    return value;
}

std::size_t TokenPath::bytesOf(const unsigned char* block) {
    const std::uint32_t head = wordOf(block, 0);
    // A short block holds at least one segment, so its count bits keep the head from being zero.
    // For "a.bc" on one line the head is 2 | 4 << 8 = 1026, and the block takes 16 bytes of words,
    // 2 of kinds and 4 of text: 22.
    const bool isShort = head != 0;
    const std::size_t count = isShort ? head & shortCount : wordOf(block, 1);
    const std::size_t textSize = isShort ? head >> 8 : wordOf(block, 2);
    return 4 * wordsFor(isShort, count) + count + textSize;
}

std::size_t TokenPath::wordCount() const {
    return wordsFor(isShort(), size());
}

std::size_t TokenPath::offset(std::size_t i) const {
    // The long layout records the offset as the third word of each segment, after the three header
    // words.
    if (!isShort()) return word(3 + 3 * i + 2);
    const char* text = chars();
    std::size_t at = 0;
    // Each round steps past one dot: in "a.bc.d" with i = 2, at goes from 0 to 2 to 5. Segment i
    // must exist, or memchr runs out of dots and returns null.
    for (std::size_t k = 0; k < i; ++k) {
        const auto* dot = static_cast<const char*>(std::memchr(text + at, '.', textSize() - at));
        at = static_cast<std::size_t>(dot - text) + 1;
    }
    return at;
}

Token TokenPath::operator[](std::size_t i) const {
    const TokenPosition at = position(i);
    return at.withLexeme(std::string(lexeme(i)));
}

std::string_view TokenPath::lexeme(std::size_t i) const {
    return text(i, i);
}

TokenPosition TokenPath::position(std::size_t i) const {
    // Short segments share the line in word 1, with their columns from word 2 on.
    if (isShort()) return TokenPosition{type(i), word(1), word(2 + i)};
    return TokenPosition{type(i), word(3 + 3 * i), word(3 + 3 * i + 1)};
}

std::string_view TokenPath::text(std::size_t first, std::size_t last) const {
    const std::size_t count = size();
    if (count == 0 || first >= count || first > last) return {};
    if (last >= count) last = count - 1;
    const std::size_t begin = offset(first);
    // The next segment's start less one leaves out the dot between them: for "a.bc.d", text(0, 1)
    // ends at 5 - 1 = 4 and gives "a.bc".
    const std::size_t end = last + 1 < count ? offset(last + 1) - 1 : textSize();
    return std::string_view(chars() + begin, end - begin);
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

std::string_view TokenPath::Iterator::findLexeme() const {
    // Long lexemes may hold dots themselves, so only the recorded offsets can tell where such a
    // segment ends.
    if (!path->isShort()) return path->lexeme(index);
    // A short path's lexemes hold no dot: the segment ends at the next one.
    const std::string_view rest = path->text().substr(at);
    return rest.substr(0, rest.find('.'));
}

TokenPath::Iterator TokenPath::end() const {
    return Iterator(this, size());
}

TokenPath TokenPath::Builder::finish() {
    TokenPath path;
    if (count == 0) return path;
    if (count <= inlineCount) {
        path.block.reset(layOut(gathered, count));
    } else {
        // layOut reads one contiguous array, so from nine segments on the inline eight and the
        // overflow are joined first, in order.
        std::vector<Piece> all(gathered, gathered + inlineCount);
        all.insert(all.end(), overflow.begin(), overflow.end());
        path.block.reset(layOut(all.data(), count));
        overflow.clear();
    }
    count = 0;
    return path;
}

unsigned char* TokenPath::Builder::layOut(const Piece* pieces, std::size_t count) {
    // Starts with the separating dots, one fewer than the segments; a count of zero would wrap
    // around.
    std::size_t textSize = count - 1;
    bool oneLine = true;
    bool dotless = true;
    for (std::size_t i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        textSize += p.length;
        oneLine = oneLine && p.line == pieces[0].line;
        dotless = dotless && !Internal::containsByte(p.text, p.length, '.');
    }
    // Both numbers are stored in 32-bit words. The check comes before the allocation, so throwing
    // leaves no block behind.
    if (count > UINT32_MAX || textSize > UINT32_MAX) throw std::length_error("dotted name too long");
    const bool isShort = oneLine && dotless && count <= shortCount && textSize <= shortTextSize;
    const std::size_t words = wordsFor(isShort, count);
    unsigned char* block = newBlock(4 * words + count + textSize);
    unsigned char* out = block;
    auto put = [&out](std::uint32_t value) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    };
    if (isShort) {
        put(static_cast<std::uint32_t>(count | textSize << 8));
        put(pieces[0].line);
    } else {
        put(0);
        put(static_cast<std::uint32_t>(count));
        put(static_cast<std::uint32_t>(textSize));
    }
    // The segments' words, kinds and texts in one pass.
    unsigned char* types = block + 4 * words;
    char* text = reinterpret_cast<char*>(types + count);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        if (isShort) {
            put(p.column);
        } else {
            put(p.line);
            put(p.column);
            put(static_cast<std::uint32_t>(offset));
        }
        types[i] = static_cast<std::uint8_t>(p.type);
        if (i > 0) *text++ = '.';
        Internal::copyBytes(text, p.text, p.length);
        text += p.length;
        // The extra one counts the dot, so "a.bc" records the offsets 0 and 2.
        offset += p.length + 1;
    }
    return block;
}

}  // namespace Korvo
