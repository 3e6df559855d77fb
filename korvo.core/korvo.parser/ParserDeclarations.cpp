// Top-level members of a document and the small rules the whole grammar
// shares: annotations, dotted names, type names, parameter lists and signatures.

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

namespace SE = Korvo::SyntaxError;

namespace {

Korvo::NodePtr importRule(ParserState& s) {
    const SourceToken& keyword = consume(s);
    size_t line = keyword.line;
    if (!check2(s, TokenType::StringLiteral, TokenType::AtString, line)) {
        reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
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
            reportError(s, SE::ExpectedIdentifier, as.line, as.column + as.length + 1);
            return nullptr;
        }
    }
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    if (match(s, TokenType::Colon, line)) {
        size_t currentLine = line;
        while (peekType(s) == TokenType::Dot && peekNextType(s) == TokenType::Identifier &&
               peekLine(s) > currentLine) {
            if (auto a = annotation(s)) {
                currentLine = a->getIdentifier().line;
                annotations.push(std::move(a));
            }
        }
    }
    return Korvo::Import::create(std::move(path), std::move(segments), annotations.take());
}

Korvo::NodePtr operatorRule(ParserState& s) {
    const SourceToken& keyword = consume(s);
    size_t line = keyword.line;
    if (!check2(s, TokenType::Plus, TokenType::Minus, line) && !check2(s, TokenType::Star, TokenType::Slash, line)) {
        reportError(s, SE::ExpectedOperator, line, keyword.column + 9);
        return nullptr;
    }
    const SourceToken& symbol = consume(s);
    ListBuilder<Korvo::ParamPtr> params(s.parameterStack);
    Korvo::TokenPath returnType;
    if (!signature(s, symbol, params, returnType)) return nullptr;
    return Korvo::OperatorOverload::create(s.token(symbol), params.take(), std::move(returnType));
}

Korvo::NodePtr topLevelVariable(ParserState& s, const SourceToken& qualifier, const SourceToken& name, const SourceToken& is,
                                const SourceToken& colon, Korvo::TokenPath type) {
    if (qualifier.type == TokenType::Const) {
        reportError(s, SE::MisplacedConstQualifier, qualifier.line, qualifier.column);
        sync_from_next_line_to_next_indent_leq(s, 1);
        return nullptr;
    }
    Korvo::ExprPtr value;
    if (peekLine(s) == name.line) {
        value = expression(s, name.line);
        if (!value) {
            sync_from_curr_line_to_next_indent_leq(s, name.column);
        } else if (peekLine(s) == name.line && peekType(s) != TokenType::EndOfFile) {
            reportError(s, SE::InvalidExpression, name.line, peekColumn(s));
            sync_from_curr_line_to_next_indent_leq(s, name.column);
            value = nullptr;
        }
    } else if (peekColumn(s) > name.column) {
        unsigned long code = peekType(s) == TokenType::EndOfFile ? SE::UnexpectedEndOfFile : SE::UnexpectedEndOfLine;
        reportError(s, code, name.line, name.column + name.length);
        sync_from_curr_line_to_next_indent_leq(s, name.column);
    } else {
        reportError(s, SE::ExpectedValue, colon.line, colon.column + 2);
        sync_from_curr_line_to_next_indent_leq(s, name.column);
    }
    Korvo::TokenPath::Builder target;
    s.addTo(target, name);
    return Korvo::VarAssignment::create(target.finish(), s.token(is), std::move(type), {}, {}, std::move(value));
}

// After "is": an extended model, a model with a body, or a top-level variable.
Korvo::NodePtr extendsClause(ParserState& s, const SourceToken& qualifier, const SourceToken& name, size_t declColumn) {
    const SourceToken& is = consume(s);
    SourceToken extendsQualifier = absentToken();
    if (check(s, TokenType::External, is.line)) extendsQualifier = consume(s);
    bool error = false;
    Korvo::TokenPath type = typeSegments(s, is.line, error);
    if (error) {
        sync_from_curr_line_to_next_indent_leq(s, declColumn);
        return createSimpleModelDeclaration(s, qualifier, name);
    }
    if (type.empty()) {
        reportError(s, SE::ExpectedModelReference, is.line, is.column + 3);
        sync_from_curr_line_to_next_indent_leq(s, declColumn);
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
    if (isArray) {
        const Token& bracket = type.back();
        reportError(s, SE::ExpectedColon, bracket.line, bracket.column + 1);
        sync_from_curr_line_to_next_indent_leq(s, declColumn);
        return nullptr;
    }
    return Korvo::ModelDeclaration::create(s.token(qualifier), s.token(name), s.token(extendsQualifier),
                                           std::move(type), {}, {});
}

Korvo::NodePtr declaration(ParserState& s, const SourceToken& qualifier) {
    const SourceToken& name = consume(s);
    size_t declColumn = qualifier.type == TokenType::Const ? qualifier.column : name.column;
    if (peekLine(s) > name.line) return createSimpleModelDeclaration(s, qualifier, name);
    if (peekType(s) == TokenType::Is) return extendsClause(s, qualifier, name, declColumn);
    if (check(s, TokenType::Colon, name.line)) {
        advance(s);
        return modelDeclaration(s, qualifier, name, absentToken(), {});
    }
    unsigned long code = peekType(s) == TokenType::EndOfFile ? SE::UnexpectedEndOfFile : SE::InvalidSyntax;
    reportError(s, code, peekLine(s), peekColumn(s));
    sync_from_next_line_to_next_indent_leq(s, 1);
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
bool closingParen(ParserState& s, const SourceToken& open) {
    if (peekLine(s) == open.line) {
        if (peekType(s) == TokenType::EndOfFile) {
            reportError(s, SE::UnexpectedEndOfFile, open.line, peekColumn(s));
            return false;
        }
        if (peekType(s) != TokenType::RightParen) {
            reportError(s, SE::InvalidSyntax, open.line, peekColumn(s));
            return false;
        }
        return true;
    }
    const SourceToken prev = peekPrevToken(s);
    reportError(s, SE::UnexpectedEndOfLine, open.line, prev.column + prev.length);
    return false;
}

}  // namespace

Korvo::NodePtr documentMember(ParserState& s) {
    if (peekColumn(s) > 1) reportError(s, SE::UnexpectedIndentation, peekLine(s), peekColumn(s));
    switch (peekType(s)) {
        case TokenType::ImportKeyword: {
            auto node = importRule(s);
            if (!node) sync_from_curr_line_to_next_indent_leq(s, 1);
            return node;
        }
        case TokenType::Operator: {
            auto node = operatorRule(s);
            if (!node) sync_from_curr_line_to_next_indent_leq(s, 1);
            return node;
        }
        case TokenType::Const: {
            const SourceToken& qualifier = consume(s);
            if (peekLine(s) != qualifier.line) {
                reportError(s, SE::MisplacedConstQualifier, qualifier.line, qualifier.column);
                sync_from_curr_line_to_next_indent_leq(s, 1);
                return nullptr;
            }
            if (peekType(s) != TokenType::Identifier) {
                reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
                sync_from_next_line_to_next_indent_leq(s, 1);
                return nullptr;
            }
            return declaration(s, qualifier);
        }
        case TokenType::Identifier: return declaration(s, absentToken());
        default:
            reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
            sync_from_next_line_to_next_indent_leq(s, 1);
            return nullptr;
    }
}

Korvo::AnnotationPtr annotation(ParserState& s) {
    const SourceToken& dot = consume(s);
    size_t line = dot.line;
    if (!check(s, TokenType::Identifier, line)) {
        reportError(s, SE::ExpectedIdentifier, line, dot.column + 1);
        sync_from_curr_line_to_next_indent_leq(s, dot.column);
        return nullptr;
    }
    const SourceToken& name = consume(s);
    if (!match(s, TokenType::Colon, line)) {
        reportError(s, SE::ExpectedColon, line, name.column + name.length);
        sync_from_curr_line_to_next_indent_leq(s, dot.column);
        return nullptr;
    }
    Korvo::ExprPtr value = expression(s, line);
    if (!value) {
        sync_from_curr_line_to_next_indent_leq(s, dot.column);
        return nullptr;
    }
    if (peekLine(s) == line && peekType(s) != TokenType::EndOfFile) {
        reportError(s, SE::InvalidExpression, line, peekColumn(s));
        sync_from_curr_line_to_next_indent_leq(s, dot.column);
        return nullptr;
    }
    if (!isConstantValue(*value)) {
        const Token first = value->getFirstToken();
        reportError(s, SE::AnnotationNotConstant, first.line, first.column);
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
            reportError(s, SE::ExpectedIdentifier, dot.line, dot.column + 1);
            error = true;
            break;
        }
    }
}

}  // namespace

Korvo::TokenPath symbolSegments(ParserState& s, size_t line, bool& error) {
    Korvo::TokenPath::Builder segments;
    gatherSymbolSegments(s, line, error, segments);
    return segments.finish();
}

Korvo::TokenPath typeSegments(ParserState& s, size_t line, bool& error) {
    Korvo::TokenPath::Builder segments;
    gatherSymbolSegments(s, line, error, segments);
    if (!error && check(s, TokenType::LeftBracket, line)) {
        const SourceToken& open = consume(s);
        if (check(s, TokenType::RightBracket, line)) {
            s.addTo(segments, open);
            s.addTo(segments, consume(s));
        } else {
            reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
            error = true;
        }
    }
    return segments.finish();
}

bool parameters(ParserState& s, const SourceToken& open, size_t line, ListBuilder<Korvo::ParamPtr>& params) {
    while (true) {
        if (peekType(s) == TokenType::EndOfFile || peekLine(s) != open.line || peekType(s) == TokenType::RightParen) {
            return true;
        }
        const SourceToken& name = consume(s);
        if (name.type != TokenType::Identifier) {
            reportError(s, SE::ExpectedIdentifier, line, name.column);
            return false;
        }
        if (!check(s, TokenType::Colon, open.line)) {
            reportError(s, SE::ExpectedColon, line, name.column + name.length);
            return false;
        }
        const SourceToken& colon = consume(s);
        bool error = false;
        Korvo::TokenPath type = typeSegments(s, colon.line, error);
        if (error) return false;
        if (type.empty()) {
            reportError(s, SE::ExpectedType, line, colon.column + 1);
            return false;
        }
        params.push(Korvo::Parameter::create(s.token(name), std::move(type)));
        if (!match(s, TokenType::Comma, open.line)) return true;
    }
}

bool signature(ParserState& s, const SourceToken& name, ListBuilder<Korvo::ParamPtr>& params,
               Korvo::TokenPath& returnType) {
    const size_t line = name.line;
    if (!check(s, TokenType::LeftParen, line)) {
        reportError(s, SE::InvalidSyntax, line, name.column + name.length);
        return false;
    }
    const SourceToken& open = consume(s);
    if (!parameters(s, open, line, params)) return false;
    if (!closingParen(s, open)) return false;
    advance(s);
    if (peekType(s) != TokenType::Arrow) return true;
    const SourceToken& arrow = consume(s);
    bool error = false;
    returnType = typeSegments(s, arrow.line, error);
    if (error) return false;
    if (returnType.empty()) {
        reportError(s, SE::ExpectedReturnType, line, arrow.column + 4);
        return false;
    }
    return true;
}

}  // namespace ParserImpl
