/*
 * Fixes the semantic error code for a model that was not found; the requested name becomes the
 * parameter. That may be an empty string, in the case where no name was asked for.
 */
#include "korvo.error/ModelDeclarationNotFound.h"

namespace Korvo {

ModelDeclarationNotFound::ModelDeclarationNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SemanticError::ModelDeclarationNotFound, line, column, sourceId, parameter) {}

ModelDeclarationNotFound::~ModelDeclarationNotFound() = default;

std::shared_ptr<Error> ModelDeclarationNotFound::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<ModelDeclarationNotFound>(line, column, sourceId, parameter);
}

}  // namespace Korvo
