#pragma once
// Reading and writing the vertices and triangles of Wavefront OBJ files. Our
// own reader, not assimp's: assimp as packaged reads coordinates in single
// precision, and an OBJ file the exporter writes must read back as the
// doubles it wrote.

#include "zan/Vec3.h"

#include <string>

namespace zan::Internal {

struct MeshTriangles {
    Vec3Vector vertices;
    UInt32Vector indices;
};

// False, with "line N: reason" or why the file cannot be read (it must be a
// regular file of at most MaxFileSize bytes), when it does not give a mesh.
bool readObjFile(const std::string& path, MeshTriangles& mesh, std::string& error);
bool writeObjFile(const std::string& path, const Vec3Vector& vertices, const UInt32Vector& indices,
                  std::string& error);

} // namespace zan::Internal
