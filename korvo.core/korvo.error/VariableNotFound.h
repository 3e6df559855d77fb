#pragma once
// A name that resolves to no variable (code 20002).

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class VariableNotFound : public StringParameterError {
public:
    VariableNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~VariableNotFound() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);
};

}  // namespace Korvo
