/*
 * Checks error records from their creation to the printed text: a factory makes a record, accept
 * picks the visitor's operation, and ErrorFormatter returns one line of the form
 * "source:line:column message". The table tests redirect the default spdlog logger into a string
 * while they format, so they pin down the warnings as well as the text. The remaining tests look
 * at dispatch and getters without the formatter, and at the collection that keeps reported records
 * in order.
 */
#include "korvo.error/CircularDependency.h"
#include "korvo.error/CycleFoundError.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/ImportedFileNotFound.h"
#include "korvo.error/MissingAssignmentError.h"
#include "korvo.error/ModelDeclarationNotFound.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.error/SymbolAlreadyDefined.h"
#include "korvo.error/VariableNotFound.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <sstream>

using namespace Korvo;

namespace {

// Routes the default logger into a string ("<level>: <message>" lines) while alive.
class LogCapture {
public:
    // The previous logger is saved before the default is replaced. The sink holds a reference to
    // stream, not a copy, so stream must exist before this body runs and must outlast the logger's
    // time as the default.
    LogCapture() : previous(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(stream));
        // Without a time or logger name the captured text is the same on each run, so tests can
        // compare it whole.
        logger->set_pattern("%l: %v");
        // Trace is the lowest level; with the usual info threshold, debug and trace messages would
        // be dropped and an empty capture would prove less.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // A destructor body runs before the members are destroyed, so the default logger has stopped
    // pointing at stream by the time stream goes away.
    ~LogCapture() { spdlog::set_default_logger(previous); }
    std::string text() const { return stream.str(); }

private:
    std::ostringstream stream;
    // Sharing ownership keeps the replaced logger alive until the destructor puts it back.
    std::shared_ptr<spdlog::logger> previous;
};

// A new formatter for each call means that no state passes from one case to the next. The pointer
// is dereferenced unchecked, so it must not be null.
std::string formatted(const std::shared_ptr<Error>& error) {
    ErrorFormatter formatter;
    return formatter.format(*error);
}

// Which visit operation a record reaches.
class DispatchProbe : public ErrorVisitor {
public:
    // Each operation returns a different word, and accept passes that word back, so the result
    // names the operation reached.
    std::string visitError(const Error&) override { return "plain"; }
    std::string visitCycleFoundError(const CycleFoundError&) override { return "cycle"; }
    std::string visitStringParameterError(const StringParameterError&) override { return "string"; }
};

}  // namespace

// Covers codes whose message needs no parameter. The rows with 0, 10099 and 7 cover the fallback:
// a code without a text still formats, with its number in the message, and logs nothing.
TEST(ErrorMessages, EveryPlainCodeHasItsText) {
    struct Case {
        unsigned long code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {SyntaxError::ExpectedDeclarationName, "Expected declaration name"},
        {SyntaxError::ExpectedModelMembers, "Expected model members"},
        {SyntaxError::ExpectedIndentedBlock, "Expected indented block"},
        {SyntaxError::ExpectedIdentifier, "Expected identifier"},
        {SyntaxError::UnexpectedIndentation, "Unexpected indentation"},
        {SyntaxError::InvalidSyntax, "Invalid syntax"},
        {SyntaxError::UnexpectedEndOfLine, "Unexpected end of line"},
        {SyntaxError::ExpectedReturnType, "Expected a return type"},
        {SyntaxError::ExpectedModelReference, "Expected a model reference"},
        {SyntaxError::ExpectedValue, "Expected a value initializing the variable"},
        {SyntaxError::ExpectedIsKeyword, "Expected an is keyword"},
        {SyntaxError::ExpectedType, "Expected a type"},
        {SyntaxError::UnexpectedEndOfFile, "Unexpected end of file"},
        {SyntaxError::ExpectedColon, "Expected colon"},
        {SyntaxError::InvalidExpression, "Invalid expression"},
        {SyntaxError::StringNotTerminated, "String not terminated"},
        {SyntaxError::ExpectedOperator, "Expected operator"},
        {SyntaxError::AnnotationNotConstant, "Annotation values must be simple constant values"},
        {SyntaxError::MisplacedConstQualifier, "Const qualifier can only be used before a model declaration"},
        {SyntaxError::EmptyIdentifierString, "Identifier strings must be non-empty"},
        {SyntaxError::NoPluginForImport, "No registered plugin found for imported file"},
        {SemanticError::TypeNotFound, "Type not found"},
        {SemanticError::MethodNotFound, "Method not found"},
        {SemanticError::MemberNotFound, "Member not found in Type"},
        {SemanticError::TypeMismatch, "Type mismatch"},
        {SemanticError::SymbolAlreadyAssigned, "Symbol already assigned"},
        {SemanticError::WrongNumberOfArguments, "Wrong number of arguments in call"},
        {SemanticError::InvalidOperatorParameters, "Invalid number of parameters to operator"},
        {SemanticError::OperatorAlreadyDefined, "Operator already defined"},
        {SemanticError::ConstModelAssignment, "Cannot change value of variable in const model"},
        {SemanticError::MissingConst, "Missing const, child model extending const model must be const"},
        {SemanticError::NestedDeclaration, "Nested declarations not allowed"},
        {SemanticError::DivisionByZero, "Division by zero"},
        {SemanticError::NotInstantiated, "Not instantiated"},
        {SemanticError::IndexOutOfBounds, "Index out of bounds"},
        {SemanticError::MissingImplementation, "Missing implementation (or registration)"},
        {SemanticError::IntValueOutOfBounds, "Int value out of bounds"},
        {SemanticError::FileNotFound, "File not found"},
        {SyntaxError::NestingLimitReached,
         "Nesting limit reached: blocks and expressions nest at most 256 levels deep"},
        {SemanticError::MemberNestingLimitReached, "Nesting limit reached: members nest at most 2048 levels deep"},
        {0, "Unknown Error with error code 0"},
        {10099, "Unknown Error with error code 10099"},
        {7, "Unknown Error with error code 7"},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before the formatting, so that it holds this case's output
        // alone.
        LogCapture log;
        EXPECT_EQ(formatted(Error::create(c.code, 3, 7, "m.korvo")), std::string("m.korvo:3:7 ") + c.text);
        // The streamed code tells which row failed, as the expectation does not stop the loop.
        EXPECT_EQ(log.text(), "") << c.code;
    }
}

// These codes are meant to come as records that carry a parameter. Made through Error::create they
// have none, so the formatter falls back to a shorter text, "Variable not found" in place of
// "Variable "x" not found", and logs a warning that names the code.
TEST(ErrorMessages, ClassedCodesAsPlainRecordsWarnAndUseTheShortText) {
    struct Case {
        unsigned long code;
        const char* text;
        const char* name;
    };
    const std::vector<Case> cases = {
        {SyntaxError::UnexpectedCharacter, "Unexpected character", "SyntaxError::UnexpectedCharacter"},
        {SyntaxError::ImportedFileNotFound, "Imported file not found", "SyntaxError::ImportedFileNotFound"},
        {SyntaxError::ImportedFileUnreadable, "Imported file could not be read",
         "SyntaxError::ImportedFileUnreadable"},
        {SemanticError::VariableNotFound, "Variable not found", "SemanticError::VariableNotFound"},
        {SemanticError::SymbolAlreadyDefined, "Symbol already defined", "SemanticError::SymbolAlreadyDefined"},
        {SemanticError::CycleFound, "Found cyclic dependencies", "SemanticError::CycleFound"},
        {SemanticError::MissingAssignment, "Missing assignment, owning model is not complete",
         "SemanticError::MissingAssignment"},
        {SemanticError::CircularDependency, "Circular dependency between models found",
         "SemanticError::CircularDependency"},
        {SemanticError::ModelDeclarationNotFound, "No model could be found",
         "SemanticError::ModelDeclarationNotFound"},
        {SemanticError::RealValueOutOfBounds, "Real value out of bounds", "SemanticError::RealValueOutOfBounds"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(formatted(Error::create(c.code, 1, 2, "s")), std::string("s:1:2 ") + c.text);
        // The whole capture is compared, line end included, so a second warning or a different
        // level would fail too. The leading "warning" comes from the level field of the capture's
        // pattern.
        EXPECT_EQ(log.text(),
                  std::string("warning: ") + c.name + " is missing Class - please report this error to developers!\n");
    }
}

// The codes are written here as numbers, so renumbering a constant fails this test even where the
// text stays the same.
TEST(ErrorMessages, ClassedRecordsCarryTheirParameter) {
    struct Case {
        std::shared_ptr<Error> error;
        unsigned long code;
        std::string text;
    };
    // The text follows the code, not the class: 20002 in a bare StringParameterError reads like a
    // VariableNotFound. A reason is added after a colon, and without one the colon is left out
    // too. An empty model name closes the gap, giving "No model could be found" with a single
    // space. The unexpected character brings its own quotes in the parameter, while file, variable
    // and symbol names get theirs from the formatter. Codes unknown for this class, 20001 and 3,
    // show the number and drop the parameter.
    const std::vector<Case> cases = {
        {ImportedFileNotFound::create(1, 1, "s", "arm.urdf"), 10023, "s:1:1 Imported file \"arm.urdf\" not found"},
        {StringParameterError::create(SyntaxError::ImportedFileUnreadable, 1, 1, "s", "cell.zan"), 10025,
         "s:1:1 Imported file \"cell.zan\" could not be read"},
        {StringParameterError::create(SyntaxError::ImportedFileUnreadable, 1, 1, "s", "cell.zan",
                                      "/materials/1: a material named \"steel\" is defined twice"),
         10025, "s:1:1 Imported file \"cell.zan\" could not be read: /materials/1: a material named \"steel\" is defined twice"},
        {StringParameterError::create(SyntaxError::ImportedFileFault, 1, 1, "s", "arm.urdf", "link a: it moves"),
         10026, "s:1:1 Imported file \"arm.urdf\": link a: it moves"},
        {StringParameterError::create(SyntaxError::UnexpectedCharacter, 1, 3, "s", "\"\xc3\xa9\" (U+00E9)"), 10004,
         "s:1:3 Unexpected character \"\xc3\xa9\" (U+00E9)"},
        {VariableNotFound::create(1, 1, "s", "x"), 20002, "s:1:1 Variable \"x\" not found"},
        {SymbolAlreadyDefined::create(1, 1, "s", "a.b"), 20006, "s:1:1 Symbol \"a.b\" already defined"},
        {MissingAssignmentError::create(1, 1, "s", "arm.mass"), 30003,
         "s:1:1 Missing assignment arm.mass, owning model is not complete"},
        {CircularDependency::create(1, 1, "s", "A -> B -> A"), 30004,
         "s:1:1 Circular dependency between models found, cycle involves: A -> B -> A"},
        {ModelDeclarationNotFound::create(1, 1, "s", "Robot"), 30008, "s:1:1 No model Robot could be found"},
        {ModelDeclarationNotFound::create(1, 1, "s", ""), 30008, "s:1:1 No model could be found"},
        {CycleFoundError::create(4, 2, "s", "Arm", "a, b"), 20008,
         "s:4:2 Found cyclic dependencies in model Arm, nodes a, b"},
        {StringParameterError::create(20001, 1, 1, "s", "p"), 20001,
         "s:1:1 Unknown StringParameterError with error code 20001"},
        {StringParameterError::create(20002, 1, 1, "s", "y"), 20002, "s:1:1 Variable \"y\" not found"},
        {StringParameterError::create(30010, 2, 9, "s", "1e309"), 30010,
         "s:2:9 Real value 1e309 out of bounds: a real is at most 1.7976931348623157e308"},
        {StringParameterError::create(3, 1, 1, "s", "engine"), 3,
         "s:1:1 Unknown StringParameterError with error code 3"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.error->getErrorCode(), c.code);
        EXPECT_EQ(formatted(c.error), c.text);
        EXPECT_EQ(log.text(), "") << "no warning for a record of its own class";
    }
}

// Going through format must give the same line, prefix included, as calling the visit operation
// for the record's class directly.
TEST(ErrorMessages, FormatAndDirectVisitAgree) {
    ErrorFormatter formatter;
    auto plain = Error::create(SyntaxError::ExpectedColon, 3, 7, "src");
    auto cycle = CycleFoundError::create(1, 1, "src", "M", "x");
    auto variable = VariableNotFound::create(1, 1, "src", "v");
    EXPECT_EQ(formatter.format(*plain), formatter.visitError(*plain));
    // The factories return pointers to Error, so the direct call needs a cast. static_cast checks
    // nothing at run time; it holds because the record was made by CycleFoundError::create.
    EXPECT_EQ(formatter.format(*cycle), formatter.visitCycleFoundError(static_cast<CycleFoundError&>(*cycle)));
    EXPECT_EQ(formatter.format(*variable),
              formatter.visitStringParameterError(static_cast<StringParameterError&>(*variable)));
}

// Plain, string and cycle messages must all pass through formatMessage, so that one override
// changes them all.
TEST(ErrorMessages, DerivedFormattersChangeThePrefixOfEveryMessage) {
    class Bare : public ErrorFormatter {
    public:
        // Returning the message as it came drops the position: "s:1:1 Expected colon" becomes
        // "Expected colon".
        std::string formatMessage(const std::string& message, const Error&) override { return message; }
    };
    Bare formatter;
    EXPECT_EQ(formatter.format(*Error::create(SyntaxError::ExpectedColon, 1, 1, "s")), "Expected colon");
    EXPECT_EQ(formatter.format(*VariableNotFound::create(1, 1, "s", "v")), "Variable \"v\" not found");
    EXPECT_EQ(formatter.format(*CycleFoundError::create(1, 1, "s", "M", "x")),
              "Found cyclic dependencies in model M, nodes x");
}

// The class decides the operation, not the code. A string record class without an operation of its
// own must arrive as "string", and a cycle record must not fall back to "plain".
TEST(ErrorRecords, DispatchByClass) {
    DispatchProbe probe;
    EXPECT_EQ(Error::create(1, 1, 1, "")->accept(probe), "plain");
    EXPECT_EQ(CycleFoundError::create(1, 1, "", "", "")->accept(probe), "cycle");
    const std::vector<std::shared_ptr<Error>> stringRecords = {
        StringParameterError::create(5, 1, 1, "", ""),   MissingAssignmentError::create(1, 1, "", ""),
        CircularDependency::create(1, 1, "", ""),        ModelDeclarationNotFound::create(1, 1, "", ""),
        VariableNotFound::create(1, 1, "", ""),          SymbolAlreadyDefined::create(1, 1, "", ""),
        ImportedFileNotFound::create(1, 1, "", ""),
    };
    for (const auto& record : stringRecords) {
        // The code is streamed to tell the records apart when one fails, since they share the
        // expected word.
        EXPECT_EQ(record->accept(probe), "string") << record->getErrorCode();
    }
}

// Reads back what the factories were given, through the base getters and through the names the
// derived classes add.
TEST(ErrorRecords, ReadersReturnCopies) {
    auto record = MissingAssignmentError::create(2, 9, "file.korvo", "a.b");
    EXPECT_EQ(record->getLine(), 2u);
    EXPECT_EQ(record->getColumn(), 9u);
    std::string id = record->getSourceId();
    // Changes the local string; the record must still give "file.korvo" when read again.
    id += "changed";
    EXPECT_EQ(record->getSourceId(), "file.korvo");
    auto& missing = static_cast<MissingAssignmentError&>(*record);
    // Two getters for one text: the derived class's name for it and the one inherited from
    // StringParameterError must agree.
    EXPECT_EQ(missing.getVarDeclarationPath(), "a.b");
    EXPECT_EQ(missing.getStringParameter(), "a.b");
    // The temporary pointer lives to the end of the full expression, long enough for this one
    // read.
    EXPECT_EQ(static_cast<CircularDependency&>(*CircularDependency::create(1, 1, "", "c")).getCycleAsString(), "c");
    EXPECT_EQ(static_cast<ModelDeclarationNotFound&>(*ModelDeclarationNotFound::create(1, 1, "", "R")).getModelName(),
              "R");
    // Held in a named pointer because the reference below is used in several statements; bound to
    // a temporary, it would dangle after the first.
    const auto cycleRecord = CycleFoundError::create(1, 1, "", "Arm", "x, y");
    auto& cycle = static_cast<CycleFoundError&>(*cycleRecord);
    EXPECT_EQ(cycle.getModelName(), "Arm");
    EXPECT_EQ(cycle.getCyclicNodesAsString(), "x, y");
}

// A null pointer is skipped without being counted, and a record reported twice is kept twice: four
// reports leave three entries.
TEST(ErrorReporterCollection, KeepsReportOrderAndIgnoresEmptyPointers) {
    ErrorReporter reporter;
    EXPECT_EQ(reporter.getErrorCount(), 0u);
    // An empty reporter must still be fit for a range loop, which then runs zero times.
    EXPECT_EQ(reporter.begin(), reporter.end());

    auto first = Error::create(SyntaxError::InvalidSyntax, 1, 1, "a");
    auto second = VariableNotFound::create(2, 1, "a", "x");
    reporter.reportError(first);
    reporter.reportError(nullptr);
    reporter.reportError(second);
    reporter.reportError(first);
    EXPECT_EQ(reporter.getErrorCount(), 3u);
    // Shared pointers compare by address, so this checks that the very same records come back, not
    // equal copies.
    EXPECT_EQ(reporter.getErrors(), (Errors{first, second, first}));
    std::vector<unsigned long> codes;
    for (const auto& error : reporter) {
        codes.push_back(error->getErrorCode());
    }
    // InvalidSyntax is 10007 and VariableNotFound 20002, so iteration follows the report order,
    // with the repeated first record at the end.
    EXPECT_EQ(codes, (std::vector<unsigned long>{10007, 20002, 10007}));
}
