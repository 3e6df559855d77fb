#pragma once
// Notes that search the model text (for the nearest names, a first
// definition) are made for the first errors of a pass only: a text with
// thousands of errors would cost as many searches. Later errors keep their
// notes without what a search would add.

#include <cstddef>

namespace Korvo {

class NoteBudget {
public:
    // True, and one search fewer left, while any is left.
    bool take() {
        if (left == 0) return false;
        --left;
        return true;
    }

private:
    std::size_t left = 64;
};

}  // namespace Korvo
