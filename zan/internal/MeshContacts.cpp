#include "internal/MeshContacts.h"

#include <algorithm>
#include <vector>

namespace zan::Internal {
namespace {

// A hull of more face normals than this is bounded by the first of them
// and its box's axes.
constexpr std::size_t MAX_HULL_AXES = 64;

struct Triangle {
    Vec3 p[3];
    Vec3 normal;
    bool valid = false;
};

Triangle triangleOf(dGeomID mesh, int index) {
    dVector3 v0, v1, v2;
    dGeomTriMeshGetTriangle(mesh, index, &v0, &v1, &v2);
    Triangle t;
    t.p[0] = toVec3(v0);
    t.p[1] = toVec3(v1);
    t.p[2] = toVec3(v2);
    const Vec3 n = (t.p[1] - t.p[0]) ^ (t.p[2] - t.p[0]);
    const Real length = n.length();
    if (length > 0 && isFinite(length)) {
        t.normal = n / length;
        t.valid = true;
    }
    return t;
}

// A mesh taken as its convex hull: its points, and bounding planes, each a
// direction with how far the points reach along it (lowest and highest).
struct Hull {
    std::vector<Triangle> triangles;
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    std::vector<Real> low;
    std::vector<Real> high;
    Vec3 centre;
    Real size = 0;
};

void reach(const std::vector<Vec3>& points, const Vec3& axis, Real& low, Real& high) {
    low = high = points.front() * axis;
    for (const Vec3& p : points) {
        const Real d = p * axis;
        low = std::min(low, d);
        high = std::max(high, d);
    }
}

void addAxis(Hull& hull, const Vec3& axis) {
    const bool known = std::any_of(hull.normals.begin(), hull.normals.end(),
                                   [&](const Vec3& n) { return n * axis > 1 - 1e-9; });
    if (!known) hull.normals.push_back(axis);
}

Hull hullOf(dGeomID mesh) {
    Hull hull;
    const int count = dGeomTriMeshGetTriangleCount(mesh);
    bool tooMany = false;
    for (int i = 0; i < count; ++i) {
        const Triangle t = triangleOf(mesh, i);
        hull.points.insert(hull.points.end(), t.p, t.p + 3);
        if (!t.valid) continue;
        hull.triangles.push_back(t);
        if (hull.normals.size() < MAX_HULL_AXES)
            addAxis(hull, t.normal);
        else
            tooMany = true;
    }
    if (tooMany) {
        for (int k = 0; k < 3; ++k) {
            Vec3 axis;
            axis[k] = 1;
            addAxis(hull, axis);
            addAxis(hull, -axis);
        }
    }
    if (hull.points.empty()) return hull;
    for (const Vec3& p : hull.points) hull.centre += p;
    hull.centre = hull.centre / Real(hull.points.size());
    for (const Vec3& n : hull.normals) {
        Real low, high;
        reach(hull.points, n, low, high);
        hull.low.push_back(low);
        hull.high.push_back(high);
        hull.size = std::max(hull.size, high - low);
    }
    return hull;
}

// The part of a polygon on the inner side of the plane p * m <= h.
std::vector<Vec3> clip(const std::vector<Vec3>& polygon, const Vec3& m, Real h) {
    std::vector<Vec3> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& p = polygon[i];
        const Vec3& q = polygon[(i + 1) % polygon.size()];
        const Real dp = p * m - h;
        const Real dq = q * m - h;
        if (dp <= 0) kept.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) kept.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    return kept;
}

bool boxesApart(const Triangle& t, const dReal* box) {
    for (int k = 0; k < 3; ++k) {
        const Real low = std::min({t.p[0][k], t.p[1][k], t.p[2][k]});
        const Real high = std::max({t.p[0][k], t.p[1][k], t.p[2][k]});
        if (high < box[2 * k] || low > box[2 * k + 1]) return true;
    }
    return false;
}

struct Contact {
    Vec3 position;
    Vec3 normal;  // the way the hull moves to part
    Real depth;
};

// The hull's face that meets the triangle's plane (its triangles that look
// most against the plane's normal), clipped by the triangle's sides: its
// corners behind the plane touch the triangle.
void touchFace(const Hull& hull, const Triangle& t, std::vector<Contact>& found) {
    const Real plane = t.p[0] * t.normal;
    Real lowest = 1;
    for (const Triangle& h : hull.triangles) lowest = std::min(lowest, h.normal * t.normal);
    for (const Triangle& h : hull.triangles) {
        if (h.normal * t.normal > lowest + 1e-3) continue;
        std::vector<Vec3> incident(h.p, h.p + 3);
        for (int i = 0; i < 3 && !incident.empty(); ++i) {
            Vec3 side = (t.p[(i + 1) % 3] - t.p[i]) ^ t.normal;
            side.normalize();
            incident = clip(incident, side, t.p[i] * side);
        }
        for (const Vec3& q : incident) {
            const Real depth = plane - q * t.normal;
            if (depth > 0) found.push_back({q, t.normal, depth});
        }
    }
}

// The contacts of the hull with one triangle, seen from its winding's side.
void touchTriangle(const Hull& hull, const Triangle& t, std::vector<Contact>& found) {
    // The triangle's normal: how deep the hull reaches behind its plane.
    const Real plane = t.p[0] * t.normal;
    // A hull whose centre is behind the plane meets the triangle from its
    // back: a side of a closed mesh it rests on, or one it passed through.
    if (hull.centre * t.normal < plane) return;
    Real low, high;
    reach(hull.points, t.normal, low, high);
    if (low > plane || high < plane) return;  // wholly in front, or passed through
    Real best = plane - low;
    Vec3 normal = t.normal;
    std::size_t face = hull.normals.size();
    for (std::size_t k = 0; k < hull.normals.size(); ++k) {
        const Vec3& m = hull.normals[k];
        const Real a = t.p[0] * m, b = t.p[1] * m, c = t.p[2] * m;
        const Real triangleLow = std::min({a, b, c});
        const Real triangleHigh = std::max({a, b, c});
        if (triangleLow > hull.high[k] || triangleHigh < hull.low[k]) return;  // a separating axis
        // The triangle reaches this deep into the hull through its face k;
        // a face that does not look towards the triangle's front cannot
        // part them (the side of a box on a floor of small triangles).
        const Real overlap = hull.high[k] - triangleLow;
        if (overlap < best && -(m * t.normal) > 1e-6) {
            best = overlap;
            normal = -m;
            face = k;
        }
    }
    // Only touching along the axis (a side of a closed mesh flush with the
    // hull's) holds nothing.
    if (!(best > 0)) return;
    if (face == hull.normals.size()) {
        touchFace(hull, t, found);
        return;
    }
    // The part of the triangle inside the hull, as deep as it reaches
    // through the hull's face.
    std::vector<Vec3> inside(t.p, t.p + 3);
    for (std::size_t k = 0; k < hull.normals.size() && !inside.empty(); ++k)
        inside = clip(inside, hull.normals[k], hull.high[k]);
    for (const Vec3& q : inside) {
        const Real depth = hull.high[face] - q * hull.normals[face];
        if (depth > 0) found.push_back({q, normal, depth});
    }
}

// Of many contacts, `room` that span the patch: the deepest first, then
// each time the one farthest from those taken. Contacts at one place (a
// corner shared by two triangles) count once.
std::vector<Contact> spread(std::vector<Contact> found, std::size_t room, Real size) {
    std::vector<Contact> taken;
    if (found.empty() || room == 0) return taken;
    const auto deepest = std::max_element(found.begin(), found.end(),
                                          [](const Contact& x, const Contact& y) { return x.depth < y.depth; });
    taken.push_back(*deepest);
    found.erase(deepest);
    const Real same = 1e-6 * std::max(size, Real(1e-3));
    std::vector<Real> distance(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) distance[i] = (found[i].position - taken[0].position).length();
    while (taken.size() < room) {
        std::size_t farthest = found.size();
        for (std::size_t i = 0; i < found.size(); ++i)
            if (distance[i] > same && (farthest == found.size() || distance[i] > distance[farthest])) farthest = i;
        if (farthest == found.size()) break;
        taken.push_back(found[farthest]);
        for (std::size_t i = 0; i < found.size(); ++i)
            distance[i] = std::min(distance[i], (found[i].position - found[farthest].position).length());
    }
    return taken;
}

bool moves(dGeomID geom) {
    dBodyID body = dGeomGetBody(geom);
    return body && !dBodyIsKinematic(body);
}

// Whether mesh a is the hull of the pair: the moving one; of two moving
// ones, that of fewer triangles, else the upper one (by z, then y, then
// x), so that the choice holds from step to step whatever the order in
// which the broad phase reports the pair.
bool hullIsFirst(dGeomID a, dGeomID b) {
    if (moves(a) != moves(b)) return moves(a);
    const int countA = dGeomTriMeshGetTriangleCount(a);
    const int countB = dGeomTriMeshGetTriangleCount(b);
    if (countA != countB) return countA < countB;
    dReal boxA[6], boxB[6];
    dGeomGetAABB(a, boxA);
    dGeomGetAABB(b, boxB);
    for (int k = 2; k >= 0; --k) {
        const Real centreA = boxA[2 * k] + boxA[2 * k + 1];
        const Real centreB = boxB[2 * k] + boxB[2 * k + 1];
        if (centreA != centreB) return centreA > centreB;
    }
    return true;
}

} // namespace

int MeshContacts::collide(dGeomID a, dGeomID b, int room, dContactGeom* out, int skip) {
    const bool hullIsA = hullIsFirst(a, b);
    const dGeomID hullGeom = hullIsA ? a : b;
    const dGeomID soup = hullIsA ? b : a;
    const Hull hull = hullOf(hullGeom);
    if (hull.points.empty() || hull.normals.empty()) return 0;
    dReal box[6];
    dGeomGetAABB(hullGeom, box);
    std::vector<Contact> found;
    const int count = dGeomTriMeshGetTriangleCount(soup);
    for (int i = 0; i < count; ++i) {
        const Triangle t = triangleOf(soup, i);
        if (t.valid && !boxesApart(t, box)) touchTriangle(hull, t, found);
    }
    const std::vector<Contact> taken = spread(std::move(found), std::size_t(std::max(room, 0)), hull.size);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        auto* contact = reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(out) + i * skip);
        const Vec3 normal = hullIsA ? taken[i].normal : -taken[i].normal;
        for (int k = 0; k < 3; ++k) {
            contact->pos[k] = taken[i].position[k];
            contact->normal[k] = normal[k];
        }
        contact->pos[3] = contact->normal[3] = 0;
        contact->depth = taken[i].depth;
        contact->g1 = a;
        contact->g2 = b;
        contact->side1 = contact->side2 = -1;
    }
    return int(taken.size());
}

} // namespace zan::Internal
