#include "korvo.nodes/PackedToken.h"

namespace Korvo {

PackedToken::PackedToken(const Token& token) {
    const char* fixed = Token::fixedLexeme(token.type);
    if (fixed && token.lexeme == fixed) {
        position = TokenPosition::of(token);
    } else {
        whole = std::make_unique<Token>(token);
    }
}

Token PackedToken::get() const {
    return whole ? *whole : position.withLexeme(Token::fixedLexeme(position.type));
}

}  // namespace Korvo
