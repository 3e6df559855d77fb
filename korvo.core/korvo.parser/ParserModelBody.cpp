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

namespace SyntaxError = Korvo::SyntaxError;

namespace {

bool startsAssignment(TokenType after) {
    return after == TokenType::Is || after == TokenType::Becomes || after == TokenType::Colon ||
           after == TokenType::Dot;
}

// method-declaration:
//   ['static'] 'fn' identifier signature
Korvo::MethodDeclPtr methodDeclaration(ParserState& s) {
    size_t line = peekLine(s);
    SourceToken qualifier = absentToken();
    if (peekType(s) == TokenType::Static) qualifier = consume(s);
    if (peekLine(s) != line) {
        // Only a 'static' read above can have ended the line.
        reportError(s, SyntaxError::UnexpectedEndOfLine, justAfter(qualifier));
        return nullptr;
    }
    if (peekType(s) != TokenType::Fn) {
        reportError(s, SyntaxError::InvalidSyntax, atNext(s));
        return nullptr;
    }
    const SourceToken& fn = consume(s);
    if (!check(s, TokenType::Identifier, line)) {
        reportError(s, SyntaxError::ExpectedIdentifier, afterBlanks(fn, 1));
        return nullptr;
    }
    const SourceToken& name = consume(s);
    ListBuilder<Korvo::ParamPtr> params(s.parameterStack);
    Korvo::TokenPath returnType;
    if (!signature(s, name, params, returnType)) return nullptr;
    return Korvo::MethodDeclaration::create(s.token(qualifier), s.token(name), params.take(), std::move(returnType));
}

// model-body-line:
//   annotation
//   member-assignment
//   method-declaration
// Into `annotations` or `members`; false when the line failed and was skipped.
bool modelBodyLine(ParserState& s, ListBuilder<Korvo::AnnotationPtr>& annotations,
                   ListBuilder<Korvo::NodePtr>& members) {
    const TokenType type = peekType(s);
    const TokenType after = peekNextType(s);
    if (type == TokenType::Dot && after == TokenType::Identifier) {
        auto parsed = annotation(s);
        if (!parsed) return false;
        annotations.push(std::move(parsed));
        return true;
    }
    if (type == TokenType::Identifier && startsAssignment(after)) {
        auto parsed = varAssignment(s);
        if (!parsed) return false;
        members.push(std::move(parsed));
        return true;
    }
    if (type == TokenType::Fn || type == TokenType::Static) {
        const size_t column = peekColumn(s);
        auto parsed = methodDeclaration(s);
        if (!parsed) {
            skip(s, column);
            return false;
        }
        members.push(std::move(parsed));
        return true;
    }
    if (type == TokenType::Identifier) {
        const SourceToken& name = consume(s);
        const Position where = peekLine(s) == name.line ? atNext(s) : afterBlanks(name, 1);
        reportAndSkip(s, SyntaxError::ExpectedIsKeyword, where, name.column);
        return false;
    }
    const Position where = atNext(s);
    reportAndSkipLine(s, SyntaxError::InvalidSyntax, where, where.column);
    return false;
}

// nested-block, on the lines after a member assignment's colon, each right of `column`:
//   (annotation | member-assignment)*
// A line that starts with anything else ends the block, skipping its rest.
void nestedBlock(ParserState& s, size_t column, ListBuilder<Korvo::AnnotationPtr>& annotations,
                 ListBuilder<Korvo::VarAssignPtr>& members) {
    while (peekType(s) != TokenType::EndOfFile && peekColumn(s) > column) {
        TokenType type = peekType(s);
        TokenType after = peekNextType(s);
        if (type == TokenType::Dot && after == TokenType::Identifier) {
            if (auto parsed = annotation(s)) annotations.push(std::move(parsed));
        } else if (type == TokenType::Identifier && startsAssignment(after)) {
            if (auto parsed = varAssignment(s)) members.push(std::move(parsed));
        } else {
            reportAndSkip(s, SyntaxError::InvalidSyntax, atNext(s), column);
        }
    }
}

// A nested block follows a member assignment's colon on `line`: a name or a
// dot on a later line, right of the target's `column`.
bool startsNestedBlock(ParserState& s, size_t line, size_t column) {
    TokenType next = peekType(s);
    return (next == TokenType::Identifier || next == TokenType::Dot) && peekLine(s) > line && peekColumn(s) > column;
}

}  // namespace

// model-body, on the lines after the header, each right of the column the
// declaration starts in:
//   model-body-line+
// A body whose lines all failed is kept empty.
Korvo::ModelDeclPtr modelDeclaration(ParserState& s, const SourceToken& qualifier, const SourceToken& name,
                                     const SourceToken& extendsQualifier, Korvo::TokenPath extendsSegments) {
    size_t bodyColumn = qualifier.type == TokenType::Const ? qualifier.column : name.column;
    if (peekColumn(s) <= bodyColumn || peekLine(s) == name.line) {
        return reportAndSkip(s, SyntaxError::ExpectedIndentedBlock, atNext(s), 1);
    }
    bool error = false;
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    ListBuilder<Korvo::NodePtr> members(s.nodeStack);
    while (peekType(s) != TokenType::EndOfFile && peekColumn(s) > bodyColumn) {
        if (!modelBodyLine(s, annotations, members)) error = true;
    }
    if (members.empty() && annotations.empty() && !error) {
        reportError(s, SyntaxError::ExpectedModelMembers, atEnd(s) ? Position{0, 0} : atNext(s));
    }
    return Korvo::ModelDeclaration::create(s.token(qualifier), s.token(name), s.token(extendsQualifier),
                                           std::move(extendsSegments), annotations.take(), members.take());
}

// member-assignment:
//   dotted-name [('is' | 'becomes') type] [':' (value-to-line-end | nested-block)]
// Without a colon it declares the member's type; with one, it is kept when
// anything of it was read.
Korvo::VarAssignPtr varAssignment(ParserState& s) {
    const size_t line = peekLine(s);
    const size_t column = peekColumn(s);
    DepthGuard guard(s);
    // Blocks nested deeper than the limit are not read.
    if (!guard.ok()) return reportAndSkip(s, SyntaxError::NestingLimitReached, {line, column}, column - 1);
    bool error = false;
    Korvo::TokenPath target = symbolSegments(s, line, error);
    if (error) return skip(s, column);
    if (target.empty()) throw std::runtime_error("Missing symbolref - should never happen");
    // A target alone is an error also when the text ends on its line.
    if (peekLine(s) != line || peekType(s) == TokenType::EndOfFile) {
        return reportAndSkip(s, unexpectedEnd(s), justAfter(target.back()), column);
    }
    SourceToken modifier = absentToken();
    Korvo::TokenPath type;
    if (check2(s, TokenType::Is, TokenType::Becomes, line)) {
        modifier = consume(s);
        type = typeSegments(s, line, error);
        if (error) return skip(s, column);
        if (type.empty()) return reportAndSkip(s, SyntaxError::ExpectedType, afterBlanks(modifier, 1), column);
    }
    ListBuilder<Korvo::AnnotationPtr> annotations(s.annotationStack);
    ListBuilder<Korvo::VarAssignPtr> members(s.assignmentStack);
    Korvo::ExprPtr value;
    if (check(s, TokenType::Colon, line)) {
        const SourceToken& colon = consume(s);
        if (startsNestedBlock(s, line, column)) {
            nestedBlock(s, column, annotations, members);
        } else if (peekLine(s) == line) {
            value = valueToLineEnd(s, line, column);
        } else {
            reportAndSkip(s, SyntaxError::ExpectedValue, afterBlanks(colon, 1), column);
        }
        if (!value && members.empty() && annotations.empty() && modifier.type == TokenType::Absent) return nullptr;
    } else if (peekLine(s) == line && peekType(s) != TokenType::EndOfFile) {
        return reportAndSkip(s, SyntaxError::InvalidSyntax, atNext(s), column);
    }
    return Korvo::VarAssignment::create(std::move(target), s.token(modifier), std::move(type), annotations.take(),
                                        members.take(), std::move(value));
}

}  // namespace ParserImpl
