#pragma once
// A dotted name as a node keeps it (a target, a type such as Math.Vec3 or
// Real[], a base model): one block with the segments' texts joined by
// "." and each segment's kind and position; nothing at all when empty.

#include "korvo.nodes/TokenPosition.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvo {

class TokenPath {
public:
    class Builder;
    class Iterator;

    TokenPath() = default;
    // Deliberately implicit: a token list serves wherever a path is read.
    TokenPath(const std::vector<Token>& tokens);
    TokenPath(std::initializer_list<Token> tokens);
    TokenPath(const TokenPath& other);
    TokenPath& operator=(const TokenPath& other);
    TokenPath(TokenPath&&) noexcept = default;
    TokenPath& operator=(TokenPath&&) noexcept = default;

    std::size_t size() const { return block ? (isShort() ? word(0) & shortCount : word(1)) : 0; }
    bool empty() const { return !block; }

    // Segment i as a token of its own.
    Token operator[](std::size_t i) const;
    Token front() const { return (*this)[0]; }
    Token back() const { return (*this)[size() - 1]; }
    std::string_view lexeme(std::size_t i) const;
    TokenType type(std::size_t i) const { return static_cast<TokenType>(types()[i]); }
    TokenPosition position(std::size_t i) const;

    // The lexemes of segments first to last (inclusive) joined with "."; the
    // range is cut at the last segment, and empty when first is past it.
    std::string_view text(std::size_t first, std::size_t last) const;
    // All lexemes joined with ".".
    std::string_view text() const { return block ? std::string_view(chars(), textSize()) : std::string_view(); }
    // The first n lexemes joined with ".".
    std::string_view textUpTo(std::size_t n) const { return n == 0 ? std::string_view() : text(0, n - 1); }
    std::string asString() const { return std::string(text()); }

    // The path of the first n segments.
    TokenPath firstSegments(std::size_t n) const;

    Iterator begin() const;
    Iterator end() const;

private:
    // Two layouts of the block, in 32-bit words, then one kind byte per
    // segment and the joined text. Short, for names on one line whose
    // lexemes hold no dot: the count (8 bits) and the text size (24 bits),
    // the line, and a column per segment; a segment's place in the text is
    // found by counting dots. Long, for any other: a zero word, the count,
    // the text size, and line, column and text offset per segment.
    static constexpr std::size_t shortCount = 0xff;
    static constexpr std::size_t shortTextSize = 0xffffff;

    static std::uint32_t wordOf(const unsigned char* block, std::size_t index);
    static std::size_t bytesOf(const unsigned char* block);
    static std::size_t wordsFor(bool isShort, std::size_t count) { return isShort ? 2 + count : 3 + 3 * count; }
    std::uint32_t word(std::size_t index) const { return wordOf(block.get(), index); }
    bool isShort() const { return word(0) != 0; }
    std::size_t textSize() const { return isShort() ? word(0) >> 8 : word(2); }
    std::size_t wordCount() const;
    std::size_t bytes() const { return bytesOf(block.get()); }
    std::size_t offset(std::size_t i) const;
    const std::uint8_t* types() const { return block.get() + 4 * wordCount(); }
    const char* chars() const { return reinterpret_cast<const char*>(types() + size()); }

    // The block is taken from the node pool, as the nodes holding it are.
    struct FreeBlock {
        void operator()(unsigned char* block) const noexcept;
    };
    std::unique_ptr<unsigned char[], FreeBlock> block;
};

// Gathers segments and makes the path in one allocation; paths of up to
// eight segments are gathered without any.
class TokenPath::Builder {
public:
    Builder() = default;
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // `lexeme` must stay readable until `finish`.
    void add(TokenType type, std::string_view lexeme, std::uint32_t line, std::uint32_t column) {
        const Piece next{type, line, column, lexeme.data(), lexeme.size()};
        if (count < inlineCount) {
            gathered[count] = next;
        } else {
            overflow.push_back(next);
        }
        ++count;
    }
    std::size_t size() const { return count; }
    // The path of the segments added so far; the builder is empty afterwards.
    TokenPath finish();

private:
    // Plain fields without initial values, so that making a builder leaves
    // its eight places unwritten: a parse makes one for every dotted name.
    struct Piece {
        TokenType type;
        std::uint32_t line;
        std::uint32_t column;
        const char* text;
        std::size_t length;
        std::string_view lexeme() const { return {text, length}; }
    };
    // The block of a path of `count` (at least one) pieces.
    static unsigned char* layOut(const Piece* pieces, std::size_t count);

    static constexpr std::size_t inlineCount = 8;
    Piece gathered[inlineCount];
    std::vector<Piece> overflow;
    std::size_t count = 0;
};

// Reads the segments as tokens of their own, in order, keeping its place in
// the joined text: a walk over all segments reads the text once.
class TokenPath::Iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Token;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Token;

    Iterator(const TokenPath* path, std::size_t index)
        : path(path), index(index), at(index == 0 || index >= path->size() ? 0 : path->offset(index)) {}
    Token operator*() const { return path->position(index).withLexeme(std::string(lexeme())); }
    // The segment's lexeme; found once per segment, as a walk that reads it
    // and then steps on asks for it twice.
    std::string_view lexeme() const {
        if (!known) {
            current = findLexeme();
            known = true;
        }
        return current;
    }
    Iterator& operator++() {
        at += lexeme().size() + 1;
        ++index;
        known = false;
        return *this;
    }
    bool operator==(const Iterator& other) const { return index == other.index; }
    bool operator!=(const Iterator& other) const { return index != other.index; }

private:
    const TokenPath* path;
    std::size_t index;
    std::size_t at;  // where the segment starts in the joined text
    std::string_view findLexeme() const;
    mutable std::string_view current;
    mutable bool known = false;
};

}  // namespace Korvo
