#pragma once
// Boxes and cylinders as closed triangle lists, wound outwards, and their
// text as the mesh files other tools write: STL in text and in binary, and
// COLLADA with a unit and an up axis of its own.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace zanTest {

struct Triangles {
    struct Point {
        double x, y, z;
    };
    std::vector<Point> vertices;
    std::vector<int> corners;  // three per triangle
};

// A box of the given full edge lengths about its centre.
inline Triangles boxTriangles(double x, double y, double z) {
    Triangles box;
    for (int i = 0; i < 8; ++i)
        box.vertices.push_back({(i & 1 ? 0.5 : -0.5) * x, (i & 2 ? 0.5 : -0.5) * y, (i & 4 ? 0.5 : -0.5) * z});
    box.corners = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return box;
}

// A cylinder about the z axis, its middle at the origin, of `sides` faces.
inline Triangles cylinderTriangles(double radius, double height, int sides = 32) {
    Triangles cylinder;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < sides; ++i) {
        const double angle = 2 * pi * i / sides;
        for (double z : {-0.5 * height, 0.5 * height})
            cylinder.vertices.push_back({radius * std::cos(angle), radius * std::sin(angle), z});
    }
    const int bottom = 2 * sides;
    cylinder.vertices.push_back({0, 0, -0.5 * height});
    cylinder.vertices.push_back({0, 0, 0.5 * height});
    for (int i = 0; i < sides; ++i) {
        const int a = 2 * i, b = 2 * ((i + 1) % sides);
        cylinder.corners.insert(cylinder.corners.end(), {a, b, a + 1, b, b + 1, a + 1, bottom, b, a,
                                                         bottom + 1, a + 1, b + 1});
    }
    return cylinder;
}

inline Triangles::Point normalOf(const Triangles& mesh, std::size_t triangle) {
    const auto& a = mesh.vertices[mesh.corners[3 * triangle]];
    const auto& b = mesh.vertices[mesh.corners[3 * triangle + 1]];
    const auto& c = mesh.vertices[mesh.corners[3 * triangle + 2]];
    const double u[] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[] = {c.x - a.x, c.y - a.y, c.z - a.z};
    Triangles::Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

inline std::string asciiStl(const Triangles& mesh) {
    std::ostringstream text;
    text.precision(9);
    text << "solid part\n";
    for (std::size_t t = 0; t < mesh.corners.size() / 3; ++t) {
        const auto n = normalOf(mesh, t);
        text << "  facet normal " << n.x << ' ' << n.y << ' ' << n.z << "\n    outer loop\n";
        for (int c = 0; c < 3; ++c) {
            const auto& p = mesh.vertices[mesh.corners[3 * t + c]];
            text << "      vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
        text << "    endloop\n  endfacet\n";
    }
    text << "endsolid part\n";
    return text.str();
}

// An 80-byte header that does not start with "solid", the triangle count,
// and per triangle the normal and three corners as 32-bit floats and two
// bytes of attributes.
inline std::string binaryStl(const Triangles& mesh) {
    std::string bytes(80, ' ');
    bytes.replace(0, 11, "binary part");
    auto put = [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    };
    const std::uint32_t count = static_cast<std::uint32_t>(mesh.corners.size() / 3);
    put(&count, 4);
    for (std::uint32_t t = 0; t < count; ++t) {
        const auto n = normalOf(mesh, t);
        const float normal[] = {float(n.x), float(n.y), float(n.z)};
        put(normal, sizeof normal);
        for (int c = 0; c < 3; ++c) {
            const auto& p = mesh.vertices[mesh.corners[3 * t + c]];
            const float corner[] = {float(p.x), float(p.y), float(p.z)};
            put(corner, sizeof corner);
        }
        put("\0\0", 2);
    }
    return bytes;
}

// The mesh written in a file whose lengths count `metresPerUnit` and whose
// up axis is "Z_UP" or "Y_UP": the same solid, z up in metres, however the
// file says it.
inline std::string collada(const Triangles& mesh, double metresPerUnit, const std::string& upAxis) {
    std::ostringstream text;
    text.precision(12);
    text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "  <asset><unit name=\"unit\" meter=\""
         << metresPerUnit << "\"/><up_axis>" << upAxis
         << "</up_axis></asset>\n"
            "  <library_geometries><geometry id=\"part\"><mesh>\n"
            "    <source id=\"part-positions\"><float_array id=\"part-array\" count=\""
         << 3 * mesh.vertices.size() << "\">";
    for (const auto& p : mesh.vertices) {
        const double x = p.x / metresPerUnit, y = p.y / metresPerUnit, z = p.z / metresPerUnit;
        if (upAxis == "Y_UP")
            text << x << ' ' << z << ' ' << -y << ' ';
        else
            text << x << ' ' << y << ' ' << z << ' ';
    }
    text << "</float_array>\n      <technique_common><accessor source=\"#part-array\" count=\"" << mesh.vertices.size()
         << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
            "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
            "    <vertices id=\"part-vertices\"><input semantic=\"POSITION\" source=\"#part-positions\"/></vertices>\n"
            "    <triangles count=\""
         << mesh.corners.size() / 3 << "\"><input semantic=\"VERTEX\" source=\"#part-vertices\" offset=\"0\"/><p>";
    for (int corner : mesh.corners) text << corner << ' ';
    text << "</p></triangles>\n  </mesh></geometry></library_geometries>\n"
            "  <library_visual_scenes><visual_scene id=\"scene\"><node id=\"part-node\">"
            "<instance_geometry url=\"#part\"/></node></visual_scene></library_visual_scenes>\n"
            "  <scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    return text.str();
}

} // namespace zanTest
