// Top-level members of a document and the small rules the whole grammar
// shares: annotations, dotted names, type names, parameter lists and signatures.

#include "korvo.error/NoteTexts.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/Import.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/Unary.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/ParserImpl.h"

namespace ParserImpl {

namespace SyntaxError = Korvo::SyntaxError;

namespace {

// import-declaration:
//   'import' (string | at-string) ['as' dotted-name] [':' annotation*]
// The annotations stand on the lines that follow, each starting with a dot.
Korvo::NodePtr importRule(ParserState& s) {
    const SourceToken& keyword = consume(s);
    size_t line = keyword.line;
    if (!check2(s, TokenType::StringLiteral, TokenType::AtString, line)) {
        reportError(s, SyntaxError::InvalidSyntax, atNext(s));
        return nullptr;
    }
    Token path = s.token(consume(s));
    if (path.type == TokenType::AtString) resolve_at_string(s, path);
    Korvo::TokenPath segments;
    if (check(s, TokenType::As, line)) {
        const SourceToken& as = consume(s);
        bool error = false;
        segments = symbolSegments(s, line, error);
        if (error) return nullptr;
        if (segments.empty()) {
            reportError(s, SyntaxError::ExpectedIdentifier, afterBlanks(as, 1));
            return nullptr;
        }
    }
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    if (match(s, TokenType::Colon, line)) {
        size_t currentLine = line;
        while (peekType(s) == TokenType::Dot && peekNextType(s) == TokenType::Identifier &&
               peekLine(s) > currentLine) {
            if (auto parsed = annotation(s)) {
                currentLine = parsed->getIdentifier().line;
                annotations.push(std::move(parsed));
            }
        }
    }
    return Korvo::Import::create(std::move(path), std::move(segments), annotations.take());
}

// operator-declaration:
//   'operator' ('+' | '-' | '*' | '/') signature
Korvo::NodePtr operatorRule(ParserState& s) {
    const SourceToken& keyword = consume(s);
    size_t line = keyword.line;
    if (!check2(s, TokenType::Plus, TokenType::Minus, line) && !check2(s, TokenType::Star, TokenType::Slash, line)) {
        reportError(s, SyntaxError::ExpectedOperator, afterBlanks(keyword, 1));
        return nullptr;
    }
    const SourceToken& symbol = consume(s);
    ListBuilder<Korvo::ParamPtr> params(s.parameterStack);
    Korvo::TokenPath returnType;
    if (!signature(s, symbol, params, returnType)) return nullptr;
    return Korvo::OperatorOverload::create(s.token(symbol), params.take(), std::move(returnType));
}

// top-level-variable, after its colon:
//   identifier 'is' type ':' value-to-line-end
// A variable whose value fails is kept without it.
Korvo::NodePtr topLevelVariable(ParserState& s, const SourceToken& qualifier, const SourceToken& name, const SourceToken& is,
                                const SourceToken& colon, Korvo::TokenPath type) {
    if (qualifier.type == TokenType::Const) {
        return reportAndSkipLine(s, SyntaxError::MisplacedConstQualifier, at(qualifier), 1);
    }
    Korvo::ExprPtr value;
    if (peekLine(s) == name.line) {
        value = valueToLineEnd(s, name.line, name.column);
    } else if (peekColumn(s) > name.column) {
        reportAndSkip(s, unexpectedEnd(s), justAfter(name), name.column);
    } else {
        reportAndSkip(s, SyntaxError::ExpectedValue, afterBlanks(colon, 1), name.column);
    }
    Korvo::TokenPath::Builder target;
    s.addTo(target, name);
    return Korvo::VarAssignment::create(target.finish(), s.token(is), std::move(type), {}, {}, std::move(value));
}

// extends-clause, after the declared name:
//   'is' ['external'] type
//   'is' ['external'] type ':' model-body
//   'is' ['external'] type ':' value-to-line-end        (a top-level variable)
// A model body starts on the next line; an array type always makes a variable.
Korvo::NodePtr extendsClause(ParserState& s, const SourceToken& qualifier, const SourceToken& name,
                             size_t declarationColumn) {
    const SourceToken& is = consume(s);
    SourceToken extendsQualifier = absentToken();
    if (check(s, TokenType::External, is.line)) extendsQualifier = consume(s);
    bool error = false;
    Korvo::TokenPath type = typeSegments(s, is.line, error);
    if (error) {
        skip(s, declarationColumn);
        return createSimpleModelDeclaration(s, qualifier, name);
    }
    if (type.empty()) {
        reportAndSkip(s, SyntaxError::ExpectedModelReference, afterBlanks(is, 1), declarationColumn);
        return createSimpleModelDeclaration(s, qualifier, name);
    }
    bool isArray = type.type(type.size() - 1) == TokenType::RightBracket;
    if (check(s, TokenType::Colon, is.line)) {
        const SourceToken& colon = consume(s);
        if (peekLine(s) > name.line && !isArray) {
            return modelDeclaration(s, qualifier, name, extendsQualifier, std::move(type));
        }
        return topLevelVariable(s, qualifier, name, is, colon, std::move(type));
    }
    if (isArray) return reportAndSkip(s, SyntaxError::ExpectedColon, justAfter(type.back()), declarationColumn);
    return Korvo::ModelDeclaration::create(s.token(qualifier), s.token(name), s.token(extendsQualifier),
                                           std::move(type), {}, {});
}

// declaration, after an optional 'const':
//   identifier
//   identifier extends-clause
//   identifier ':' model-body
// A name followed by anything else on its line stays declared, without body.
Korvo::NodePtr declaration(ParserState& s, const SourceToken& qualifier) {
    const SourceToken& name = consume(s);
    size_t declarationColumn = qualifier.type == TokenType::Const ? qualifier.column : name.column;
    if (peekLine(s) > name.line) return createSimpleModelDeclaration(s, qualifier, name);
    if (peekType(s) == TokenType::Is) return extendsClause(s, qualifier, name, declarationColumn);
    if (check(s, TokenType::Colon, name.line)) {
        advance(s);
        return modelDeclaration(s, qualifier, name, absentToken(), {});
    }
    unsigned long code =
        peekType(s) == TokenType::EndOfFile ? SyntaxError::UnexpectedEndOfFile : SyntaxError::InvalidSyntax;
    reportAndSkipLine(s, code, atNext(s), 1);
    return createSimpleModelDeclaration(s, qualifier, name);
}

// Both read the nodes in place: no shared pointer is taken.
bool isNegativeNumber(const Korvo::Expression& value) {
    if (!value.isUnary()) return false;
    const auto& unary = static_cast<const Korvo::Unary&>(value);
    const Korvo::Expression* operand = unary.operandRef().get();
    return unary.getOperatorType() == TokenType::Minus && operand && operand->isConstant() &&
           static_cast<const Korvo::Constant*>(operand)->getTokenType() == TokenType::Number;
}

bool isConstantValue(const Korvo::Expression& value) {
    if (isNegativeNumber(value)) return true;
    return value.isConstant() && static_cast<const Korvo::Constant&>(value).getTokenType() != TokenType::Identifier;
}

// The closing parenthesis of a parameter list opened by `open`; reports and
// returns false when it is missing.
bool closingParenthesis(ParserState& s, const SourceToken& open) {
    if (peekLine(s) == open.line) {
        if (peekType(s) == TokenType::EndOfFile) {
            reportError(s, SyntaxError::UnexpectedEndOfFile, atNext(s));
            return false;
        }
        if (peekType(s) != TokenType::RightParen) {
            reportError(s, SyntaxError::InvalidSyntax, atNext(s));
            return false;
        }
        return true;
    }
    // The list ends with its line, so the token before the cursor is on it.
    reportError(s, SyntaxError::UnexpectedEndOfLine, justAfter(peekPrevToken(s)));
    return false;
}

// A line indented under a one-line member that ended without a colon was
// meant as its block.
std::string forgottenColonNote(ParserState& s) {
    const SourceToken previous = peekPrevToken(s);
    if (previous.line == 0 || previous.type == TokenType::Colon || previous.line != s.memberLine ||
        s.memberColumn >= peekColumn(s))
        return std::string();
    return Korvo::NoteTexts::forgottenColon(previous.line);
}

}  // namespace

// document-member:
//   import-declaration
//   operator-declaration
//   ['const'] declaration
// Each starts in column 1; one indented further is reported and read as if it did.
Korvo::NodePtr documentMember(ParserState& s) {
    if (peekColumn(s) > 1) reportError(s, SyntaxError::UnexpectedIndentation, atNext(s), forgottenColonNote(s));
    s.memberLine = static_cast<std::uint32_t>(peekLine(s));
    s.memberColumn = static_cast<std::uint32_t>(peekColumn(s));
    switch (peekType(s)) {
        case TokenType::ImportKeyword: {
            auto node = importRule(s);
            if (!node) skip(s, 1);
            return node;
        }
        case TokenType::Operator: {
            auto node = operatorRule(s);
            if (!node) skip(s, 1);
            return node;
        }
        case TokenType::Const: {
            const SourceToken& qualifier = consume(s);
            if (peekLine(s) != qualifier.line) {
                return reportAndSkip(s, SyntaxError::MisplacedConstQualifier, at(qualifier), 1);
            }
            if (peekType(s) != TokenType::Identifier) {
                return reportAndSkipLine(s, SyntaxError::InvalidSyntax, atNext(s), 1);
            }
            return declaration(s, qualifier);
        }
        case TokenType::Identifier: return declaration(s, absentToken());
        default: return reportAndSkipLine(s, SyntaxError::InvalidSyntax, atNext(s), 1);
    }
}

// annotation:
//   '.' identifier ':' value-to-line-end
// The value is a constant: a string, a number, a negative number, true or false.
Korvo::AnnotationPtr annotation(ParserState& s) {
    const SourceToken& dot = consume(s);
    size_t line = dot.line;
    if (!check(s, TokenType::Identifier, line)) {
        return reportAndSkip(s, SyntaxError::ExpectedIdentifier, justAfter(dot), dot.column);
    }
    const SourceToken& name = consume(s);
    if (!match(s, TokenType::Colon, line)) {
        return reportAndSkip(s, SyntaxError::ExpectedColon, justAfter(name), dot.column);
    }
    Korvo::ExprPtr value = valueToLineEnd(s, line, dot.column);
    if (!value) return nullptr;
    if (!isConstantValue(*value)) {
        // The line is read to its end: nothing is left to skip.
        reportError(s, SyntaxError::AnnotationNotConstant, at(value->getFirstToken()));
        return nullptr;
    }
    return Korvo::Annotation::create(s.token(name), std::move(value));
}

namespace {

// The dotted name at the cursor, into `segments`.
void gatherSymbolSegments(ParserState& s, size_t line, bool& error, Korvo::TokenPath::Builder& segments) {
    while (check(s, TokenType::Identifier, line)) {
        s.addTo(segments, consume(s));
        if (!check(s, TokenType::Dot, line)) break;
        const SourceToken& dot = consume(s);
        if (!check(s, TokenType::Identifier, line)) {
            reportError(s, SyntaxError::ExpectedIdentifier, justAfter(dot));
            error = true;
            break;
        }
    }
}

}  // namespace

// dotted-name:
//   identifier ('.' identifier)*
// Empty when no identifier comes; the callers decide whether that is an error.
Korvo::TokenPath symbolSegments(ParserState& s, size_t line, bool& error) {
    Korvo::TokenPath::Builder segments;
    gatherSymbolSegments(s, line, error, segments);
    return segments.finish();
}

// type:
//   dotted-name ['[' ']']
Korvo::TokenPath typeSegments(ParserState& s, size_t line, bool& error) {
    Korvo::TokenPath::Builder segments;
    gatherSymbolSegments(s, line, error, segments);
    if (!error && check(s, TokenType::LeftBracket, line)) {
        const SourceToken& open = consume(s);
        if (check(s, TokenType::RightBracket, line)) {
            s.addTo(segments, open);
            s.addTo(segments, consume(s));
        } else {
            reportError(s, SyntaxError::InvalidSyntax, atNext(s));
            error = true;
        }
    }
    return segments.finish();
}

// parameter-list, on the line of its '(':
//   [parameter (',' parameter)* [',']]
// parameter:
//   identifier ':' type
bool parameters(ParserState& s, const SourceToken& open, ListBuilder<Korvo::ParamPtr>& params) {
    while (true) {
        if (peekType(s) == TokenType::EndOfFile || peekLine(s) != open.line || peekType(s) == TokenType::RightParen) {
            return true;
        }
        const SourceToken& name = consume(s);
        if (name.type != TokenType::Identifier) {
            reportError(s, SyntaxError::ExpectedIdentifier, at(name));
            return false;
        }
        if (!check(s, TokenType::Colon, open.line)) {
            reportError(s, SyntaxError::ExpectedColon, justAfter(name));
            return false;
        }
        const SourceToken& colon = consume(s);
        bool error = false;
        Korvo::TokenPath type = typeSegments(s, colon.line, error);
        if (error) return false;
        if (type.empty()) {
            reportError(s, SyntaxError::ExpectedType, justAfter(colon));
            return false;
        }
        params.push(Korvo::Parameter::create(s.token(name), std::move(type)));
        if (!match(s, TokenType::Comma, open.line)) return true;
    }
}

// signature, after the name of a method or operator:
//   '(' parameter-list ')' ['->' type]
// The arrow may stand on a later line.
bool signature(ParserState& s, const SourceToken& name, ListBuilder<Korvo::ParamPtr>& params,
               Korvo::TokenPath& returnType) {
    const size_t line = name.line;
    if (!check(s, TokenType::LeftParen, line)) {
        reportError(s, SyntaxError::InvalidSyntax, justAfter(name));
        return false;
    }
    const SourceToken& open = consume(s);
    if (!parameters(s, open, params)) return false;
    if (!closingParenthesis(s, open)) return false;
    advance(s);
    if (peekType(s) != TokenType::Arrow) return true;
    const SourceToken& arrow = consume(s);
    bool error = false;
    returnType = typeSegments(s, arrow.line, error);
    if (error) return false;
    if (returnType.empty()) {
        // On the line of the name, wherever the arrow stands.
        reportError(s, SyntaxError::ExpectedReturnType, Position{line, afterBlanks(arrow, 2).column});
        return false;
    }
    return true;
}

}  // namespace ParserImpl
