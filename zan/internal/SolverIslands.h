#pragma once
// Which ODE solver integrates which bodies in one step. Bodies joined by ODE
// joints (contacts and controller motors included, and through kinematic
// bodies, as ODE joins them) form an island, and each island is solved by
// ODE's direct solver or by its iterative one:
//   - direct when a constraint of the island asks for it (solve type DIRECT
//     or DIRECT_AND_ITERATIVE);
//   - else iterative when one asks for that (ITERATIVE);
//   - else, every constraint leaving the choice to the engine (AUTOMATIC):
//     direct when the island holds such a constraint, at most
//     AUTOMATIC_DIRECT_ROWS constraint rows, where the direct solver costs
//     about what the iterative one does, and dynamic bodies whose masses
//     differ by at most AUTOMATIC_DIRECT_MASS_RATIO, beyond which the direct
//     solver's factorisation loses the light bodies (the negligible mass of
//     an imported robot's bare frame, say); iterative otherwise.
// Islands without constraints (free bodies, contacts alone) are solved
// iteratively.

#include "internal/OdeFwd.h"
#include "zan/DynamicsSystem.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <unordered_map>
#include <vector>

namespace zan {
class Constraint;
class RigidBody;
} // namespace zan

namespace zan::Internal {

class SolverIslands {
public:
    using Solver = DynamicsSystem::Solver;
    static constexpr int AUTOMATIC_DIRECT_ROWS = 80;
    static constexpr double AUTOMATIC_DIRECT_MASS_RATIO = 1e6;

    // Splits the bodies by the ODE joints of this moment.
    void build(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints);
    // The solver of the body's island; iterative for a body outside the split.
    Solver solverOf(const RigidBody& body) const;
    bool uses(Solver solver) const { return used_[solver]; }
    // Enables the bodies of the islands that take `solver` and disables the
    // others, so that an ODE step moves those islands alone.
    void enableOnly(Solver solver) const;
    void enableAll() const;

private:
    struct Island {
        int rows = 0;
        // Of the island's dynamic bodies; 0 while it has none.
        double lightest = 0;
        double heaviest = 0;
        bool automatic = false;
        bool direct = false;
        bool iterative = false;
    };

    int root(int body);
    void join(int a, int b);
    void countJoints(int body);
    void noteRequest(const Constraint& constraint);
    Solver decide(const Island& island) const;

    std::vector<dxBody*> bodies_;
    std::vector<int> parent_;
    std::vector<Island> islands_;
    std::vector<Solver> solvers_;
    std::unordered_map<const dxBody*, int> index_;
    bool used_[2] = {false, false};
};

} // namespace zan::Internal
