#pragma once
// A direct step of the islands that bilateral joints alone hold together
// as a tree (no loop, no contact), in time linear in the island's bodies.
// The rows are ODE's own (OdeJointRows), and the system is the one ODE's
// direct solver factorises densely, (J M⁻¹ Jᵀ + CFM/h) λ = c/h − J (v/h +
// M⁻¹ f), here solved as its block-sparse equivalent
//     [ M   Jᵀ ] [ y ]   [  0 ]
//     [ J  −Σ  ] [ λ ] = [ −r ]
// factorised node by node from the leaves of the body-joint tree towards
// its root, which leaves no fill-in. The joints between one pair of bodies
// form one node of the tree. The bodies are then moved as dWorldStep moves
// them: v += h M⁻¹ (f + Jᵀ λ), and ODE's own body integration.
//
// An island is left to ODE's solver when it has a loop, a contact or a
// joint of another kind, is joined to a kinematic body or a body outside
// the given ones, has a row whose force would leave its bounds (a limit or
// a motor at its force range, which ODE's pivoting solver clamps) or one
// that depends on another (a friction row), or when a pivot of its
// factorisation is not of the sign a sound system gives.

#include "internal/OdeJointRows.h"

#include <utility>
#include <vector>

namespace zan::Internal {

class TreeDynamics {
public:
    // Steps by h every island of `bodies` (enabled dynamic bodies) that it
    // can solve, and returns those it stepped.
    const std::vector<dBodyID>& step(dWorldID world, const std::vector<dBodyID>& bodies, dReal h);

    // The small dense kernels of one node's elimination and sweeps, of
    // fixed orders where they can be.
    struct Kernels;

private:
    static constexpr int MAX_NODE = 12;
    struct Body {
        dBodyID id;
        int node;
        // The mass as last read, and of it the inverse of the inertia in
        // the body's axes, kept while the mass stays the same.
        dMass mass;
        dReal localInverse[9];
        dReal invMass;
        dReal inertia[9];
        dReal invInertia[9];
        // Linear then angular: velocity, the applied force (gravity and
        // the gyroscopic torque included) and the joints' force.
        dReal v[6];
        dReal f[6];
        dReal c[6];
    };
    struct Joint {
        dJointID id;
        int node;
        // The next joint of the same node while the tree is collected.
        int next;
        int firstRow;
        int rows;
        // Of the rows' first and second Jacobian: component bodies, -1 the
        // world.
        int bodies[2];
    };
    struct Node {
        int dim;
        int parent;
        // A body node's body, or a joint node's first joint and joint count.
        int body;
        int firstJoint;
        int joints;
        int firstRow;
        // In the pool, from layOut on: this node's pivot block, the
        // inverses of its pivots, for a node with a parent its coupling to
        // the parent, L⁻¹ H(node, parent), and its part of the solution.
        const Kernels* kernels;
        dReal* d;
        dReal* inverse;
        dReal* h;
        dReal* x;
    };
    // One component of the bodies given: its bodies, its joints grouped by
    // joint node, its nodes parents first, and whether it is a tree this
    // step can take.
    struct Island {
        std::vector<Body> bodies;
        std::vector<Joint> joints;
        std::vector<Node> nodes;
        bool tree;
        // The pool and the joint nodes' orders the nodes were last laid out
        // in, kept while they stay the same.
        const dReal* laidOutIn = nullptr;
        std::vector<int> laidOutDims;
    };

    static const Kernels* kernelsOf(int n, int p);
    bool sameIslands(const std::vector<dBodyID>& bodies);
    void collectIslands(const std::vector<dBodyID>& bodies);
    bool stepIsland(Island& island, dWorldID world, dReal h);
    int candidateOf(dBodyID body) const;
    bool collect(dBodyID start);
    bool joinsToParent(int body, dJointID joint) const;
    bool addJointsOf(int body);
    int addJointNodeBelow(int body);
    void groupJoints();
    bool readRows(Island& island, dWorldID world, dReal h);
    static void loadBodies(Island& island, dWorldID world, dReal h);
    static void gyroscopic(Body& b, const dReal* w, dReal h);
    void layOut(Island& island);
    static bool laidOutAsBefore(Island& island, const dReal* pool);
    void placeNodes(Island& island);
    void loadPivotBlocks(Island& island) const;
    bool factor(Island& island) const;
    void gatherCoupling(const Island& island, Node& node, const Node& parent) const;
    void loadRightHandSide(Island& island, dReal h);
    void solveDownwards(Island& island) const;
    bool withinBounds(const Island& island) const;
    void integrate(Island& island, dReal h) const;

    // The bodies given, by address, with their index; and of each, its
    // index among the bodies of the component it belongs to, -1 before.
    std::vector<std::pair<dBodyID, int>> candidates_;
    std::vector<int> member_;
    std::vector<char> done_;
    // The component being collected.
    std::vector<Body> bodies_;
    std::vector<Joint> joints_;
    std::vector<Node> nodes_;
    // The islands of the bodies last given, kept while the bodies given,
    // their states and their joints (`shape_`, read anew each step) stay
    // the same.
    std::vector<Island> islands_;
    std::vector<dBodyID> given_;
    std::vector<const void*> shape_;
    std::vector<const void*> seen_;
    std::vector<OdeJointRows::Row> rows_;
    std::vector<dReal> accel_;
    std::vector<dReal> pool_;
    std::vector<dBodyID> stepped_;
};

} // namespace zan::Internal
