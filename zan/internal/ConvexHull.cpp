/*
 * Grows a hull from a starting tetrahedron: four points far apart are picked, then the others are
 * added one at a time, each replacing the faces it sees with new ones that meet at it. Faces hold
 * indices into the deduplicated points and stay wound outward, which the visibility test relies
 * on. The caller's hull is written only on success; a failure sets just the error.
 */
#include "internal/ConvexHull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace zan::Internal {
namespace {

using Face = std::array<std::size_t, 3>;

Vec3 faceNormal(const Vec3Vector& p, const Face& f) {
    return (p[f[1]] - p[f[0]]) ^ (p[f[2]] - p[f[0]]);
}

// Signed distance of q above the face's plane (times the normal's length).
Real above(const Vec3Vector& p, const Face& f, const Vec3& q) {
    return faceNormal(p, f) * (q - p[f[0]]);
}

// Starting below zero lets a distance of zero win, so index 0 comes back when all distances are
// zero; ties go to the lowest index.
std::size_t farthestFrom(const Vec3Vector& p, const std::function<Real(const Vec3&)>& distance) {
    std::size_t best = 0;
    Real bestDistance = -1;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Real d = distance(p[i]);
        if (d > bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

Vec3Vector uniquePoints(const Vec3Vector& points) {
    Vec3Vector unique;
    std::set<Vec3> seen;
    for (const Vec3& v : points)
        if (v.isFinite() && seen.insert(v).second) unique.push_back(v);
    return unique;
}

// Adds point i: faces that see it go, and the horizon is closed with new
// faces through it.
void addPoint(const Vec3Vector& p, std::size_t i, Real tolerance, std::vector<Face>& faces) {
    std::vector<Face> kept;
    std::set<std::pair<std::size_t, std::size_t>> visibleEdges;
    for (const Face& f : faces) {
        Real n = faceNormal(p, f).length();
        // above() grows with the normal's length n, so the tolerance is scaled alike: with n = 6
        // and a tolerance of 2e-9 the threshold is 1.2e-8.
        if (above(p, f, p[i]) > tolerance * n) {
            for (int e = 0; e < 3; ++e) visibleEdges.insert({f[e], f[(e + 1) % 3]});
        } else {
            kept.push_back(f);
        }
    }
    if (visibleEdges.empty()) return;
    // An edge between two visible faces occurs in both directions and goes with them. One without
    // its reverse borders a kept face, and keeping its direction winds the new face outward.
    for (const auto& [a, b] : visibleEdges)
        if (!visibleEdges.count({b, a})) kept.push_back({a, b, i});
    faces = std::move(kept);
}

} // namespace

bool buildConvexHull(const Vec3Vector& points, ConvexHull& hull, std::string& error) {
    for (const Vec3& v : points) {
        if (!isShapePoint(v)) {
            error = "a point is not finite or lies too far from the origin";
            return false;
        }
    }
    Vec3Vector p = uniquePoints(points);
    if (p.size() < 4) {
        error = "fewer than four distinct points";
        return false;
    }
    Real extent = 0;
    for (const Vec3& v : p) extent = std::max(extent, (v - p[0]).length());
    Real tolerance = extent * 1e-9;

    std::size_t a = 0;
    std::size_t b = farthestFrom(p, [&](const Vec3& v) { return (v - p[a]).length(); });
    Vec3 ab = (p[b] - p[a]).normal();
    std::size_t c = farthestFrom(p, [&](const Vec3& v) { return ((v - p[a]) ^ ab).length(); });
    Vec3 n = ((p[b] - p[a]) ^ (p[c] - p[a])).normal();
    std::size_t d = farthestFrom(p, [&](const Vec3& v) { return std::abs((v - p[a]) * n); });
    if ((p[b] - p[a]).length() <= tolerance || ((p[c] - p[a]) ^ ab).length() <= tolerance ||
        std::abs((p[d] - p[a]) * n) <= tolerance) {
        error = "the points are coplanar and enclose no volume";
        return false;
    }

    std::vector<Face> faces;
    // Winds each face away from the opposite corner: with d on the side n points to, the base is
    // a, c, b, whose normal is opposite to n.
    if ((p[d] - p[a]) * n > 0)
        faces = {Face{a, c, b}, Face{a, b, d}, Face{b, c, d}, Face{c, a, d}};
    else
        faces = {Face{a, b, c}, Face{a, d, b}, Face{b, d, c}, Face{c, d, a}};
    for (std::size_t i = 0; i < p.size(); ++i)
        if (i != a && i != b && i != c && i != d) addPoint(p, i, tolerance, faces);

    // Points that no final face uses get no number; vertices come in order of first use.
    std::map<std::size_t, UInt32> renumber;
    hull = ConvexHull();
    for (const Face& f : faces) {
        for (std::size_t v : f) {
            auto [it, added] = renumber.emplace(v, UInt32(hull.vertices.size()));
            if (added) hull.vertices.push_back(p[v]);
            hull.triangles.push_back(it->second);
        }
    }
    return true;
}

} // namespace zan::Internal
