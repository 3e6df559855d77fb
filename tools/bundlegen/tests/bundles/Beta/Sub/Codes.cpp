// A constructor hook of the generator's test bundle.

#include "bundles/Beta/Beta.h"

namespace Korvo::Beta::Sub {

void Codes::constructFields() {
    first_ = 1;
    second_ = 2;
}

}  // namespace Korvo::Beta::Sub
