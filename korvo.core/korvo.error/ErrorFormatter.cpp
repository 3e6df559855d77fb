/*
 * Turns an error record into one line of text. format calls accept on the record, which calls back
 * the visit method for its class; that method takes its wording from DiagnosticTable, fills in the
 * record's details and hands the message to formatMessage for the position prefix. Since
 * formatMessage is virtual, a derived formatter can change the prefix for all three kinds of
 * record.
 */
#include "korvo.error/ErrorFormatter.h"

#include "korvo.error/CycleFoundError.h"
#include "korvo.error/DiagnosticTable.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/StringParameterError.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace Korvo {

namespace {

// The record class's text of a code, when the code has that record class.
const char* recordText(unsigned long code, Diagnostic::Record record) {
    const Diagnostic* diagnostic = DiagnosticTable::find(code);
    // A row meant for another record class yields null as well, because its text may expect
    // different fields.
    return diagnostic && diagnostic->record == record ? diagnostic->recordText : nullptr;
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
    const Diagnostic* diagnostic = DiagnosticTable::find(code);
    // A code that has a record class arrived as a bare Error, so its details are lost. The warning
    // goes to the log, and the plain text is still returned.
    if (diagnostic && diagnostic->record != Diagnostic::Record::Plain) {
        SPDLOG_WARN("{} is missing Class - please report this error to developers!", diagnostic->name);
    }
    const std::string message =
        diagnostic ? std::string(diagnostic->text) : fmt::format("Unknown Error with error code {}", code);
    return formatMessage(message, error);
}

std::string ErrorFormatter::visitCycleFoundError(const CycleFoundError& error) {
    const char* text = recordText(SemanticError::CycleFound, Diagnostic::Record::CycleFound);
    return formatMessage(
        fmt::format(fmt::runtime(text), error.getModelName(), error.getCyclicNodesAsString()), error);
}

std::string ErrorFormatter::visitStringParameterError(const StringParameterError& error) {
    const std::string param = error.getStringParameter();
    const char* text = recordText(error.getErrorCode(), Diagnostic::Record::StringParameter);
    // The second argument is a separator that vanishes with an empty parameter, so a text can
    // place it beside the name.
    const std::string message =
        text ? fmt::format(fmt::runtime(text), param, param.empty() ? "" : " ")
             : fmt::format("Unknown StringParameterError with error code {}", error.getErrorCode());
    const std::string reason = error.getReason();
    return formatMessage(reason.empty() ? message : message + ": " + reason, error);
}

}  // namespace Korvo
