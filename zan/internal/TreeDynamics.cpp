#include "internal/TreeDynamics.h"

#include <algorithm>
#include <cmath>

namespace zan::Internal {

namespace {

// In place: the unit lower factor below the diagonal, the pivots on it.
inline bool factorLdlt(dReal* a, int n, bool positive) {
    for (int j = 0; j < n; ++j) {
        dReal* rj = a + j * n;
        dReal d = rj[j];
        for (int k = 0; k < j; ++k) d -= rj[k] * rj[k] * a[k * n + k];
        if (!std::isfinite(d) || (positive ? d <= 0 : d >= 0)) return false;
        rj[j] = d;
        for (int i = j + 1; i < n; ++i) {
            dReal* ri = a + i * n;
            dReal s = ri[j];
            for (int k = 0; k < j; ++k) s -= ri[k] * rj[k] * a[k * n + k];
            ri[j] = s / d;
        }
    }
    return true;
}

// x = A⁻¹ x for a factorised A; x strided by `stride`.
void solveLdlt(const dReal* a, int n, dReal* x, int stride) {
    for (int i = 0; i < n; ++i) {
        dReal s = x[i * stride];
        for (int k = 0; k < i; ++k) s -= a[i * n + k] * x[k * stride];
        x[i * stride] = s;
    }
    for (int i = 0; i < n; ++i) x[i * stride] /= a[i * n + i];
    for (int i = n - 1; i >= 0; --i) {
        dReal s = x[i * stride];
        for (int k = i + 1; k < n; ++k) s -= a[k * n + i] * x[k * stride];
        x[i * stride] = s;
    }
}

// X = A⁻¹ X for a factorised A of order n and X of n rows of m.
inline void solveLdltRows(const dReal* a, int n, dReal* x, int m) {
    for (int i = 0; i < n; ++i) {
        dReal* xi = x + i * m;
        for (int k = 0; k < i; ++k) {
            const dReal l = a[i * n + k];
            const dReal* xk = x + k * m;
            for (int c = 0; c < m; ++c) xi[c] -= l * xk[c];
        }
    }
    for (int i = 0; i < n; ++i) {
        const dReal inverse = 1 / a[i * n + i];
        for (int c = 0; c < m; ++c) x[i * m + c] *= inverse;
    }
    for (int i = n - 1; i >= 0; --i) {
        dReal* xi = x + i * m;
        for (int k = i + 1; k < n; ++k) {
            const dReal l = a[k * n + i];
            const dReal* xk = x + k * m;
            for (int c = 0; c < m; ++c) xi[c] -= l * xk[c];
        }
    }
}

// One node's elimination: its pivot block factorised, its coupling to the
// parent solved through it (into h) and passed up into the parent's block,
// whose factorisation reads its lower half alone. Of fixed orders, so that
// the compiler keeps the small blocks in registers; of any order (N = 0,
// with n and p) for the rare joint node of more than six rows.
template <int N, int P>
bool eliminate(dReal* d, const dReal* coupling, dReal* h, dReal* parent, bool positive, int n = N, int p = P) {
    if (N) n = N;
    if (P) p = P;
    if (!factorLdlt(d, n, positive)) return false;
    for (int i = 0; i < n * p; ++i) h[i] = coupling[i];
    solveLdltRows(d, n, h, p);
    for (int i = 0; i < n; ++i) {
        const dReal* hi = coupling + i * p;
        const dReal* ji = h + i * p;
        for (int a = 0; a < p; ++a) {
            dReal* row = parent + a * p;
            const dReal k = hi[a];
            for (int b = 0; b <= a; ++b) row[b] -= k * ji[b];
        }
    }
    return true;
}

using Elimination = bool (*)(dReal*, const dReal*, dReal*, dReal*, bool, int, int);

// The fixed-order elimination for a body (6) beneath a joint node of p
// rows or a joint node of n rows beneath a body, else the general one.
Elimination eliminationOf(int n, int p) {
    static const Elimination bodyUnder[7] = {eliminate<6, 0>, eliminate<6, 1>, eliminate<6, 2>, eliminate<6, 3>,
                                             eliminate<6, 4>, eliminate<6, 5>, eliminate<6, 6>};
    static const Elimination jointUnder[7] = {eliminate<0, 6>, eliminate<1, 6>, eliminate<2, 6>, eliminate<3, 6>,
                                              eliminate<4, 6>, eliminate<5, 6>, eliminate<6, 6>};
    if (n == 6 && p <= 6) return bodyUnder[p];
    if (p == 6 && n <= 6) return jointUnder[n];
    return eliminate<0, 0>;
}

// World = R B Rᵀ, for ODE's rotation (rows of four).
void rotateTensor(const dReal* r, const dReal* body, dReal* world) {
    dReal t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = body[i * 3] * r[j * 4] + body[i * 3 + 1] * r[j * 4 + 1] + body[i * 3 + 2] * r[j * 4 + 2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            world[i * 3 + j] = r[i * 4] * t[j] + r[i * 4 + 1] * t[3 + j] + r[i * 4 + 2] * t[6 + j];
}

bool invertAny3(const dReal* m, dReal* inv) {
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

// A body moved over h at its velocity as ODE's step ends by moving it: the
// angular speed capped, the position, the orientation turned (a finite
// rotation where the body asks for one, about its finite-rotation axis
// alone where it has one), normalised and passed on to its geoms, then the
// velocities damped. ODE's moved callback, which the layer never sets and
// ODE's interface does not read back, is not called.
void moveBody(dBodyID body, dReal h) {
    const dReal* av = dBodyGetAngularVel(body);
    dVector3 w = {av[0], av[1], av[2]};
    const dReal cap = dBodyGetMaxAngularSpeed(body);
    const dReal speed2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (cap < dInfinity && speed2 > cap * cap) {
        const dReal k = cap / std::sqrt(speed2);
        for (int i = 0; i < 3; ++i) w[i] *= k;
        dBodySetAngularVel(body, w[0], w[1], w[2]);
    }
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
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
        const dReal* lv = dBodyGetLinearVel(body);
        if (lv[0] * lv[0] + lv[1] * lv[1] + lv[2] * lv[2] > dBodyGetLinearDampingThreshold(body) * dBodyGetLinearDampingThreshold(body))
            dBodySetLinearVel(body, lv[0] * (1 - linear), lv[1] * (1 - linear), lv[2] * (1 - linear));
    }
    const dReal angular = dBodyGetAngularDamping(body);
    if (angular != 0) {
        av = dBodyGetAngularVel(body);
        if (av[0] * av[0] + av[1] * av[1] + av[2] * av[2] > dBodyGetAngularDampingThreshold(body) * dBodyGetAngularDampingThreshold(body))
            dBodySetAngularVel(body, av[0] * (1 - angular), av[1] * (1 - angular), av[2] * (1 - angular));
    }
}

void multiply3(const dReal* m, const dReal* v, dReal* out) {
    for (int i = 0; i < 3; ++i) out[i] = m[i * 3] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
}

} // namespace

const std::vector<dBodyID>& TreeDynamics::step(dWorldID world, const std::vector<dBodyID>& bodies, dReal h) {
    stepped_.clear();
    if (!OdeJointRows::available()) return stepped_;
    candidates_.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (dBodyIsEnabled(bodies[i]) && !dBodyIsKinematic(bodies[i])) candidates_.emplace_back(bodies[i], int(i));
    std::sort(candidates_.begin(), candidates_.end());
    member_.assign(bodies.size(), -1);
    done_.assign(bodies.size(), 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (done_[i] || candidateOf(bodies[i]) < 0) continue;
        const bool tree = collect(bodies[i]);
        for (const Body& b : bodies_) done_[std::size_t(candidateOf(b.id))] = 1;
        if (!tree || joints_.empty() || !readRows(world, h)) continue;
        loadBodies(world, h);
        buildNodes();
        if (!factor()) continue;
        solve(h);
        if (!withinBounds()) continue;
        integrate(h);
        for (const Body& b : bodies_) stepped_.push_back(b.id);
    }
    return stepped_;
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
    bodies_.push_back(Body{start, -1, 0, {}, {}, {}, {}, {}});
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

// Visits the body's joints not seen yet: a joint to a new body makes the
// joint node between them and the new body's node beneath it; another joint
// between the same two bodies joins that joint node; any other joint to a
// body already reached closes a loop.
// A joint node, holding no body yet, beneath the body's own node.
int TreeDynamics::addJointNodeBelow(int body) {
    Node group{};
    group.firstJoint = -1;
    group.parent = bodies_[std::size_t(body)].node;
    group.body = -1;
    nodes_.push_back(group);
    return int(nodes_.size()) - 1;
}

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
            bodies_.push_back(Body{other, int(nodes_.size()), 0, {}, {}, {}, {}, {}});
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

// Each joint node's rows, read joint by joint in the order of the nodes, so
// that a node's rows lie together.
bool TreeDynamics::readRows(dWorldID world, dReal h) {
    grouped_.assign(nodes_.size() + 1, 0);
    for (const Joint& j : joints_) ++grouped_[std::size_t(j.node) + 1];
    for (std::size_t n = 1; n < grouped_.size(); ++n) grouped_[n] += grouped_[n - 1];
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        nodes_[n].firstJoint = grouped_[n];
        nodes_[n].joints = 0;
    }
    std::vector<Joint> ordered(joints_.size());
    for (const Joint& j : joints_) {
        Node& node = nodes_[std::size_t(j.node)];
        ordered[std::size_t(node.firstJoint + node.joints++)] = j;
    }
    joints_.swap(ordered);
    rows_.resize(joints_.size() * OdeJointRows::MAX_ROWS);
    int row = 0;
    for (Node& node : nodes_) {
        if (node.body >= 0) continue;
        node.firstRow = row;
        for (int k = 0; k < node.joints; ++k) {
            Joint& j = joints_[std::size_t(node.firstJoint + k)];
            const int m = OdeJointRows::read(j.id, world, h, &rows_[std::size_t(row)]);
            if (m < 0) return false;
            for (int i = row; i < row + m; ++i)
                if (rows_[std::size_t(i)].findex >= 0) return false;
            j.firstRow = row;
            j.rows = m;
            dBodyID ends[2];
            OdeJointRows::bodiesOf(j.id, ends);
            for (int e = 0; e < 2; ++e) j.bodies[e] = ends[e] ? member_[std::size_t(candidateOf(ends[e]))] : -1;
            row += m;
        }
        node.dim = row - node.firstRow;
        if (node.dim > MAX_NODE) return false;
    }
    rows_.resize(std::size_t(row));
    return true;
}

// Each body's mass, inertia and velocity in the world, and the force on it
// as dWorldStep takes it: the applied force with gravity, the applied
// torque and ODE's gyroscopic one.
void TreeDynamics::loadBodies(dWorldID world, dReal h) {
    dVector3 gravity;
    dWorldGetGravity(world, gravity);
    for (Body& b : bodies_) {
        dMass mass;
        dBodyGetMass(b.id, &mass);
        b.invMass = 1 / mass.mass;
        dReal local[9], localInverse[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) local[i * 3 + j] = mass.I[i * 4 + j];
        invertAny3(local, localInverse);
        const dReal* r = dBodyGetRotation(b.id);
        rotateTensor(r, local, b.inertia);
        rotateTensor(r, localInverse, b.invInertia);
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
// Ĩ = I − h [L]×, the torque (I Ĩ⁻¹ − 1) L / h, none where Ĩ is singular.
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
    dReal k[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            k[i * 3 + j] = b.inertia[i * 3] * inverse[j] + b.inertia[i * 3 + 1] * inverse[3 + j] +
                           b.inertia[i * 3 + 2] * inverse[6 + j];
    k[0] -= 1;
    k[4] -= 1;
    k[8] -= 1;
    for (int i = 0; i < 3; ++i) l[i] /= h;
    dReal t[3];
    multiply3(k, l, t);
    for (int i = 0; i < 3; ++i) b.f[3 + i] += t[i];
}

// The pivot blocks before elimination: a body's mass matrix, a joint
// node's negated CFM.
void TreeDynamics::buildNodes() {
    std::size_t size = 0;
    for (const Node& node : nodes_) {
        const int p = node.parent < 0 ? 0 : nodes_[std::size_t(node.parent)].dim;
        size += std::size_t(node.dim * (node.dim + p + 1));
    }
    pool_.resize(size);
    dReal* next = pool_.data();
    for (Node& node : nodes_) {
        const int p = node.parent < 0 ? 0 : nodes_[std::size_t(node.parent)].dim;
        node.d = next;
        node.h = node.d + node.dim * node.dim;
        node.x = node.h + node.dim * p;
        next = node.x + node.dim;
    }
    for (Node& node : nodes_) {
        const int n = node.dim;
        for (int i = 0; i < n * n; ++i) node.d[i] = 0;
        if (node.body >= 0) {
            const Body& b = bodies_[std::size_t(node.body)];
            for (int i = 0; i < 3; ++i) {
                node.d[i * 6 + i] = 1 / b.invMass;
                for (int j = 0; j < 3; ++j) node.d[(3 + i) * 6 + 3 + j] = b.inertia[i * 3 + j];
            }
        } else {
            for (int i = 0; i < n; ++i) node.d[i * n + i] = -rows_[std::size_t(node.firstRow + i)].cfm;
        }
    }
}

// H(node, parent): a joint node's rows on its parent body, or a body's
// columns of its parent joint node's rows.
void TreeDynamics::coupling(const Node& node, const Node& parent, dReal* out) const {
    const bool jointNode = node.body < 0;
    const Node& rowsNode = jointNode ? node : parent;
    const int body = jointNode ? parent.body : node.body;
    const int rows = rowsNode.dim;
    for (int i = 0; i < rows * 6; ++i) out[i] = 0;
    for (int k = 0; k < rowsNode.joints; ++k) {
        const Joint& j = joints_[std::size_t(rowsNode.firstJoint + k)];
        for (int e = 0; e < 2; ++e) {
            if (j.bodies[e] != body) continue;
            for (int r = 0; r < j.rows; ++r) {
                const dReal* jac = e == 0 ? rows_[std::size_t(j.firstRow + r)].j1 : rows_[std::size_t(j.firstRow + r)].j2;
                const int row = j.firstRow - rowsNode.firstRow + r;
                for (int c = 0; c < 6; ++c) {
                    if (jointNode)
                        out[row * 6 + c] += jac[c];
                    else
                        out[c * rows + row] += jac[c];
                }
            }
        }
    }
}

// From the leaves to the root: each node's pivot block, less what its
// children passed up, factorised, and its coupling to its parent solved
// through it and passed up in turn.
bool TreeDynamics::factor() {
    dReal hp[MAX_NODE * MAX_NODE];
    for (std::size_t k = nodes_.size(); k-- > 0;) {
        Node& node = nodes_[k];
        const int n = node.dim;
        if (node.parent < 0) {
            if (!factorLdlt(node.d, n, node.body >= 0)) return false;
            continue;
        }
        Node& parent = nodes_[std::size_t(node.parent)];
        const int p = parent.dim;
        coupling(node, parent, hp);
        if (!eliminationOf(n, p)(node.d, hp, node.h, parent.d, node.body >= 0, n, p)) return false;
    }
    return true;
}

// The right-hand side r = c/h − J (v/h + M⁻¹ f) of each joint row, then
// the two sweeps through the factors; λ is left in the joint nodes.
void TreeDynamics::solve(dReal h) {
    const dReal rate = 1 / h;
    std::vector<dReal>& accel = accel_;
    accel.resize(bodies_.size() * 6);
    for (std::size_t k = 0; k < bodies_.size(); ++k) {
        const Body& b = bodies_[k];
        dReal* a = &accel[k * 6];
        for (int i = 0; i < 3; ++i) a[i] = b.f[i] * b.invMass + b.v[i] * rate;
        multiply3(b.invInertia, b.f + 3, a + 3);
        for (int i = 0; i < 3; ++i) a[3 + i] += b.v[3 + i] * rate;
    }
    for (Node& node : nodes_) {
        for (int i = 0; i < node.dim; ++i) node.x[i] = 0;
        if (node.body >= 0) continue;
        for (int k = 0; k < node.joints; ++k) {
            const Joint& j = joints_[std::size_t(node.firstJoint + k)];
            for (int r = 0; r < j.rows; ++r) {
                const OdeJointRows::Row& row = rows_[std::size_t(j.firstRow + r)];
                dReal s = row.rhs;
                for (int e = 0; e < 2; ++e) {
                    if (j.bodies[e] < 0) continue;
                    const dReal* jac = e == 0 ? row.j1 : row.j2;
                    const dReal* a = &accel[std::size_t(j.bodies[e]) * 6];
                    for (int c = 0; c < 6; ++c) s -= jac[c] * a[c];
                }
                node.x[j.firstRow - node.firstRow + r] = -s;
            }
        }
    }
    for (std::size_t k = nodes_.size(); k-- > 0;) {
        const Node& node = nodes_[k];
        if (node.parent < 0) continue;
        Node& parent = nodes_[std::size_t(node.parent)];
        for (int a = 0; a < parent.dim; ++a) {
            dReal s = 0;
            for (int i = 0; i < node.dim; ++i) s += node.h[i * parent.dim + a] * node.x[i];
            parent.x[a] -= s;
        }
    }
    for (Node& node : nodes_) {
        solveLdlt(node.d, node.dim, node.x, 1);
        if (node.parent < 0) continue;
        const Node& parent = nodes_[std::size_t(node.parent)];
        for (int i = 0; i < node.dim; ++i) {
            dReal s = 0;
            for (int a = 0; a < parent.dim; ++a) s += node.h[i * parent.dim + a] * parent.x[a];
            node.x[i] -= s;
        }
    }
}

// Whether no bounded row's force left its bounds: where none does, ODE's
// pivoting solver ends at this same solution.
bool TreeDynamics::withinBounds() const {
    for (const Node& node : nodes_) {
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
void TreeDynamics::integrate(dReal h) {
    for (const Node& node : nodes_) {
        if (node.body >= 0) continue;
        for (int k = 0; k < node.joints; ++k) {
            const Joint& j = joints_[std::size_t(node.firstJoint + k)];
            dReal sum[2][6] = {};
            for (int r = 0; r < j.rows; ++r) {
                const OdeJointRows::Row& row = rows_[std::size_t(j.firstRow + r)];
                const dReal lambda = node.x[j.firstRow - node.firstRow + r];
                for (int c = 0; c < 6; ++c) {
                    sum[0][c] += row.j1[c] * lambda;
                    sum[1][c] += row.j2[c] * lambda;
                }
            }
            for (int e = 0; e < 2; ++e) {
                if (j.bodies[e] < 0) continue;
                Body& b = bodies_[std::size_t(j.bodies[e])];
                for (int c = 0; c < 6; ++c) b.c[c] += sum[e][c];
            }
            if (dJointFeedback* fb = dJointGetFeedback(j.id)) {
                for (int c = 0; c < 3; ++c) {
                    fb->f1[c] = sum[0][c];
                    fb->t1[c] = sum[0][3 + c];
                    if (j.bodies[1] < 0) continue;
                    fb->f2[c] = sum[1][c];
                    fb->t2[c] = sum[1][3 + c];
                }
            }
        }
    }
    for (Body& b : bodies_) {
        dReal total[6], dw[3];
        for (int c = 0; c < 6; ++c) total[c] = b.c[c] + b.f[c];
        multiply3(b.invInertia, total + 3, dw);
        dBodySetLinearVel(b.id, b.v[0] + h * b.invMass * total[0], b.v[1] + h * b.invMass * total[1],
                          b.v[2] + h * b.invMass * total[2]);
        dBodySetAngularVel(b.id, b.v[3] + h * dw[0], b.v[4] + h * dw[1], b.v[5] + h * dw[2]);
        moveBody(b.id, h);
        dBodySetForce(b.id, 0, 0, 0);
        dBodySetTorque(b.id, 0, 0, 0);
    }
}

} // namespace zan::Internal
