#include "zimo/Message.h"

namespace zimo {

Message::~Message() = default;

} // namespace zimo
