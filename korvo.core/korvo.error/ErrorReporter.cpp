#include "korvo.error/ErrorReporter.h"

namespace Korvo {

void ErrorReporter::reportError(std::shared_ptr<Error> error) {
    // A null record would crash every reader that formats the list later.
    if (!error) {
        return;
    }
    errors.push_back(std::move(error));
}

}  // namespace Korvo
