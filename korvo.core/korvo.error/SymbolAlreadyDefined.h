/*
 * Declares a string-parameter record with its code built in; accept is not overridden here, so
 * visitors receive it through the base class's visitStringParameterError.
 */
#pragma once
// A symbol declared twice (code 20006).

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class SymbolAlreadyDefined : public StringParameterError {
public:
    SymbolAlreadyDefined(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~SymbolAlreadyDefined() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);
};

}  // namespace Korvo
