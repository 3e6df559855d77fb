/*
 * Fixes the semantic error code for an unassigned variable and stores its path as the parameter of
 * StringParameterError. create returns the record as a shared Error, ready for an ErrorReporter.
 */
#include "korvo.error/MissingAssignmentError.h"

namespace Korvo {

MissingAssignmentError::MissingAssignmentError(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SemanticError::MissingAssignment, line, column, sourceId, parameter) {}

MissingAssignmentError::~MissingAssignmentError() = default;

std::shared_ptr<Error> MissingAssignmentError::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<MissingAssignmentError>(line, column, sourceId, parameter);
}

}  // namespace Korvo
