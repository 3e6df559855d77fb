/*
 * Supplies the default key handler, which uses no key and so returns false.
 */
#include "zanSDK/GuiEventListener.h"

namespace zanSDK {

GuiEventListener::GuiEventListener(int mask) : EventListener(mask) {}

GuiEventListener::~GuiEventListener() = default;

bool GuiEventListener::keyboard(int, unsigned int, float, float, bool) {
    return false;
}

} // namespace zanSDK
