#pragma once
// Builds triangle meshes from vertex and index lists or from mesh files (OBJ,
// STL, COLLADA), and writes them as OBJ files. Vertices are transformed as row vectors:
// v * transform + translation. A mesh that cannot be built is logged and
// yields null.

#include "zan/Matrix3x3.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Trimesh.h"

#include <string>

namespace zanUtil {

class TrimeshReaderWriter {
public:
    enum Options {
        NO_OPTIMIZATION = 0,
        // Vertices with equal coordinates become one, so that triangles
        // share their edges.
        REMOVE_DUPLICATE_VERTICES = 64
    };

    static zan::ref_ptr<zanCollide::Trimesh> createTrimesh(const zan::Vec3Vector& vertices,
                                                           const zan::UInt32Vector& indices,
                                                           unsigned options = REMOVE_DUPLICATE_VERTICES,
                                                           const zan::Matrix3x3& transform = zan::Matrix3x3(),
                                                           const zan::Vec3& translation = zan::Vec3());
    static zan::ref_ptr<zanCollide::Trimesh> createTrimesh(const zan::Vec3Vector* vertices,
                                                           const zan::UInt32Vector* indices,
                                                           unsigned options = REMOVE_DUPLICATE_VERTICES,
                                                           const zan::Matrix3x3& transform = zan::Matrix3x3(),
                                                           const zan::Vec3& translation = zan::Vec3());
    // Reads the triangles of an OBJ, STL (text or binary) or COLLADA file,
    // known by its extension in any case; polygons are split into triangles,
    // and a COLLADA file's unit and up axis are applied (its up axis becomes
    // z). The file must be a regular file of at most 256 MiB. When no mesh
    // comes of it, why is logged and, given `error`, also put there.
    static zan::ref_ptr<zanCollide::Trimesh> createTrimesh(const std::string& filename,
                                                           unsigned options = REMOVE_DUPLICATE_VERTICES,
                                                           const zan::Matrix3x3& transform = zan::Matrix3x3(),
                                                           const zan::Vec3& translation = zan::Vec3(),
                                                           std::string* error = nullptr);

    // Writes the mesh's vertices and triangles; false, logged and, given
    // `error`, said there, when the file cannot be written whole (a missing
    // folder, a full disk) or there is no mesh.
    static bool exportTrimesh(const zanCollide::Trimesh* trimesh, const std::string& filename,
                              std::string* error = nullptr);
};

} // namespace zanUtil
