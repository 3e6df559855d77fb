#pragma once
// Words diagnostic records as "<source id>:<line>:<column> <message>".
// Derived formatters may word further codes and change the prefix.

#include "korvo.error/ErrorVisitor.h"

namespace Korvo {

class ErrorFormatter : public ErrorVisitor {
public:
    std::string visitError(const Error& error) override;
    std::string visitCycleFoundError(const CycleFoundError& error) override;
    std::string visitStringParameterError(const StringParameterError& error) override;
    ~ErrorFormatter() override;

    virtual std::string format(Error& error);
    virtual std::string formatMessage(const std::string& message, const Error& error);
};

}  // namespace Korvo
