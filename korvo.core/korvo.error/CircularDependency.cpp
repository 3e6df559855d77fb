/*
 * Fixes the error code of a circular model dependency and leaves the rest to StringParameterError,
 * whose accept it inherits, so a formatter words it through visitStringParameterError. No reason
 * is passed on.
 */
#include "korvo.error/CircularDependency.h"

namespace Korvo {

CircularDependency::CircularDependency(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SemanticError::CircularDependency, line, column, sourceId, parameter) {}

CircularDependency::~CircularDependency() = default;

std::shared_ptr<Error> CircularDependency::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<CircularDependency>(line, column, sourceId, parameter);
}

}  // namespace Korvo
