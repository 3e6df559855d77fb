#include "internal/MeshFile.h"

#include "internal/RegularFile.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace zan::Internal {
namespace {

// The extensions read, lower case, by which reader, and whether the format
// has an up axis that assimp turns into its own y axis.
struct Format {
    const char* extension;
    bool ours;
    bool yUp;
};
constexpr Format formats[] = {{"obj", true, false}, {"stl", false, false}, {"dae", false, true}};

const Format* formatOf(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Format& format : formats)
        if (extension == format.extension) return &format;
    return nullptr;
}

// Triangles only, every node's transform applied, vertices of one position
// shared; what a collider has no use for (normals, texture coordinates,
// colours, points and lines) is dropped.
constexpr unsigned steps = aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_RemoveComponent |
                           aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;

void configure(Assimp::Importer& importer) {
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                                            aiComponent_COLORS | aiComponent_TEXCOORDS |
                                                            aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
                                                            aiComponent_TEXTURES | aiComponent_LIGHTS |
                                                            aiComponent_CAMERAS | aiComponent_MATERIALS);
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

// assimp turns a file's up axis into its own y; the engine's is z.
Vec3 placed(const aiVector3D& v, bool yUp) {
    return yUp ? Vec3(v.x, -v.z, v.y) : Vec3(v.x, v.y, v.z);
}

bool collect(const aiScene& scene, bool yUp, MeshTriangles& mesh, std::string& error) {
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& part = *scene.mMeshes[m];
        if (mesh.vertices.size() + part.mNumVertices > std::numeric_limits<UInt32>::max()) {
            error = "it holds more vertices than 32-bit indices reach";
            return false;
        }
        const auto first = static_cast<UInt32>(mesh.vertices.size());
        for (unsigned i = 0; i < part.mNumVertices; ++i) mesh.vertices.push_back(placed(part.mVertices[i], yUp));
        for (unsigned f = 0; f < part.mNumFaces; ++f) {
            const aiFace& face = part.mFaces[f];
            if (face.mNumIndices != 3) continue;
            for (unsigned c = 0; c < 3; ++c) mesh.indices.push_back(first + face.mIndices[c]);
        }
    }
    if (mesh.indices.empty()) {
        error = "it holds no triangles";
        return false;
    }
    return true;
}

} // namespace

bool readMeshFile(const std::string& path, MeshTriangles& mesh, std::string& error) {
    const Format* format = formatOf(path);
    if (format && format->ours) return readObjFile(path, mesh, error);
    std::string contents;
    if (!readRegularFile(path, contents, error)) return false;
    if (!format) {
        error = "only .obj, .stl and .dae meshes are read";
        return false;
    }
    // Read from memory, as checked: the reader opens no file of its own, so
    // a file's references to others (materials, textures) are not followed.
    Assimp::Importer importer;
    configure(importer);
    const aiScene* scene = importer.ReadFileFromMemory(contents.data(), contents.size(), steps, format->extension);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        const std::string reason = importer.GetErrorString();
        error = reason.empty() ? "it does not parse" : reason;
        return false;
    }
    return collect(*scene, format->yUp, mesh, error);
}

} // namespace zan::Internal
