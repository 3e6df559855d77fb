#pragma once
// The engine's growable array: a plain std::vector, so that callers may use
// every standard algorithm on it.

#include <vector>

namespace zan {

template <typename T>
using Vector = std::vector<T>;

} // namespace zan
