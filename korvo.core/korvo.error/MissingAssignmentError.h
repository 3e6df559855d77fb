#pragma once
// A declared variable that is never assigned (code 30003); the parameter is its path.

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class MissingAssignmentError : public StringParameterError {
public:
    MissingAssignmentError(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~MissingAssignmentError() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);

    std::string getVarDeclarationPath() const { return getStringParameter(); }
};

}  // namespace Korvo
