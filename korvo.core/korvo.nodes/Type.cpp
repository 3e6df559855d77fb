#include "korvo.nodes/Type.h"

namespace Korvo {

Type::~Type() = default;

}  // namespace Korvo
