#include "korvo.nodes/Token.h"

namespace Korvo {

Token Token::None() {
    return Token(TokenType::Absent, "", 0, 0);
}

Token Token::Keyword(TokenType type) {
    return Token(type, keywordText(type), 0, 0);
}

std::string Token::keywordText(TokenType type) {
    switch (type) {
        case TokenType::Is: return "is";
        case TokenType::Becomes: return "becomes";
        case TokenType::Fn: return "fn";
        case TokenType::Static: return "static";
        case TokenType::True: return "true";
        case TokenType::False: return "false";
        case TokenType::Operator: return "operator";
        case TokenType::Const: return "const";
        case TokenType::External: return "external";
        case TokenType::ImportKeyword: return "import";
        case TokenType::As: return "as";
        default: return "";
    }
}

}  // namespace Korvo
