#include "korvo.error/ErrorFormatter.h"

#include "korvo.error/CycleFoundError.h"
#include "korvo.error/StringParameterError.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace Korvo {

namespace {

// The text of a plain record by code; nullptr for a code without one.
const char* plainMessage(unsigned long code) {
    switch (code) {
        case SyntaxError::ExpectedDeclarationName: return "Expected declaration name";
        case SyntaxError::ExpectedModelMembers: return "Expected model members";
        case SyntaxError::ExpectedIndentedBlock: return "Expected indented block";
        case SyntaxError::UnexpectedCharacter: return "Unexpected character";
        case SyntaxError::ExpectedIdentifier: return "Expected identifier";
        case SyntaxError::UnexpectedIndentation: return "Unexpected indentation";
        case SyntaxError::InvalidSyntax: return "Invalid syntax";
        case SyntaxError::UnexpectedEndOfLine: return "Unexpected end of line";
        case SyntaxError::ExpectedReturnType: return "Expected a return type";
        case SyntaxError::ExpectedModelReference: return "Expected a model reference";
        case SyntaxError::ExpectedValue: return "Expected a value initializing the variable";
        case SyntaxError::ExpectedIsKeyword: return "Expected an is keyword";
        case SyntaxError::ExpectedType: return "Expected a type";
        case SyntaxError::UnexpectedEndOfFile: return "Unexpected end of file";
        case SyntaxError::ExpectedColon: return "Expected colon";
        case SyntaxError::InvalidExpression: return "Invalid expression";
        case SyntaxError::StringNotTerminated: return "String not terminated";
        case SyntaxError::ExpectedOperator: return "Expected operator";
        case SyntaxError::AnnotationNotConstant: return "Annotation values must be simple constant values";
        case SyntaxError::MisplacedConstQualifier: return "Const qualifier can only be used before a model declaration";
        case SyntaxError::EmptyIdentifierString: return "Identifier strings must be non-empty";
        case SyntaxError::NoPluginForImport: return "No registered plugin found for imported file";
        case SyntaxError::ImportedFileNotFound: return "Imported file not found";
        case SemanticError::TypeNotFound: return "Type not found";
        case SemanticError::VariableNotFound: return "Variable not found";
        case SemanticError::MethodNotFound: return "Method not found";
        case SemanticError::MemberNotFound: return "Member not found in Type";
        case SemanticError::TypeMismatch: return "Type mismatch";
        case SemanticError::SymbolAlreadyDefined: return "Symbol already defined";
        case SemanticError::SymbolAlreadyAssigned: return "Symbol already assigned";
        case SemanticError::CycleFound: return "Found cyclic dependencies";
        case SemanticError::WrongNumberOfArguments: return "Wrong number of arguments in call";
        case SemanticError::InvalidOperatorParameters: return "Invalid number of parameters to operator";
        case SemanticError::OperatorAlreadyDefined: return "Operator already defined";
        case SemanticError::ConstModelAssignment: return "Cannot change value of variable in const model";
        case SemanticError::MissingConst: return "Missing const, child model extending const model must be const";
        case SemanticError::NestedDeclaration: return "Nested declarations not allowed";
        case SemanticError::DivisionByZero: return "Division by zero";
        case SemanticError::NotInstantiated: return "Not instantiated";
        case SemanticError::MissingAssignment: return "Missing assignment, owning model is not complete";
        case SemanticError::CircularDependency: return "Circular dependency between models found";
        case SemanticError::IndexOutOfBounds: return "Index out of bounds";
        case SemanticError::MissingImplementation: return "Missing implementation (or registration)";
        case SemanticError::IntValueOutOfBounds: return "Int value out of bounds";
        case SemanticError::ModelDeclarationNotFound: return "No model could be found";
        case SemanticError::FileNotFound: return "File not found";
        default: return nullptr;
    }
}

// The enumerator name of a code that should have arrived as its own record class.
const char* classedCodeName(unsigned long code) {
    switch (code) {
        case SyntaxError::ImportedFileNotFound: return "SyntaxError::ImportedFileNotFound";
        case SemanticError::VariableNotFound: return "SemanticError::VariableNotFound";
        case SemanticError::SymbolAlreadyDefined: return "SemanticError::SymbolAlreadyDefined";
        case SemanticError::CycleFound: return "SemanticError::CycleFound";
        case SemanticError::MissingAssignment: return "SemanticError::MissingAssignment";
        case SemanticError::CircularDependency: return "SemanticError::CircularDependency";
        case SemanticError::ModelDeclarationNotFound: return "SemanticError::ModelDeclarationNotFound";
        default: return nullptr;
    }
}

}  // namespace

ErrorFormatter::~ErrorFormatter() = default;

std::string ErrorFormatter::format(Error& error) {
    return error.accept(*this);
}

std::string ErrorFormatter::formatMessage(const std::string& message, const Error& error) {
    return fmt::format("{}:{}:{} {}", error.getSourceId(), error.getLine(), error.getColumn(), message);
}

std::string ErrorFormatter::visitError(const Error& error) {
    const unsigned long code = error.getErrorCode();
    if (const char* name = classedCodeName(code)) {
        SPDLOG_WARN("{} is missing Class - please report this error to developers!", name);
    }
    const char* text = plainMessage(code);
    const std::string message = text ? std::string(text) : fmt::format("Unknown Error with error code {}", code);
    return formatMessage(message, error);
}

std::string ErrorFormatter::visitCycleFoundError(const CycleFoundError& error) {
    return formatMessage(
        fmt::format("Found cyclic dependencies in model {}, nodes {}", error.getModelName(),
                    error.getCyclicNodesAsString()),
        error);
}

std::string ErrorFormatter::visitStringParameterError(const StringParameterError& error) {
    const std::string param = error.getStringParameter();
    std::string message;
    switch (error.getErrorCode()) {
        case SyntaxError::ImportedFileNotFound: message = fmt::format("Imported file \"{}\" not found", param); break;
        case SemanticError::VariableNotFound: message = fmt::format("Variable \"{}\" not found", param); break;
        case SemanticError::SymbolAlreadyDefined: message = fmt::format("Symbol \"{}\" already defined", param); break;
        case SemanticError::MissingAssignment:
            message = fmt::format("Missing assignment {}, owning model is not complete", param);
            break;
        case SemanticError::CircularDependency:
            message = fmt::format("Circular dependency between models found, cycle involves: {}", param);
            break;
        case SemanticError::ModelDeclarationNotFound:
            message = fmt::format("No model {}{}could be found", param, param.empty() ? "" : " ");
            break;
        default:
            message = fmt::format("Unknown StringParameterError with error code {}", error.getErrorCode());
            break;
    }
    return formatMessage(message, error);
}

}  // namespace Korvo
