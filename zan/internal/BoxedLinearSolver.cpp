#include "internal/BoxedLinearSolver.h"

#include <algorithm>
#include <cmath>

namespace zan::Internal {
namespace {

enum State { FREE, AT_LOWER, AT_UPPER };

// Pivots smaller than this, relative to the largest diagonal entry, stand
// for an equation that repeats others.
constexpr Real VANISHING_PIVOT = 1e-13;
// Relative amounts below which a bound counts as met and a held equation as
// content, so that rounding never clamps and releases the same unknown in
// turn.
constexpr Real SETTLED = 1e-12;

// Solves the free unknowns with the held ones at their bounds.
std::vector<Real> solveFree(const std::vector<Real>& a, const std::vector<Real>& r, const std::vector<State>& state,
                            const std::vector<Real>& lo, const std::vector<Real>& hi) {
    std::size_t n = r.size();
    std::vector<Real> x(n, 0);
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < n; ++i) {
        if (state[i] == AT_LOWER) x[i] = lo[i];
        if (state[i] == AT_UPPER) x[i] = hi[i];
        if (state[i] == FREE) free.push_back(i);
    }
    std::size_t m = free.size();
    std::vector<Real> sub(m * m), rhs(m);
    for (std::size_t p = 0; p < m; ++p) {
        std::size_t i = free[p];
        rhs[p] = r[i];
        for (std::size_t j = 0; j < n; ++j)
            if (state[j] != FREE) rhs[p] -= a[i * n + j] * x[j];
        for (std::size_t q = 0; q < m; ++q) sub[p * m + q] = a[i * n + free[q]];
    }
    std::vector<Real> solved = BoxedLinearSolver::solveDense(std::move(sub), std::move(rhs));
    for (std::size_t p = 0; p < m; ++p) x[free[p]] = solved[p];
    return x;
}

// How far an equation held at a bound wants to leave it; 0 when it keeps to
// it.
Real releasePull(const std::vector<Real>& a, const std::vector<Real>& r, const std::vector<Real>& x, std::size_t i,
                 State state) {
    std::size_t n = r.size();
    Real w = -r[i];
    for (std::size_t j = 0; j < n; ++j) w += a[i * n + j] * x[j];
    // At the upper bound the equation must still want more (w <= 0); at the
    // lower bound less (w >= 0).
    Real pull = state == AT_UPPER ? w : -w;
    Real tolerance = SETTLED * (1 + std::fabs(r[i]) + std::fabs(a[i * n + i] * x[i]));
    return pull > tolerance ? pull : 0;
}

BoxedLinearSolver::Result finished(std::vector<Real> x, const std::vector<State>& state) {
    BoxedLinearSolver::Result result{std::move(x), std::vector<bool>(state.size())};
    for (std::size_t i = 0; i < state.size(); ++i) result.held[i] = state[i] != FREE;
    return result;
}

} // namespace

std::vector<Real> BoxedLinearSolver::solveDense(std::vector<Real> a, std::vector<Real> r) {
    std::size_t n = r.size();
    Real scale = 0;
    for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(a[i * n + i]));
    Real tiny = scale * VANISHING_PIVOT;
    std::vector<std::size_t> order(n);
    std::vector<bool> vanished(n, false);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k])) pivot = i;
        if (!(std::fabs(a[pivot * n + k]) > tiny)) {
            vanished[k] = true;
            continue;
        }
        if (pivot != k) {
            for (std::size_t j = 0; j < n; ++j) std::swap(a[k * n + j], a[pivot * n + j]);
            std::swap(r[k], r[pivot]);
        }
        for (std::size_t i = k + 1; i < n; ++i) {
            Real f = a[i * n + k] / a[k * n + k];
            if (f == 0) continue;
            for (std::size_t j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
            r[i] -= f * r[k];
        }
    }
    std::vector<Real> x(n, 0);
    for (std::size_t k = n; k-- > 0;) {
        if (vanished[k]) continue;
        Real s = r[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= a[k * n + j] * x[j];
        x[k] = s / a[k * n + k];
    }
    return x;
}

std::vector<Real> BoxedLinearSolver::respond(const std::vector<Real>& a, const std::vector<Real>& dr,
                                             const std::vector<bool>& held) {
    std::vector<State> state(dr.size(), FREE);
    for (std::size_t i = 0; i < dr.size(); ++i)
        if (held[i]) state[i] = AT_LOWER;
    std::vector<Real> zero(dr.size(), 0);
    return solveFree(a, dr, state, zero, zero);
}

BoxedLinearSolver::Result BoxedLinearSolver::solve(const std::vector<Real>& a, const std::vector<Real>& r,
                                                   const std::vector<Real>& lo, const std::vector<Real>& hi) {
    std::size_t n = r.size();
    std::vector<State> state(n, FREE);
    std::vector<Real> x;
    for (std::size_t round = 0; round < 4 * n + 8; ++round) {
        x = solveFree(a, r, state, lo, hi);
        // First clamp the free unknown furthest outside its bounds, ...
        std::size_t worst = n;
        Real worstBy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (state[i] != FREE) continue;
            Real by = std::max(lo[i] - x[i], x[i] - hi[i]);
            if (by > SETTLED * (1 + std::fabs(x[i])) && by > worstBy) {
                worst = i;
                worstBy = by;
            }
        }
        if (worst < n) {
            state[worst] = x[worst] < lo[worst] ? AT_LOWER : AT_UPPER;
            continue;
        }
        // ... then release the held one that pulls away hardest.
        for (std::size_t i = 0; i < n; ++i) {
            if (state[i] == FREE) continue;
            Real by = releasePull(a, r, x, i, state[i]);
            if (by > worstBy) {
                worst = i;
                worstBy = by;
            }
        }
        if (worst == n) return finished(std::move(x), state);
        state[worst] = FREE;
    }
    for (std::size_t i = 0; i < n; ++i) x[i] = std::min(std::max(x[i], lo[i]), hi[i]);
    return finished(std::move(x), state);
}

} // namespace zan::Internal
