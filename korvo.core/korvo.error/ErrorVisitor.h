#pragma once
// Double dispatch over error records: the record's class picks the operation.

#include <string>

namespace Korvo {

class Error;
class CycleFoundError;
class StringParameterError;

class ErrorVisitor {
public:
    virtual std::string visitError(const Error& error) = 0;
    virtual std::string visitCycleFoundError(const CycleFoundError& error) = 0;
    virtual std::string visitStringParameterError(const StringParameterError& error) = 0;
    virtual ~ErrorVisitor();
};

}  // namespace Korvo
