/*
 * Extends Error with one parameter and a reason, and takes the code from the caller so that many
 * diagnostics can share the class. The formatter appends a non-empty reason after a colon.
 */
#include "korvo.error/StringParameterError.h"

#include "korvo.error/ErrorVisitor.h"

namespace Korvo {

StringParameterError::StringParameterError(unsigned long code, unsigned long line, unsigned long column,
                                           const std::string& sourceId, const std::string& parameter,
                                           const std::string& reason)
    : Error(code, line, column, sourceId), stringParameter(parameter), reason(reason) {}

StringParameterError::~StringParameterError() = default;

std::shared_ptr<Error> StringParameterError::create(unsigned long code, unsigned long line, unsigned long column,
                                                    const std::string& sourceId, const std::string& parameter,
                                                    const std::string& reason) {
    return std::make_shared<StringParameterError>(code, line, column, sourceId, parameter, reason);
}

// Derived records that do not override this are visited as StringParameterError, so a visitor
// tells them apart by their code.
std::string StringParameterError::accept(ErrorVisitor& visitor) const {
    return visitor.visitStringParameterError(*this);
}

}  // namespace Korvo
