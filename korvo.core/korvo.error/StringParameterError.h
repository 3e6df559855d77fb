#pragma once
// An error record carrying one text for its message (a name, a path, a cycle).

#include "korvo.error/Error.h"

namespace Korvo {

class StringParameterError : public Error {
public:
    StringParameterError(unsigned long code, unsigned long line, unsigned long column, const std::string& sourceId,
                         const std::string& parameter);
    ~StringParameterError() override;

    static std::shared_ptr<Error> create(unsigned long code, unsigned long line, unsigned long column,
                                         const std::string& sourceId, const std::string& parameter);

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getStringParameter() const { return stringParameter; }

private:
    std::string stringParameter;
};

}  // namespace Korvo
