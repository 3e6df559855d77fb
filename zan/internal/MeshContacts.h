#pragma once
// Contacts between two triangle meshes (convex shapes included, as they
// collide as meshes). ODE's own collider of two meshes reports contacts
// along every pair of crossing triangles, with normals that flip from step
// to step and sideways ones as deep as the overlap, which throw stacked
// meshes away. Here the moving mesh (of two, the one of fewer triangles)
// counts as its convex hull and the other as its triangles, one-sided by
// their winding; a triangle the hull's centre is behind is the back of a
// closed mesh and holds nothing. For each triangle, the separating axis of
// least overlap among the triangle's normal and the hull's face normals
// that look towards the triangle's front gives the contact normal. Along
// the triangle's normal, the hull's face that meets it, clipped by the
// triangle's sides, gives the points behind the triangle; along a hull's
// face, the part of the triangle inside the hull does.

#include "internal/Ode.h"

namespace zan::Internal {

class MeshContacts {
public:
    // At most `room` contacts between meshes a and b, ODE's way (the normal
    // points from b into a: a moves along it to part), into `out` with the
    // stride `skip`; returns how many.
    static int collide(dGeomID a, dGeomID b, int room, dContactGeom* out, int skip);
};

} // namespace zan::Internal
