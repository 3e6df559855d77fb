#include "korvo.nodes/Expression.h"

#include "korvo.nodes/Type.h"

namespace Korvo {

Expression::~Expression() = default;

void Expression::unbind() {
    boundType.reset();
}

}  // namespace Korvo
