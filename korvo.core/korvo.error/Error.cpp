/*
 * Holds the code and position shared by all diagnostic records and supplies the default dispatch.
 */
#include "korvo.error/Error.h"

#include "korvo.error/ErrorVisitor.h"

namespace Korvo {

Error::Error(unsigned long code, unsigned long line, unsigned long column, const std::string& sourceId)
    : code(code), line(line), column(column), sourceId(sourceId) {}

Error::~Error() = default;

std::shared_ptr<Error> Error::create(unsigned long code, unsigned long line, unsigned long column,
                                     const std::string& sourceId) {
    return std::make_shared<Error>(code, line, column, sourceId);
}

// Reached by records whose class does not override accept; they are worded from their code alone.
std::string Error::accept(ErrorVisitor& visitor) const {
    return visitor.visitError(*this);
}

}  // namespace Korvo
