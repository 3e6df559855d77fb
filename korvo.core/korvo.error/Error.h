#pragma once
// A numbered diagnostic record {code, line, column, source id}. Records are
// immutable; their wording comes from an ErrorVisitor (see ErrorFormatter).

#include "korvo.error/ErrorCodes.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvo {

class ErrorVisitor;

class Error {
public:
    Error(unsigned long code, unsigned long line, unsigned long column, const std::string& sourceId);
    virtual ~Error();

    static std::shared_ptr<Error> create(unsigned long code, unsigned long line, unsigned long column,
                                         const std::string& sourceId);

    virtual std::string accept(ErrorVisitor& visitor) const;

    unsigned long getErrorCode() const { return code; }
    unsigned long getLine() const { return line; }
    unsigned long getColumn() const { return column; }
    std::string getSourceId() const { return sourceId; }

private:
    unsigned long code;
    unsigned long line;
    unsigned long column;
    std::string sourceId;
};

// The errors of a run, in report order.
using Errors = std::vector<std::shared_ptr<Error>>;

}  // namespace Korvo
