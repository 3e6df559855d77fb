/*
 * Fixes the syntax error code for a missing import and passes the position and parameter to
 * StringParameterError. Its inherited accept leads to visitStringParameterError, so the class
 * needs no dispatch of its own.
 */
#include "korvo.error/ImportedFileNotFound.h"

namespace Korvo {

ImportedFileNotFound::ImportedFileNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SyntaxError::ImportedFileNotFound, line, column, sourceId, parameter) {}

ImportedFileNotFound::~ImportedFileNotFound() = default;

std::shared_ptr<Error> ImportedFileNotFound::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<ImportedFileNotFound>(line, column, sourceId, parameter);
}

}  // namespace Korvo
