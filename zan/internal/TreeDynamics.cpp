#include "internal/TreeDynamics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

// The small dense kernels run in AVX2 where the processor has it (chosen
// once, as the program loads), else in the baseline's SSE2. Neither fuses
// a multiply with an add (-ffp-contract=off) nor reorders a sum, so both
// give the same bits. Clang does not clone templates: its builds (those of
// the sanitizers) keep the baseline alone.
// Clang would warn of every loop it cannot unroll as asked, so its builds
// leave the unrolling to it.
#if defined(__clang__)
#define KORVO_VECTOR_CLONES
#define KORVO_UNROLL
#else
#define KORVO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define KORVO_UNROLL _Pragma("GCC unroll 12")
#endif

namespace zan::Internal {

namespace {

constexpr int MAX_ORDER = 12;

// In place: the unit lower factor below the diagonal, the pivots on it and
// their inverses in `inverse`; false where a pivot has not the sign given.
// Of a fixed order N, or of order n for N = 0.
template <int N>
inline bool factorLdlt(dReal* a, dReal* inverse, bool positive, int n) {
    if (N) n = N;
    dReal w[N ? N : MAX_ORDER];
    if constexpr (N == 0) std::fill(w, w + MAX_ORDER, dReal(0));
KORVO_UNROLL
    for (int j = 0; j < n; ++j) {
        dReal* rj = a + j * n;
        dReal d = rj[j];
KORVO_UNROLL
        for (int k = 0; k < j; ++k) {
            w[k] = rj[k] * a[k * n + k];
            d -= rj[k] * w[k];
        }
        if (!(positive ? d > 0 && d < dInfinity : d < 0 && d > -dInfinity)) return false;
        rj[j] = d;
        const dReal inv = 1 / d;
        inverse[j] = inv;
KORVO_UNROLL
        for (int i = j + 1; i < n; ++i) {
            dReal* ri = a + i * n;
            dReal s = ri[j];
KORVO_UNROLL
            for (int k = 0; k < j; ++k) s -= ri[k] * w[k];
            ri[j] = s * inv;
        }
    }
    return true;
}

// x = L⁻¹ x for the unit lower triangle L of a factorised block of order N
// (n for N = 0).
template <int N>
inline void solveUnitLower(const dReal* a, dReal* x, int n) {
    if (N) n = N;
KORVO_UNROLL
    for (int i = 1; i < n; ++i) {
        dReal s = x[i];
KORVO_UNROLL
        for (int k = 0; k < i; ++k) s -= a[i * n + k] * x[k];
        x[i] = s;
    }
}

// x = L⁻ᵀ x for the same triangle.
template <int N>
inline void solveUnitUpper(const dReal* a, dReal* x, int n) {
    if (N) n = N;
KORVO_UNROLL
    for (int i = n - 2; i >= 0; --i) {
        dReal s = x[i];
KORVO_UNROLL
        for (int k = i + 1; k < n; ++k) s -= a[k * n + i] * x[k];
        x[i] = s;
    }
}

// x = A⁻¹ x for a factorised A of order N (n for N = 0).
template <int N>
inline void solveLdlt(const dReal* a, const dReal* inverse, dReal* x, int n) {
    if (N) n = N;
    solveUnitLower<N>(a, x, n);
KORVO_UNROLL
    for (int i = 0; i < n; ++i) x[i] *= inverse[i];
    solveUnitUpper<N>(a, x, n);
}

// One node's elimination: its pivot block factorised, L D Lᵀ, its coupling
// to the parent H (in h on entry) left as u = L⁻¹ H, and uᵀ D⁻¹ u passed up
// into the parent's block, whose factorisation reads its lower half alone;
// with it the forward sweep through the node, the right-hand side y in x
// left as t = D⁻¹ L⁻¹ y and the parent's losing uᵀ t = Hᵀ A⁻¹ y. Of fixed
// orders, so that the compiler keeps the small blocks in registers; of any
// order (N = 0, with n and p) for the rare joint node of more than six
// rows.
template <int N, int P>
KORVO_VECTOR_CLONES bool eliminate(dReal* d, dReal* inverse, dReal* h, dReal* x, dReal* parent, dReal* parentX,
                                   bool positive, int n, int p) {
    if (N) n = N;
    if (P) p = P;
    if (!factorLdlt<N>(d, inverse, positive, n)) return false;
KORVO_UNROLL
    for (int i = 1; i < n; ++i) {
        dReal* hi = h + i * p;
        dReal xi = x[i];
        dReal row[P ? P : MAX_ORDER];
        if constexpr (P == 0) std::fill(row, row + MAX_ORDER, dReal(0));
KORVO_UNROLL
        for (int c = 0; c < p; ++c) row[c] = hi[c];
KORVO_UNROLL
        for (int k = 0; k < i; ++k) {
            const dReal l = d[i * n + k];
            const dReal* hk = h + k * p;
KORVO_UNROLL
            for (int c = 0; c < p; ++c) row[c] -= l * hk[c];
            xi -= l * x[k];
        }
KORVO_UNROLL
        for (int c = 0; c < p; ++c) hi[c] = row[c];
        x[i] = xi;
    }
    dReal up[P ? P : MAX_ORDER];
    if constexpr (P == 0) std::fill(up, up + MAX_ORDER, dReal(0));
KORVO_UNROLL
    for (int a = 0; a < p; ++a) up[a] = parentX[a];
KORVO_UNROLL
    for (int i = 0; i < n; ++i) {
        const dReal* hi = h + i * p;
        dReal u[P ? P : MAX_ORDER];
        dReal scaled[P ? P : MAX_ORDER];
        if constexpr (P == 0) {
            std::fill(u, u + MAX_ORDER, dReal(0));
            std::fill(scaled, scaled + MAX_ORDER, dReal(0));
        }
        const dReal inv = inverse[i];
KORVO_UNROLL
        for (int c = 0; c < p; ++c) {
            u[c] = hi[c];
            scaled[c] = u[c] * inv;
        }
        const dReal t = x[i] * inv;
        x[i] = t;
KORVO_UNROLL
        for (int a = 0; a < p; ++a) {
            dReal* row = parent + a * p;
            const dReal k = u[a];
KORVO_UNROLL
            for (int b = 0; b <= a; ++b) row[b] -= k * scaled[b];
            up[a] -= k * t;
        }
    }
KORVO_UNROLL
    for (int a = 0; a < p; ++a) parentX[a] = up[a];
    return true;
}

// The backward sweep at a node: x = A⁻¹ (y − H x(parent)) = L⁻ᵀ (t − D⁻¹ u
// x(parent)).
template <int N, int P>
KORVO_VECTOR_CLONES void passDown(const dReal* d, const dReal* inverse, const dReal* h, const dReal* parentX, dReal* x,
                                  int n, int p) {
    if (N) n = N;
    if (P) p = P;
KORVO_UNROLL
    for (int i = 0; i < n; ++i) {
        const dReal* hi = h + i * p;
        dReal s = 0;
KORVO_UNROLL
        for (int a = 0; a < p; ++a) s += hi[a] * parentX[a];
        x[i] -= s * inverse[i];
    }
    solveUnitUpper<N>(d, x, n);
}

} // namespace

// A node's kernels for its order and its parent's.
struct TreeDynamics::Kernels {
    bool (*eliminate)(dReal*, dReal*, dReal*, dReal*, dReal*, dReal*, bool, int, int);
    void (*down)(const dReal*, const dReal*, const dReal*, const dReal*, dReal*, int, int);
};

namespace {

template <int N, int P>
constexpr TreeDynamics::Kernels kernels() {
    return {eliminate<N, P>, passDown<N, P>};
}

} // namespace

// The fixed-order kernels for a body (6) beneath a joint node of p rows or
// a joint node of n rows beneath a body, else the general ones.
const TreeDynamics::Kernels* TreeDynamics::kernelsOf(int n, int p) {
    static const Kernels bodyUnder[7] = {kernels<6, 0>(), kernels<6, 1>(), kernels<6, 2>(), kernels<6, 3>(),
                                         kernels<6, 4>(), kernels<6, 5>(), kernels<6, 6>()};
    static const Kernels jointUnder[7] = {kernels<0, 6>(), kernels<1, 6>(), kernels<2, 6>(), kernels<3, 6>(),
                                          kernels<4, 6>(), kernels<5, 6>(), kernels<6, 6>()};
    static const Kernels any = kernels<0, 0>();
    if (n == 6 && p <= 6) return &bodyUnder[p];
    if (p == 6 && n <= 6) return &jointUnder[n];
    return &any;
}

namespace {

// World = R B Rᵀ of a symmetric B, for ODE's rotation (rows of four).
inline void rotateTensor(const dReal* r, const dReal* body, dReal* world) {
    dReal t[9];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = r[i * 4] * body[j] + r[i * 4 + 1] * body[3 + j] + r[i * 4 + 2] * body[6 + j];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j <= i; ++j) {
            const dReal v = t[i * 3] * r[j * 4] + t[i * 3 + 1] * r[j * 4 + 1] + t[i * 3 + 2] * r[j * 4 + 2];
            world[i * 3 + j] = v;
            world[j * 3 + i] = v;
        }
}

inline bool invertAny3(const dReal* m, dReal* inv) {
    const dReal c0 = m[4] * m[8] - m[5] * m[7];
    const dReal c1 = m[5] * m[6] - m[3] * m[8];
    const dReal c2 = m[3] * m[7] - m[4] * m[6];
    const dReal det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (det == 0) return false;
    const dReal k = 1 / det;
    inv[0] = c0 * k;
    inv[1] = (m[2] * m[7] - m[1] * m[8]) * k;
    inv[2] = (m[1] * m[5] - m[2] * m[4]) * k;
    inv[3] = c1 * k;
    inv[4] = (m[0] * m[8] - m[2] * m[6]) * k;
    inv[5] = (m[2] * m[3] - m[0] * m[5]) * k;
    inv[6] = c2 * k;
    inv[7] = (m[1] * m[6] - m[0] * m[7]) * k;
    inv[8] = (m[0] * m[4] - m[1] * m[3]) * k;
    return true;
}

dReal sinc(dReal x) {
    return std::abs(x) < 1.0e-4 ? 1 - x * x * (1.0 / 6.0) : std::sin(x) / x;
}

// A body moved over h at its new velocity (v, w) as ODE's step ends by
// moving it: the angular speed capped, the position, the orientation turned
// (a finite rotation where the body asks for one, about its finite-rotation
// axis alone where it has one), normalised and passed on to its geoms, then
// the velocities damped and given to the body. ODE's moved callback, which the layer never sets and
// ODE's interface does not read back, is not called.
void moveBody(dBodyID body, dReal* v, dReal* w, dReal h) {
    const dReal cap = dBodyGetMaxAngularSpeed(body);
    const dReal speed2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (cap < dInfinity && speed2 > cap * cap) {
        const dReal k = cap / std::sqrt(speed2);
        for (int i = 0; i < 3; ++i) w[i] *= k;
    }
    const dReal* p = dBodyGetPosition(body);
    dBodySetPosition(body, p[0] + h * v[0], p[1] + h * v[1], p[2] + h * v[2]);
    dQuaternion q;
    dBodyCopyQuaternion(body, q);
    if (dBodyGetFiniteRotationMode(body)) {
        dVector3 axis;
        dBodyGetFiniteRotationAxis(body, axis);
        const bool aboutAxis = axis[0] != 0 || axis[1] != 0 || axis[2] != 0;
        dVector3 finite = {w[0], w[1], w[2]};
        dVector3 rest = {0, 0, 0};
        dReal half = h / 2;
        dQuaternion turn;
        if (aboutAxis) {
            const dReal k = axis[0] * w[0] + axis[1] * w[1] + axis[2] * w[2];
            for (int i = 0; i < 3; ++i) {
                finite[i] = axis[i] * k;
                rest[i] = w[i] - finite[i];
            }
            turn[0] = std::cos(k * half);
            const dReal s = sinc(k * half) * half;
            for (int i = 0; i < 3; ++i) turn[1 + i] = finite[i] * s;
        } else {
            const dReal length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            turn[0] = std::cos(length * half);
            const dReal s = sinc(length * half) * half;
            for (int i = 0; i < 3; ++i) turn[1 + i] = w[i] * s;
        }
        dQuaternion turned;
        dQMultiply0(turned, turn, q);
        for (int i = 0; i < 4; ++i) q[i] = turned[i];
        if (aboutAxis) {
            dReal dq[4];
            dDQfromW(dq, rest, q);
            for (int i = 0; i < 4; ++i) q[i] += half * dq[i];
        }
    } else {
        dReal dq[4];
        dDQfromW(dq, w, q);
        for (int i = 0; i < 4; ++i) q[i] += h * dq[i];
    }
    dBodySetQuaternion(body, q);
    const dReal linear = dBodyGetLinearDamping(body);
    if (linear != 0) {
        const dReal threshold = dBodyGetLinearDampingThreshold(body);
        if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > threshold * threshold)
            for (int i = 0; i < 3; ++i) v[i] *= 1 - linear;
    }
    const dReal angular = dBodyGetAngularDamping(body);
    if (angular != 0) {
        const dReal threshold = dBodyGetAngularDampingThreshold(body);
        if (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] > threshold * threshold)
            for (int i = 0; i < 3; ++i) w[i] *= 1 - angular;
    }
    dBodySetLinearVel(body, v[0], v[1], v[2]);
    dBodySetAngularVel(body, w[0], w[1], w[2]);
}

inline void multiply3(const dReal* m, const dReal* v, dReal* out) {
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) out[i] = m[i * 3] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
}

} // namespace

const std::vector<dBodyID>& TreeDynamics::step(dWorldID world, const std::vector<dBodyID>& bodies, dReal h) {
    stepped_.clear();
    if (!OdeJointRows::available()) return stepped_;
    if (!sameIslands(bodies)) collectIslands(bodies);
    for (Island& island : islands_)
        if (island.tree && stepIsland(island, world, h))
            for (const Body& b : island.bodies) stepped_.push_back(b.id);
    return stepped_;
}

// Whether the bodies given, whether each is enabled and dynamic, and each
// one's joints (enabled or not, their kinds and their bodies in order) are
// those the islands were collected from; what they are now is kept for the
// next step either way.
bool TreeDynamics::sameIslands(const std::vector<dBodyID>& bodies) {
    seen_.clear();
    const auto word = [](std::size_t value) { return reinterpret_cast<const void*>(value); };
    for (dBodyID b : bodies) {
        const int n = dBodyGetNumJoints(b);
        seen_.push_back(word(std::size_t(dBodyIsEnabled(b) != 0) | std::size_t(dBodyIsKinematic(b) != 0) << 1 |
                             std::size_t(n) << 2));
        for (int k = 0; k < n; ++k) {
            dJointID joint = dBodyGetJoint(b, k);
            seen_.push_back(joint);
            seen_.push_back(dJointGetBody(joint, 0));
            seen_.push_back(dJointGetBody(joint, 1));
            seen_.push_back(
                word(std::size_t(dJointIsEnabled(joint) != 0) | std::size_t(dJointGetType(joint)) << 1));
        }
    }
    const bool same = bodies == given_ && seen_ == shape_;
    if (!same) {
        given_ = bodies;
        shape_.swap(seen_);
    }
    return same;
}

// The components of the bodies given, each with whether it is a tree this
// step can take, and of each tree its nodes and its joints grouped by node.
void TreeDynamics::collectIslands(const std::vector<dBodyID>& bodies) {
    islands_.clear();
    candidates_.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (dBodyIsEnabled(bodies[i]) && !dBodyIsKinematic(bodies[i])) candidates_.emplace_back(bodies[i], int(i));
    std::sort(candidates_.begin(), candidates_.end());
    member_.assign(bodies.size(), -1);
    done_.assign(bodies.size(), 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (done_[i] || candidateOf(bodies[i]) < 0) continue;
        const bool tree = collect(bodies[i]) && !joints_.empty();
        for (const Body& b : bodies_) done_[std::size_t(candidateOf(b.id))] = 1;
        Island island;
        island.tree = tree;
        if (tree) {
            groupJoints();
            island.bodies = bodies_;
            island.joints = joints_;
            island.nodes = nodes_;
        }
        islands_.push_back(std::move(island));
    }
}

// One tree's step, false where it leaves the tree to ODE.
bool TreeDynamics::stepIsland(Island& island, dWorldID world, dReal h) {
    if (!readRows(island, world, h)) return false;
    loadBodies(island, world, h);
    layOut(island);
    loadRightHandSide(island, h);
    if (!factor(island)) return false;
    solveDownwards(island);
    if (!withinBounds(island)) return false;
    integrate(island, h);
    return true;
}

// The body's index among those given to step, -1 for one not enabled and
// dynamic or not given.
int TreeDynamics::candidateOf(dBodyID body) const {
    auto found = std::lower_bound(candidates_.begin(), candidates_.end(), std::make_pair(body, 0),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    return found != candidates_.end() && found->first == body ? found->second : -1;
}

// The component of `start`, as far as it goes, and whether it is a tree
// of supported joints among the candidates. A component that is not is
// still visited whole, so that none of its bodies is tried again.
bool TreeDynamics::collect(dBodyID start) {
    bodies_.clear();
    joints_.clear();
    nodes_.clear();
    member_[std::size_t(candidateOf(start))] = 0;
    bodies_.push_back(Body{start, -1, {}, {}, 0, {}, {}, {}, {}, {}});
    Node root{};
    root.dim = 6;
    root.parent = -1;
    root.body = 0;
    nodes_.push_back(root);
    bodies_[0].node = 0;
    bool tree = true;
    for (std::size_t i = 0; i < bodies_.size(); ++i) tree = addJointsOf(int(i)) && tree;
    return tree;
}

// Whether the joint is one of those that joined the body to its parent,
// met first from the parent's side.
bool TreeDynamics::joinsToParent(int body, dJointID joint) const {
    const int group = nodes_[std::size_t(bodies_[std::size_t(body)].node)].parent;
    if (group < 0) return false;
    for (int j = nodes_[std::size_t(group)].firstJoint; j >= 0; j = joints_[std::size_t(j)].next)
        if (joints_[std::size_t(j)].id == joint) return true;
    return false;
}

// A joint node, holding no body yet, beneath the body's own node.
int TreeDynamics::addJointNodeBelow(int body) {
    Node group{};
    group.firstJoint = -1;
    group.parent = bodies_[std::size_t(body)].node;
    group.body = -1;
    nodes_.push_back(group);
    return int(nodes_.size()) - 1;
}

// Visits the body's joints not seen yet: a joint to a new body makes the
// joint node between them and the new body's node beneath it; another joint
// between the same two bodies joins that joint node; any other joint to a
// body already reached closes a loop.
bool TreeDynamics::addJointsOf(int body) {
    bool tree = true;
    dBodyID b = bodies_[std::size_t(body)].id;
    for (int k = 0, n = dBodyGetNumJoints(b); k < n; ++k) {
        dJointID joint = dBodyGetJoint(b, k);
        if (!dJointIsEnabled(joint) || joinsToParent(body, joint)) continue;
        dBodyID ends[2];
        OdeJointRows::bodiesOf(joint, ends);
        dBodyID other = ends[0] == b ? ends[1] : ends[0];
        const int candidate = other ? candidateOf(other) : -1;
        if (other && candidate < 0) {
            tree = false;
            continue;
        }
        if (!OdeJointRows::supports(joint)) tree = false;
        Joint j{joint, -1, -1, 0, 0, {-1, -1}};
        int node = -1;
        const int reachedBody = other ? member_[std::size_t(candidate)] : -1;
        if (other && reachedBody < 0) {
            node = addJointNodeBelow(body);
            Node child{};
            child.dim = 6;
            child.parent = node;
            child.body = int(bodies_.size());
            member_[std::size_t(candidate)] = child.body;
            bodies_.push_back(Body{other, int(nodes_.size()), {}, {}, 0, {}, {}, {}, {}, {}});
            nodes_.push_back(child);
        } else if (other) {
            const Node& reached = nodes_[std::size_t(bodies_[std::size_t(reachedBody)].node)];
            if (reached.parent >= 0 && nodes_[std::size_t(reached.parent)].parent == bodies_[std::size_t(body)].node)
                node = reached.parent;
            else
                tree = false;
        } else {
            node = addJointNodeBelow(body);
        }
        if (node < 0) continue;
        j.node = node;
        j.next = nodes_[std::size_t(node)].firstJoint;
        nodes_[std::size_t(node)].firstJoint = int(joints_.size());
        joints_.push_back(j);
    }
    return tree;
}

// The joints in the order of their nodes, so that a node's rows lie
// together, each with the component bodies its two Jacobians act on.
void TreeDynamics::groupJoints() {
    std::vector<int> first(nodes_.size() + 1, 0);
    for (const Joint& j : joints_) ++first[std::size_t(j.node) + 1];
    for (std::size_t n = 1; n < first.size(); ++n) first[n] += first[n - 1];
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        nodes_[n].firstJoint = first[n];
        nodes_[n].joints = 0;
    }
    std::vector<Joint> ordered(joints_.size());
    for (Joint j : joints_) {
        Node& node = nodes_[std::size_t(j.node)];
        dBodyID ends[2];
        OdeJointRows::bodiesOf(j.id, ends);
        for (int e = 0; e < 2; ++e) j.bodies[e] = ends[e] ? member_[std::size_t(candidateOf(ends[e]))] : -1;
        ordered[std::size_t(node.firstJoint + node.joints++)] = j;
    }
    joints_.swap(ordered);
}

// Each joint node's rows, read joint by joint in the order of the nodes.
bool TreeDynamics::readRows(Island& island, dWorldID world, dReal h) {
    if (rows_.size() < island.joints.size() * OdeJointRows::MAX_ROWS)
        rows_.resize(island.joints.size() * OdeJointRows::MAX_ROWS);
    int row = 0;
    for (Node& node : island.nodes) {
        if (node.body >= 0) continue;
        node.firstRow = row;
        for (int k = 0; k < node.joints; ++k) {
            Joint& j = island.joints[std::size_t(node.firstJoint + k)];
            const int m = OdeJointRows::read(j.id, world, h, &rows_[std::size_t(row)]);
            if (m < 0) return false;
            for (int i = row; i < row + m; ++i)
                if (rows_[std::size_t(i)].findex >= 0) return false;
            j.firstRow = row;
            j.rows = m;
            row += m;
        }
        node.dim = row - node.firstRow;
        if (node.dim > MAX_NODE) return false;
    }
    return true;
}

// Each body's mass, inertia and velocity in the world, and the force on it
// as dWorldStep takes it: the applied force with gravity, the applied
// torque and ODE's gyroscopic one.
KORVO_VECTOR_CLONES void TreeDynamics::loadBodies(Island& island, dWorldID world, dReal h) {
    dVector3 gravity;
    dWorldGetGravity(world, gravity);
    for (Body& b : island.bodies) {
        dMass mass;
        dBodyGetMass(b.id, &mass);
        dReal local[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) local[i * 3 + j] = mass.I[i * 4 + j];
        if (std::memcmp(&mass, &b.mass, sizeof mass) != 0) {
            b.mass = mass;
            b.invMass = 1 / mass.mass;
            invertAny3(local, b.localInverse);
        }
        const dReal* r = dBodyGetRotation(b.id);
        rotateTensor(r, local, b.inertia);
        rotateTensor(r, b.localInverse, b.invInertia);
        const dReal* v = dBodyGetLinearVel(b.id);
        const dReal* w = dBodyGetAngularVel(b.id);
        const dReal* f = dBodyGetForce(b.id);
        const dReal* t = dBodyGetTorque(b.id);
        for (int i = 0; i < 3; ++i) {
            b.v[i] = v[i];
            b.v[3 + i] = w[i];
            b.f[i] = f[i];
            b.f[3 + i] = t[i];
            b.c[i] = b.c[3 + i] = 0;
        }
        if (dBodyGetGyroscopicMode(b.id)) gyroscopic(b, w, h);
        if (dBodyGetGravityMode(b.id))
            for (int i = 0; i < 3; ++i) b.f[i] += mass.mass * gravity[i];
    }
}

// ODE's implicit gyroscopic torque: with the angular momentum L = I w and
// Ĩ = I − h [L]×, the torque (I Ĩ⁻¹ L − L) / h, none where Ĩ is singular.
void TreeDynamics::gyroscopic(Body& b, const dReal* w, dReal h) {
    dReal l[3];
    multiply3(b.inertia, w, l);
    dReal tilde[9];
    for (int i = 0; i < 9; ++i) tilde[i] = b.inertia[i];
    tilde[1] += h * l[2];
    tilde[2] -= h * l[1];
    tilde[3] -= h * l[2];
    tilde[5] += h * l[0];
    tilde[6] += h * l[1];
    tilde[7] -= h * l[0];
    dReal inverse[9];
    if (!invertAny3(tilde, inverse)) return;
    dReal y[3], iy[3];
    multiply3(inverse, l, y);
    multiply3(b.inertia, y, iy);
    const dReal rate = 1 / h;
    for (int i = 0; i < 3; ++i) b.f[3 + i] += (iy[i] - l[i]) * rate;
}

// Each node's place in the pool (kept while the orders of the nodes stay
// those of the last step), and its pivot block before elimination.
void TreeDynamics::layOut(Island& island) {
    if (!laidOutAsBefore(island, pool_.data())) placeNodes(island);
    loadPivotBlocks(island);
}

// Whether the nodes still lie where the last layout put them: the same
// pool, and each joint node of the order it had (a body's is always six).
bool TreeDynamics::laidOutAsBefore(Island& island, const dReal* pool) {
    bool same = island.laidOutIn == pool && island.laidOutDims.size() == island.nodes.size();
    for (std::size_t k = 0; same && k < island.nodes.size(); ++k) same = island.laidOutDims[k] == island.nodes[k].dim;
    return same;
}

void TreeDynamics::placeNodes(Island& island) {
    std::size_t size = 0;
    for (const Node& node : island.nodes) {
        const int p = node.parent < 0 ? 0 : island.nodes[std::size_t(node.parent)].dim;
        size += std::size_t(node.dim * (node.dim + p + 2));
    }
    if (pool_.size() < size) pool_.resize(size);
    dReal* next = pool_.data();
    island.laidOutDims.clear();
    for (Node& node : island.nodes) {
        const int n = node.dim;
        const int p = node.parent < 0 ? 0 : island.nodes[std::size_t(node.parent)].dim;
        node.kernels = node.parent < 0 ? nullptr : kernelsOf(n, p);
        node.d = next;
        node.inverse = node.d + n * n;
        node.h = node.inverse + n;
        node.x = node.h + n * p;
        next = node.x + n;
        island.laidOutDims.push_back(n);
    }
    island.laidOutIn = pool_.data();
}

// A body's mass matrix, a joint node's negated CFM.
KORVO_VECTOR_CLONES void TreeDynamics::loadPivotBlocks(Island& island) const {
    for (Node& node : island.nodes) {
        const int n = node.dim;
        for (int i = 0; i < n * n; ++i) node.d[i] = 0;
        if (node.body >= 0) {
            const Body& b = island.bodies[std::size_t(node.body)];
            for (int i = 0; i < 3; ++i) {
                node.d[i * 6 + i] = b.mass.mass;
                for (int j = 0; j < 3; ++j) node.d[(3 + i) * 6 + 3 + j] = b.inertia[i * 3 + j];
            }
        } else {
            for (int i = 0; i < n; ++i) node.d[i * n + i] = -rows_[std::size_t(node.firstRow + i)].cfm;
        }
    }
}

// From the leaves to the root: each node's pivot block, less what its
// children passed up, factorised, and its coupling to its parent and its
// right-hand side solved through it and passed up in turn.
bool TreeDynamics::factor(Island& island) const {
    for (std::size_t k = island.nodes.size(); k-- > 0;) {
        Node& node = island.nodes[k];
        const int n = node.dim;
        if (node.parent < 0) {
            if (!factorLdlt<0>(node.d, node.inverse, node.body >= 0, n)) return false;
            continue;
        }
        Node& parent = island.nodes[std::size_t(node.parent)];
        gatherCoupling(island, node, parent);
        if (!node.kernels->eliminate(node.d, node.inverse, node.h, node.x, parent.d, parent.x, node.body >= 0, n,
                                     parent.dim))
            return false;
    }
    return true;
}

// H(node, parent) into the node's h: a joint node's rows on its parent
// body, a row of six each, or a body's columns of its parent joint node's
// rows. Each joint of a joint node acts on the body above it and on the
// one beneath, once each.
KORVO_VECTOR_CLONES void TreeDynamics::gatherCoupling(const Island& island, Node& node, const Node& parent) const {
    const bool jointNode = node.body < 0;
    const Node& rowsNode = jointNode ? node : parent;
    const int body = jointNode ? parent.body : node.body;
    const int p = parent.dim;
    for (int q = 0; q < rowsNode.joints; ++q) {
        const Joint& j = island.joints[std::size_t(rowsNode.firstJoint + q)];
        const OdeJointRows::Row* rows = &rows_[std::size_t(j.firstRow)];
        const std::size_t side = j.bodies[0] == body ? offsetof(OdeJointRows::Row, j1) : offsetof(OdeJointRows::Row, j2);
        const int at = j.firstRow - rowsNode.firstRow;
        if (jointNode) {
            dReal* out = node.h + at * 6;
            for (int r = 0; r < j.rows; ++r, out += 6)
                std::memcpy(out, reinterpret_cast<const char*>(&rows[r]) + side, 6 * sizeof(dReal));
        } else {
            for (int r = 0; r < j.rows; ++r) {
                const dReal* jac = reinterpret_cast<const dReal*>(reinterpret_cast<const char*>(&rows[r]) + side);
                dReal* out = node.h + at + r;
                out[0] = jac[0];
                out[p] = jac[1];
                out[2 * p] = jac[2];
                out[3 * p] = jac[3];
                out[4 * p] = jac[4];
                out[5 * p] = jac[5];
            }
        }
    }
}

// The right-hand side r = c/h − J (v/h + M⁻¹ f) of each joint row, which
// the elimination carries up as it goes.
KORVO_VECTOR_CLONES void TreeDynamics::loadRightHandSide(Island& island, dReal h) {
    const dReal rate = 1 / h;
    if (accel_.size() < island.bodies.size() * 6) accel_.resize(island.bodies.size() * 6);
    for (std::size_t k = 0; k < island.bodies.size(); ++k) {
        const Body& b = island.bodies[k];
        dReal* a = &accel_[k * 6];
        for (int i = 0; i < 3; ++i) a[i] = b.f[i] * b.invMass + b.v[i] * rate;
        multiply3(b.invInertia, b.f + 3, a + 3);
        for (int i = 0; i < 3; ++i) a[3 + i] += b.v[3 + i] * rate;
    }
    for (Node& node : island.nodes) {
        if (node.body >= 0) {
            for (int i = 0; i < 6; ++i) node.x[i] = 0;
            continue;
        }
        for (int k = 0; k < node.joints; ++k) {
            const Joint& j = island.joints[std::size_t(node.firstJoint + k)];
            const dReal* a1 = &accel_[std::size_t(j.bodies[0]) * 6];
            const dReal* a2 = j.bodies[1] < 0 ? nullptr : &accel_[std::size_t(j.bodies[1]) * 6];
            dReal* x = node.x + (j.firstRow - node.firstRow);
            for (int r = 0; r < j.rows; ++r) {
                const OdeJointRows::Row& row = rows_[std::size_t(j.firstRow + r)];
                dReal s = row.rhs;
                for (int c = 0; c < 6; ++c) s -= row.j1[c] * a1[c];
                if (a2)
                    for (int c = 0; c < 6; ++c) s -= row.j2[c] * a2[c];
                x[r] = -s;
            }
        }
    }
}

// The backward sweep from the root, once the elimination has passed the
// right-hand side up; λ is left in the joint nodes.
void TreeDynamics::solveDownwards(Island& island) const {
    for (Node& node : island.nodes) {
        if (node.parent < 0) {
            solveLdlt<0>(node.d, node.inverse, node.x, node.dim);
            continue;
        }
        const Node& parent = island.nodes[std::size_t(node.parent)];
        node.kernels->down(node.d, node.inverse, node.h, parent.x, node.x, node.dim, parent.dim);
    }
}

// Whether no bounded row's force left its bounds: where none does, ODE's
// pivoting solver ends at this same solution.
bool TreeDynamics::withinBounds(const Island& island) const {
    for (const Node& node : island.nodes) {
        if (node.body >= 0) continue;
        for (int i = 0; i < node.dim; ++i) {
            const OdeJointRows::Row& row = rows_[std::size_t(node.firstRow + i)];
            const dReal lambda = node.x[i];
            if (!std::isfinite(lambda) || lambda < row.lo || lambda > row.hi) return false;
        }
    }
    return true;
}

// The joints' forces onto the bodies (and into their feedback), then
// v += h M⁻¹ (f + Jᵀ λ) and ODE's own move of each body, whose applied
// forces are spent, as after dWorldStep.
KORVO_VECTOR_CLONES void TreeDynamics::integrate(Island& island, dReal h) const {
    for (const Node& node : island.nodes) {
        if (node.body >= 0) continue;
        for (int k = 0; k < node.joints; ++k) {
            const Joint& j = island.joints[std::size_t(node.firstJoint + k)];
            dReal sum[2][6] = {};
            const dReal* x = node.x + (j.firstRow - node.firstRow);
            const bool second = j.bodies[1] >= 0;
            for (int r = 0; r < j.rows; ++r) {
                const OdeJointRows::Row& row = rows_[std::size_t(j.firstRow + r)];
                const dReal lambda = x[r];
                for (int c = 0; c < 6; ++c) sum[0][c] += row.j1[c] * lambda;
                if (second)
                    for (int c = 0; c < 6; ++c) sum[1][c] += row.j2[c] * lambda;
            }
            for (int e = 0; e < 2; ++e) {
                if (j.bodies[e] < 0) continue;
                Body& b = island.bodies[std::size_t(j.bodies[e])];
                for (int c = 0; c < 6; ++c) b.c[c] += sum[e][c];
            }
            if (dJointFeedback* fb = dJointGetFeedback(j.id)) {
                for (int c = 0; c < 3; ++c) {
                    fb->f1[c] = sum[0][c];
                    fb->t1[c] = sum[0][3 + c];
                    if (!second) continue;
                    fb->f2[c] = sum[1][c];
                    fb->t2[c] = sum[1][3 + c];
                }
            }
        }
    }
    for (Body& b : island.bodies) {
        dReal total[6], dw[3];
        for (int c = 0; c < 6; ++c) total[c] = b.c[c] + b.f[c];
        multiply3(b.invInertia, total + 3, dw);
        dReal v[3], w[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = b.v[i] + h * b.invMass * total[i];
            w[i] = b.v[3 + i] + h * dw[i];
        }
        moveBody(b.id, v, w, h);
        dBodySetForce(b.id, 0, 0, 0);
        dBodySetTorque(b.id, 0, 0, 0);
    }
}

} // namespace zan::Internal
