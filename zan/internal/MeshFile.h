#pragma once
// Reading the triangles of a mesh file, chosen by the file's extension in
// any case: Wavefront OBJ (ObjFile), STL (text or binary) and COLLADA through
// assimp. A COLLADA file's unit and up axis are applied, so that its up axis
// is the engine's z axis and its lengths are metres.

#include "internal/ObjFile.h"

#include <string>

namespace zan::Internal {

// False, with why (it cannot be read: it must be a regular file of at most
// MaxFileSize bytes; it is of no kind read here; the reader's reason, with
// the line for OBJ; it holds no triangle), when the file gives no mesh.
bool readMeshFile(const std::string& path, MeshTriangles& mesh, std::string& error);

} // namespace zan::Internal
