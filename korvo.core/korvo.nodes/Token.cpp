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
        case TokenType::Is:
        case TokenType::Becomes:
        case TokenType::Fn:
        case TokenType::Static:
        case TokenType::True:
        case TokenType::False:
        case TokenType::Operator:
        case TokenType::Const:
        case TokenType::External:
        case TokenType::ImportKeyword:
        case TokenType::As: return fixedLexeme(type);
        default: return "";
    }
}

const char* Token::fixedLexeme(TokenType type) {
    switch (type) {
        case TokenType::LeftParen: return "(";
        case TokenType::RightParen: return ")";
        case TokenType::LeftBrace: return "{";
        case TokenType::RightBrace: return "}";
        case TokenType::LeftBracket: return "[";
        case TokenType::RightBracket: return "]";
        case TokenType::Dot: return ".";
        case TokenType::Minus: return "-";
        case TokenType::Plus: return "+";
        case TokenType::Colon: return ":";
        case TokenType::Slash: return "/";
        case TokenType::Star: return "*";
        case TokenType::Comma: return ",";
        case TokenType::Arrow: return "->";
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
        case TokenType::EndOfFile:
        case TokenType::NoPreviousToken:
        case TokenType::Unset:
        case TokenType::Absent: return "";
        default: return nullptr;
    }
}

}  // namespace Korvo
