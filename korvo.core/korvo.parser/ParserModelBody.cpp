// Model bodies: annotations, member assignments with their nested blocks,
// and method declarations, until the indentation falls back.

#include "korvo.error/ErrorCodes.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/ParserImpl.h"

#include <stdexcept>

namespace ParserImpl {

namespace SE = Korvo::SyntaxError;

namespace {

bool startsAssignment(TokenType after) {
    return after == TokenType::Is || after == TokenType::Becomes || after == TokenType::Colon ||
           after == TokenType::Dot;
}

Korvo::MethodDeclPtr methodDeclaration(ParserState& s) {
    size_t line = peekLine(s);
    SourceToken qualifier = absentToken();
    if (peekType(s) == TokenType::Static) qualifier = consume(s);
    if (peekLine(s) != line) {
        const SourceToken prev = peekPrevToken(s);
        reportError(s, SE::UnexpectedEndOfLine, line, prev.column + prev.length);
        return nullptr;
    }
    if (peekType(s) != TokenType::Fn) {
        reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
        return nullptr;
    }
    const SourceToken& fn = consume(s);
    if (!check(s, TokenType::Identifier, line)) {
        reportError(s, SE::ExpectedIdentifier, line, fn.column + 3);
        return nullptr;
    }
    const SourceToken& name = consume(s);
    ListBuilder<Korvo::ParamPtr> params(s.parameterStack);
    Korvo::TokenPath returnType;
    if (!signature(s, name, params, returnType)) return nullptr;
    return Korvo::MethodDeclaration::create(s.token(qualifier), s.token(name), params.take(), std::move(returnType));
}

// The lines of a nested block right of `column`: annotations and assignments.
void nestedBlock(ParserState& s, size_t column, ListBuilder<Korvo::AnnotationPtr>& annotations,
                 ListBuilder<Korvo::VarAssignPtr>& members) {
    while (peekType(s) != TokenType::EndOfFile && peekColumn(s) > column) {
        TokenType type = peekType(s);
        TokenType after = peekNextType(s);
        if (type == TokenType::Dot && after == TokenType::Identifier) {
            if (auto a = annotation(s)) annotations.push(std::move(a));
        } else if (type == TokenType::Identifier && startsAssignment(after)) {
            if (auto v = varAssignment(s)) members.push(std::move(v));
        } else {
            reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
            sync_from_curr_line_to_next_indent_leq(s, column);
        }
    }
}

}  // namespace

Korvo::ModelDeclPtr modelDeclaration(ParserState& s, const SourceToken& qualifier, const SourceToken& name,
                                     const SourceToken& extendsQualifier, Korvo::TokenPath extendsSegments) {
    size_t bodyColumn = qualifier.type == TokenType::Const ? qualifier.column : name.column;
    if (peekColumn(s) <= bodyColumn || peekLine(s) == name.line) {
        reportError(s, SE::ExpectedIndentedBlock, peekLine(s), peekColumn(s));
        sync_from_curr_line_to_next_indent_leq(s, 1);
        return nullptr;
    }
    bool error = false;
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    ListBuilder<Korvo::NodePtr> members(s.nodeStack);
    while (peekType(s) != TokenType::EndOfFile && peekColumn(s) > bodyColumn) {
        TokenType type = peekType(s);
        TokenType after = peekNextType(s);
        if (type == TokenType::Dot && after == TokenType::Identifier) {
            if (auto a = annotation(s)) {
                annotations.push(std::move(a));
            } else {
                error = true;
            }
        } else if (type == TokenType::Identifier && startsAssignment(after)) {
            if (auto v = varAssignment(s)) {
                members.push(std::move(v));
            } else {
                error = true;
            }
        } else if (type == TokenType::Fn || type == TokenType::Static) {
            size_t column = peekColumn(s);
            if (auto m = methodDeclaration(s)) {
                members.push(std::move(m));
            } else {
                sync_from_curr_line_to_next_indent_leq(s, column);
                error = true;
            }
        } else if (type == TokenType::Identifier) {
            const SourceToken& id = consume(s);
            size_t column = peekLine(s) == id.line ? peekColumn(s) : id.column + id.length + 1;
            reportError(s, SE::ExpectedIsKeyword, id.line, column);
            sync_from_curr_line_to_next_indent_leq(s, id.column);
            error = true;
        } else {
            size_t column = peekColumn(s);
            reportError(s, SE::InvalidSyntax, peekLine(s), column);
            sync_from_next_line_to_next_indent_leq(s, column);
            error = true;
        }
    }
    if (members.empty() && annotations.empty() && !error) {
        if (atEnd(s)) {
            reportError(s, SE::ExpectedModelMembers, 0, 0);
        } else {
            reportError(s, SE::ExpectedModelMembers, peekLine(s), peekColumn(s));
        }
    }
    return Korvo::ModelDeclaration::create(s.token(qualifier), s.token(name), s.token(extendsQualifier),
                                           std::move(extendsSegments), annotations.take(), members.take());
}

Korvo::VarAssignPtr varAssignment(ParserState& s) {
    size_t line = peekLine(s);
    size_t column = peekColumn(s);
    DepthGuard guard(s);
    if (!guard.ok()) {
        // Blocks nested deeper than the limit are not read.
        reportError(s, SE::NestingLimitReached, line, column);
        sync_from_curr_line_to_next_indent_leq(s, column - 1);
        return nullptr;
    }
    bool error = false;
    Korvo::TokenPath target = symbolSegments(s, line, error);
    if (error) {
        sync_from_curr_line_to_next_indent_leq(s, column);
        return nullptr;
    }
    if (target.empty()) throw std::runtime_error("Missing symbolref - should never happen");
    // A target alone is an error also when the text ends on its line.
    if (peekLine(s) != line || peekType(s) == TokenType::EndOfFile) {
        unsigned long code = peekType(s) == TokenType::EndOfFile ? SE::UnexpectedEndOfFile : SE::UnexpectedEndOfLine;
        const Token last = target.back();
        reportError(s, code, line, last.column + last.lexeme.size());
        sync_from_curr_line_to_next_indent_leq(s, column);
        return nullptr;
    }
    SourceToken modifierToken = absentToken();
    Korvo::TokenPath type;
    if (check2(s, TokenType::Is, TokenType::Becomes, line)) {
        modifierToken = consume(s);
        const SourceToken& modifier = modifierToken;
        type = typeSegments(s, line, error);
        if (error) {
            sync_from_curr_line_to_next_indent_leq(s, column);
            return nullptr;
        }
        if (type.empty()) {
            reportError(s, SE::ExpectedType, modifier.line, modifier.column + modifier.length + 1);
            sync_from_curr_line_to_next_indent_leq(s, column);
            return nullptr;
        }
    }
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    ListBuilder<Korvo::VarAssignPtr> members(s.assignmentStack);
    Korvo::ExprPtr value;
    if (check(s, TokenType::Colon, line)) {
        const SourceToken& colon = consume(s);
        TokenType next = peekType(s);
        if ((next == TokenType::Identifier || next == TokenType::Dot) && peekLine(s) > line && peekColumn(s) > column) {
            nestedBlock(s, column, annotations, members);
        } else if (peekLine(s) == line) {
            value = expression(s, line);
            if (!value) {
                sync_from_curr_line_to_next_indent_leq(s, column);
            } else if (peekLine(s) == line && peekType(s) != TokenType::EndOfFile) {
                reportError(s, SE::InvalidExpression, line, peekColumn(s));
                sync_from_curr_line_to_next_indent_leq(s, column);
                value = nullptr;
            }
        } else {
            reportError(s, SE::ExpectedValue, colon.line, colon.column + 2);
            sync_from_curr_line_to_next_indent_leq(s, column);
        }
        if (!value && members.empty() && annotations.empty() && modifierToken.type == TokenType::Absent) {
            return nullptr;
        }
    } else if (peekLine(s) == line && peekType(s) != TokenType::EndOfFile) {
        reportError(s, SE::InvalidSyntax, line, peekColumn(s));
        sync_from_curr_line_to_next_indent_leq(s, column);
        return nullptr;
    }
    return Korvo::VarAssignment::create(std::move(target), s.token(modifierToken), std::move(type),
                                        annotations.take(), members.take(), std::move(value));
}

}  // namespace ParserImpl
