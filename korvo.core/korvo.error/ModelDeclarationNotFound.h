#pragma once
// The model asked for by name does not exist (code 30008).

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class ModelDeclarationNotFound : public StringParameterError {
public:
    ModelDeclarationNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~ModelDeclarationNotFound() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);

    std::string getModelName() const { return getStringParameter(); }
};

}  // namespace Korvo
