#pragma once
// Reading and writing the vertices and triangles of Wavefront OBJ files.

#include "zan/Vec3.h"

#include <string>

namespace zan::Internal {

struct ObjMesh {
    Vec3Vector vertices;
    UInt32Vector indices;
};

// False, with "line N: reason" or why the file cannot be read (it must be a
// regular file of at most MaxFileSize bytes), when it does not give a mesh.
bool readObjFile(const std::string& path, ObjMesh& mesh, std::string& error);
bool writeObjFile(const std::string& path, const Vec3Vector& vertices, const UInt32Vector& indices,
                  std::string& error);

} // namespace zan::Internal
