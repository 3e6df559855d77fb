/*
 * Builds the record for an unresolved name: the constructor fixes the code and leaves the reason
 * empty, while create returns it as a shared pointer to the base Error.
 */
#include "korvo.error/VariableNotFound.h"

namespace Korvo {

VariableNotFound::VariableNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SemanticError::VariableNotFound, line, column, sourceId, parameter) {}

VariableNotFound::~VariableNotFound() = default;

std::shared_ptr<Error> VariableNotFound::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<VariableNotFound>(line, column, sourceId, parameter);
}

}  // namespace Korvo
