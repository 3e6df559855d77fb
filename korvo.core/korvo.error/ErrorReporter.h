#pragma once
// Collects the diagnostics of one run in report order.

#include "korvo.error/Error.h"

#include <cstddef>

namespace Korvo {

class ErrorReporter {
public:
    // Appends the record; an empty pointer records nothing.
    void reportError(std::shared_ptr<Error> error);

    const Errors& getErrors() const { return errors; }
    size_t getErrorCount() const { return errors.size(); }

    Errors::const_iterator begin() const { return errors.begin(); }
    Errors::const_iterator end() const { return errors.end(); }

private:
    Errors errors;
};

}  // namespace Korvo
