/*
 * Builds the record for a doubly declared symbol: the constructor fixes the error code, so callers
 * give just the position, the source and the symbol's name, and no reason is passed on.
 */
#include "korvo.error/SymbolAlreadyDefined.h"

namespace Korvo {

SymbolAlreadyDefined::SymbolAlreadyDefined(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter)
    : StringParameterError(SemanticError::SymbolAlreadyDefined, line, column, sourceId, parameter) {}

SymbolAlreadyDefined::~SymbolAlreadyDefined() = default;

std::shared_ptr<Error> SymbolAlreadyDefined::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                    const std::string& parameter) {
    return std::make_shared<SymbolAlreadyDefined>(line, column, sourceId, parameter);
}

}  // namespace Korvo
