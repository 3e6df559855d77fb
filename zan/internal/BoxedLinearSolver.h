#pragma once
// Solves A x = r for a small dense symmetric matrix A where each unknown may
// be bounded, lo <= x <= hi: an unknown held at a bound leaves its equation
// unmet in the direction the bound blocks. Unknowns are clamped and released
// one at a time until every equation and bound agrees, the same way in every
// run.

#include "zan/Math.h"

#include <vector>

namespace zan::Internal {

class BoxedLinearSolver {
public:
    struct Result {
        std::vector<Real> x;
        // Unknowns that ended at a bound.
        std::vector<bool> held;
    };

    // A is row-major, n x n.
    static Result solve(const std::vector<Real>& a, const std::vector<Real>& r, const std::vector<Real>& lo,
                        const std::vector<Real>& hi);
    // How the free unknowns of a solution change when r changes by dr, the
    // held ones staying where they are.
    static std::vector<Real> respond(const std::vector<Real>& a, const std::vector<Real>& dr,
                                     const std::vector<bool>& held);

    // Solves a x = r by Gaussian elimination with partial pivoting; an
    // unknown whose pivot vanishes (a redundant equation) is set to 0.
    static std::vector<Real> solveDense(std::vector<Real> a, std::vector<Real> r);
};

} // namespace zan::Internal
