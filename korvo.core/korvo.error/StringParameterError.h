#pragma once
// An error record carrying one text for its message (a name, a path, a cycle),
// and, where the code has one to give, the reason behind it, which follows
// the message after a colon ("Imported file "cell.zan" could not be read: ...").

#include "korvo.error/Error.h"

namespace Korvo {

class StringParameterError : public Error {
public:
    StringParameterError(unsigned long code, unsigned long line, unsigned long column, const std::string& sourceId,
                         const std::string& parameter, const std::string& reason = std::string());
    ~StringParameterError() override;

    static std::shared_ptr<Error> create(unsigned long code, unsigned long line, unsigned long column,
                                         const std::string& sourceId, const std::string& parameter,
                                         const std::string& reason = std::string());

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getStringParameter() const { return stringParameter; }
    // Empty when the record gives none.
    std::string getReason() const { return reason; }

private:
    std::string stringParameter;
    std::string reason;
};

}  // namespace Korvo
