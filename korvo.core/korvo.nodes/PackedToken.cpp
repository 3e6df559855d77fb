/*
 * Converts between a full Token and the one-word form. The constructor picks the form, get
 * rebuilds a Token by value, and whatever gives up a heap token leaves a packed word behind, so
 * the token is deleted once.
 */
#include "korvo.nodes/PackedToken.h"

namespace Korvo {

static_assert(sizeof(std::uintptr_t) <= sizeof(std::uint64_t), "a pointer fits the packed word");
static_assert(alignof(Token) > 1, "a token's address leaves bit 0 clear");

PackedToken::PackedToken(const Token& token) {
    const TokenPosition position = TokenPosition::of(token);
    if (token.hasFixedLexeme() && fits(position)) {
        bits = pack(position);
    } else {
        bits = reinterpret_cast<std::uintptr_t>(new Token(token));
    }
}

PackedToken& PackedToken::operator=(PackedToken&& other) noexcept {
    if (this != &other) {
        release();
        bits = other.bits;
        other.bits = pack(TokenPosition{});
    }
    return *this;
}

bool PackedToken::fits(const TokenPosition& position) {
    // The unsigned cast turns a negative kind into a large number, which fails the range test.
    const auto kind = static_cast<std::uint64_t>(static_cast<std::uint32_t>(position.type));
    return kind <= typeMask && position.line <= placeMask && position.column <= placeMask;
}

void PackedToken::release() {
    if (!isPacked()) {
        delete whole();
        bits = pack(TokenPosition{});
    }
}

Token PackedToken::get() const {
    if (!isPacked()) {
        return *whole();
    }
    const TokenPosition position{type(), static_cast<std::uint32_t>((bits >> 8) & placeMask),
                                 static_cast<std::uint32_t>((bits >> 36) & placeMask)};
    return position.withLexeme(Token::fixedLexeme(position.type));
}

}  // namespace Korvo
