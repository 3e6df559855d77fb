#pragma once
// Which ODE solver integrates which bodies in one step. Dynamic bodies
// joined by ODE joints (contacts and controller motors included) form an
// island; a static or kinematic body joins nothing, so an island is judged
// by its own rows and masses whatever else stands on the same ground. Each
// island is solved by ODE's direct solver or by its iterative one:
//   - direct when a constraint of the island asks for it (solve type DIRECT
//     or DIRECT_AND_ITERATIVE);
//   - else iterative when one asks for that (ITERATIVE);
//   - else, the choice left to the engine (AUTOMATIC constraints, or
//     contacts alone): direct when the island has rows, at most
//     AUTOMATIC_DIRECT_JOINT_ROWS of them where constraints hold it (the
//     iterative solver leaves a robot's held joints loose: a quadruped
//     standing on mesh feet) and AUTOMATIC_DIRECT_ROWS where contacts alone
//     do (a stack of ten; the factorisation's cost grows with the cube of
//     the rows, and a pile's merged columns would pay it), and
//     dynamic bodies whose masses differ by
//     at most AUTOMATIC_DIRECT_MASS_RATIO, beyond which the direct solver's
//     factorisation loses the light bodies (the negligible mass of an
//     imported robot's bare frame, say); iterative otherwise. An island
//     that contacts alone hold takes the direct solver only while it is a
//     stack of two dynamic bodies or more (one alone on the ground stands
//     still under the iterative solver as well) and stands still (every
//     dynamic body slower than STILL_SPEED and turning slower than
//     STILL_SPIN): the direct solver is there to hold a resting stack
//     still, which the iterative one cannot, and costs the cube of the rows
//     where it changes nothing (a column that rocks).
// Islands without rows or constraints (free bodies) are solved iteratively.
//
// When both solvers have islands, each solver's pass moves its islands
// alone: the other islands' bodies sit out (ODE's body disabling), and so do
// the joints by which a static or kinematic body would lead ODE from one
// island into another. Such bodies take part in both passes, each starting
// from where they were at the step's start.

#include "internal/BodyStates.h"
#include "zan/DynamicsSystem.h"
#include "zan/OdeFwd.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zan {
class Constraint;
class RigidBody;
} // namespace zan

namespace zan::Internal {

class ContactJoints;

class SolverIslands {
public:
    using Solver = DynamicsSystem::Solver;
    static constexpr int AUTOMATIC_DIRECT_ROWS = 128;
    static constexpr int AUTOMATIC_DIRECT_JOINT_ROWS = 256;
    static constexpr double AUTOMATIC_DIRECT_MASS_RATIO = 1e6;
    static constexpr double STILL_SPEED = 0.05;
    static constexpr double STILL_SPIN = 0.5;

    // Splits the bodies by the ODE joints of this moment; the contact joints
    // of the step's collision detection, where given, are taken from their
    // list and only the bodies with other joints have their joints walked.
    void build(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints,
               const ContactJoints* contacts = nullptr);
    // The solver of the body's island; iterative for a body outside the split
    // and for static and kinematic bodies.
    Solver solverOf(const RigidBody& body) const;
    bool uses(Solver solver) const { return used_[solver]; }
    // The ODE bodies of the dynamic bodies whose islands take `solver`.
    void bodiesOf(Solver solver, std::vector<dxBody*>& out) const {
        out.clear();
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            if (dynamic_[i] && solvers_[i] == solver) out.push_back(bodies_[i]);
    }
    // No static or kinematic body is in the split.
    bool allDynamic() const { return std::find(dynamic_.begin(), dynamic_.end(), false) == dynamic_.end(); }
    // Readies ODE's step of the islands that take `solver`: their bodies
    // enabled, the others' disabled, static and kinematic bodies back where
    // they started and the joints that lead into other islands disabled.
    void enableOnly(Solver solver);
    // Everything as before the passes.
    void enableAll();
    // The bodies that the direct solver's pass moves (its islands', and the
    // static and kinematic ones) as they are now, and back there, to take
    // the pass again; the others sit it out.
    void rememberStart();
    void backToStart() const { start_.restore(); }

private:
    struct Island {
        int rows = 0;
        // Dynamic ODE bodies.
        int bodies = 1;
        // Of the island's dynamic bodies; 0 while it has none.
        double lightest = 0;
        double heaviest = 0;
        // A constraint leaves the choice to the engine.
        bool constrained = false;
        bool direct = false;
        bool iterative = false;
        // A dynamic body of it moves faster than STILL_SPEED or turns faster
        // than STILL_SPIN.
        bool moving = false;
    };
    bool isDynamic(int body) const { return dynamic_[std::size_t(body)]; }
    int indexOf(const dxBody* body) const;
    // Adds the ODE body to the split unless it is there (welded bodies share
    // one).
    void add(dxBody* body);
    std::size_t slotOf(const dxBody* body) const;
    // The index of the joint's other body than `body`, or -1 for the world
    // or a body outside the split.
    int otherEnd(dxJoint* joint, const dxBody* body) const;
    int root(int body);
    void join(int a, int b);
    // Joins and counts the body's `joints` joints but those of `skipped`.
    void countJoints(int body, int joints, const ContactJoints* skipped);
    // Joins and counts each contact once; notes how many each body of the
    // split has.
    void countContacts(const ContactJoints& contacts);
    // Counts the rows of a joint to the island of `body`, and joins it with
    // `other` when that is dynamic.
    void count(int body, int other, int rows);
    void noteRequest(const Constraint& constraint);
    Solver decide(const Island& island) const;
    void restoreJoints();

    std::vector<dxBody*> bodies_;
    std::vector<bool> dynamic_;
    std::vector<int> parent_;
    std::vector<Island> islands_;
    std::vector<Solver> solvers_;
    // The contact joints of each body, of the list given to build().
    std::vector<int> contactsOf_;
    // The index of each ODE body of the split, looked up for every joint of
    // every step: open addressing, at most half full, made anew each step.
    std::vector<std::pair<const dxBody*, int>> slots_;
    // The static and kinematic bodies that move, as at the step's start.
    BodyStates moving_;
    BodyStates start_;
    std::vector<dxJoint*> disabledJoints_;
    bool passStarted_ = false;
    bool used_[2] = {false, false};
};

} // namespace zan::Internal
