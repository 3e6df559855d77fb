#pragma once

#include <cstddef>

namespace KorvoGlue {

// A position of a list iterator, forward or reverse. It may lie before the
// first element or past the end (after moving there, or after the list
// shrank): moving never fails, and every use checks it against the list's
// size at that moment, so that nothing outside the list is read.
class ListPosition {
public:
    ListPosition(std::size_t at, bool reverse) : at(static_cast<std::ptrdiff_t>(at)), reverse(reverse) {}

    void forward(std::size_t n) { at = moved(at, n, true); }
    void backward(std::size_t n) { at = moved(at, n, false); }

    // The index of the element at this position in a list of `size`
    // elements (from the back for a reverse position); false outside it.
    bool element(std::size_t size, std::size_t& index) const;

    // This position as an index into a list of `size` elements where an
    // element is needed (`element`), or an element or the end: std::out_of_range
    // "index out of range" otherwise.
    std::size_t index(std::size_t size, bool element) const;

    std::ptrdiff_t offset() const { return at; }
    bool isReverse() const { return reverse; }

private:
    // Far beyond the list a move stops, so that positions stay representable.
    static std::ptrdiff_t moved(std::ptrdiff_t from, std::size_t n, bool forward);

    std::ptrdiff_t at;
    bool reverse;
};

}  // namespace KorvoGlue
