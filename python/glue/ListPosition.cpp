/*
 * Turns a signed iterator position into an index checked against the size passed in, and moves it
 * with saturation.
 */
#include "ListPosition.h"

#include <cstdint>
#include <stdexcept>

namespace KorvoGlue {

bool ListPosition::element(std::size_t size, std::size_t& index) const {
    if (at < 0 || static_cast<std::size_t>(at) >= size) {
        return false;
    }
    // Reverse in a list of 5: position 0 gives 4, position 4 gives 0.
    index = reverse ? size - 1 - static_cast<std::size_t>(at) : static_cast<std::size_t>(at);
    return true;
}

std::size_t ListPosition::index(std::size_t size, bool element) const {
    const std::size_t limit = element ? size : size + 1;
    if (at < 0 || static_cast<std::size_t>(at) >= limit) {
        throw std::out_of_range("index out of range");
    }
    return static_cast<std::size_t>(at);
}

std::ptrdiff_t ListPosition::moved(std::ptrdiff_t from, std::size_t n, bool forward) {
    const std::ptrdiff_t bound = PTRDIFF_MAX / 4;
    const std::ptrdiff_t step = n > static_cast<std::size_t>(bound) ? bound : static_cast<std::ptrdiff_t>(n);
    // With from inside the bound, the sum stays within half of PTRDIFF_MAX, so it cannot overflow
    // before the clamp.
    const std::ptrdiff_t to = forward ? from + step : from - step;
    return to > bound ? bound : to < -bound ? -bound : to;
}

}  // namespace KorvoGlue
