#pragma once
// Models that depend on each other in a circle (code 30004); the parameter is the cycle.

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class CircularDependency : public StringParameterError {
public:
    CircularDependency(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~CircularDependency() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);

    std::string getCycleAsString() const { return getStringParameter(); }
};

}  // namespace Korvo
