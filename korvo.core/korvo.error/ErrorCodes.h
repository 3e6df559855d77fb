#pragma once
// The numbered diagnostic codes: 1xxxx syntax, 2xxxx semantic, 3xxxx
// evaluation and loading. Codes travel as unsigned long; the enumerators
// convert to it implicitly.

namespace Korvo {

namespace SyntaxError {
enum Code : unsigned long {
    ExpectedDeclarationName = 10001,
    ExpectedModelMembers = 10002,
    ExpectedIndentedBlock = 10003,
    UnexpectedCharacter = 10004,
    ExpectedIdentifier = 10005,
    UnexpectedIndentation = 10006,
    InvalidSyntax = 10007,
    UnexpectedEndOfLine = 10008,
    ExpectedReturnType = 10009,
    ExpectedModelReference = 10010,
    ExpectedValue = 10011,
    ExpectedIsKeyword = 10012,
    ExpectedType = 10013,
    UnexpectedEndOfFile = 10014,
    ExpectedColon = 10015,
    InvalidExpression = 10016,
    StringNotTerminated = 10017,
    ExpectedOperator = 10018,
    AnnotationNotConstant = 10019,
    MisplacedConstQualifier = 10020,
    EmptyIdentifierString = 10021,
    NoPluginForImport = 10022,
    ImportedFileNotFound = 10023,
};
}  // namespace SyntaxError

namespace SemanticError {
enum Code : unsigned long {
    TypeNotFound = 20001,
    VariableNotFound = 20002,
    MethodNotFound = 20003,
    MemberNotFound = 20004,
    TypeMismatch = 20005,
    SymbolAlreadyDefined = 20006,
    SymbolAlreadyAssigned = 20007,
    CycleFound = 20008,
    WrongNumberOfArguments = 20009,
    InvalidOperatorParameters = 20010,
    OperatorAlreadyDefined = 20011,
    ConstModelAssignment = 20012,
    MissingConst = 20013,
    NestedDeclaration = 20014,
    DivisionByZero = 30001,
    NotInstantiated = 30002,
    MissingAssignment = 30003,
    CircularDependency = 30004,
    IndexOutOfBounds = 30005,
    MissingImplementation = 30006,
    IntValueOutOfBounds = 30007,
    ModelDeclarationNotFound = 30008,
    FileNotFound = 30009,
};
}  // namespace SemanticError

}  // namespace Korvo
