#pragma once
// Element-wise sums and the product of row-major square matrices, shared by
// the 3x3 and 4x4 matrix operators so both add and multiply in the same order.

#include <array>
#include <cstddef>

namespace Korvo::Math::Internal {

template <std::size_t N>
using SquareElements = std::array<double, N * N>;

template <std::size_t N, typename Op>
SquareElements<N> elementwise(SquareElements<N> x, const SquareElements<N>& y, Op op) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = op(x[i], y[i]);
    }
    return x;
}

template <std::size_t N>
SquareElements<N> product(const SquareElements<N>& x, const SquareElements<N>& y) {
    SquareElements<N> out{};
    for (std::size_t r = 0; r < N; ++r) {
        for (std::size_t c = 0; c < N; ++c) {
            double sum = x[r * N] * y[c];
            for (std::size_t k = 1; k < N; ++k) {
                sum = sum + x[r * N + k] * y[k * N + c];
            }
            out[r * N + c] = sum;
        }
    }
    return out;
}

}  // namespace Korvo::Math::Internal
