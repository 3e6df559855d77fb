// The scene export's shapes: one geometry model per leaf shape of an engine
// geometry (and one visual model per shape with render data), owned by a
// member of the body's model or, for a geometry without body, the root's.

#include <stdexcept>
#include <utility>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/LeafShapes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zan/UuidGenerator.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/HeightField.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanUtil/TrimeshReaderWriter.h"

namespace KorvoZan {

namespace {

// A convex reports the same shape type as any triangle mesh, so only the cast can tell them apart.
bool isConvex(const zanCollide::ShapeRef& shape) {
    return dynamic_cast<const zanCollide::Convex*>(shape.get()) != nullptr;
}

// Every byte outside [A-Za-z0-9_-] as "_", so that a name can never
// leave the folder it names a file in.
std::string fileStem(const std::string& name) {
    // Works byte by byte, so a/b.c becomes a_b_c, and a letter of two bytes in UTF-8 becomes two
    // underscores. Different names can thus give one stem, which objFileName resolves.
    std::string stem = name;
    for (char& c : stem) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        if (!kept) {
            c = '_';
        }
    }
    return stem;
}

// A file's absolute path as model text names it: a one-line string, or, for
// a path with a quote or a line feed, a triple-quoted one where that can
// hold the path.
Korvo::Token absolutePathToken(const Internal::ExportNodes& nodes, const std::string& path) {
    if (auto string = Korvo::Token::String(path)) {
        return nodes.token(string->type, string->lexeme);
    }
    throw std::runtime_error("The mesh file " + path + " cannot be named in model text");
}

}  // namespace

// Maps each leaf shape of a geometry. The index belongs to the caller and keeps counting across
// calls: after a geometry with two leaves starting at 0, the next one starts at 2, so equally
// named geometries still get different names.
void ZanToKorvoMapper::mapShapes(const zanCollide::GeometryRef& geometry, const Korvo::ModelDeclPtr& owner,
                                 const Korvo::DocPtr& document, std::size_t& index) {
    zanCollide::ShapeRef shape = geometry->getShape();
    if (!shape) {
        return;
    }
    Internal::LeafShapes leaves;
    // Starts from the identity, so each leaf's matrix is its place within the geometry.
    Internal::collectLeafShapes(shape, zan::AffineMatrix4x4(), leaves);
    for (const auto& [leaf, in_geometry] : leaves) {
        mapLeafShape(leaf, in_geometry, geometry, owner, document, index);
        // Advances for a leaf that is left out as well, so the numbers may have gaps.
        ++index;
    }
}

// Writes the contact geometry of one leaf and, if it has render data, a visual one beside it.
void ZanToKorvoMapper::mapLeafShape(const zanCollide::ShapeRef& shape, const zan::AffineMatrix4x4& in_geometry,
                                    const zanCollide::GeometryRef& geometry, const Korvo::ModelDeclPtr& owner,
                                    const Korvo::DocPtr& document, std::size_t index) {
    // No contact geometry type holds a height field; only a terrain does.
    if (dynamic_cast<const zanCollide::HeightField*>(shape.get())) {
        leaveOut("the height field of geometry " + engineName(geometry->getName(), geometry->getUuid()));
        return;
    }
    const bool cached = trimesh_mode == ZanToKorvoTrimeshMode::CACHED;
    if (cached && regenerate_shape_uuids) {
        // This changes the engine's own shape. It has to come before the UUID is read below,
        // because the names and the annotation must carry the new one.
        shape->setUuid(zan::UuidGenerator().generate());
    }
    const std::string uuid = shape->getUuid().str();
    const std::string name = nameWithIndexOrUuid(geometry->getName(), index, shape->getUuid());
    const std::string member = claimIdentifier(owner->getName() + "_" + name, uuid);
    // Records the path by which an oriented friction model can later name this shape.
    insertZanShapeIdentifier(geometry, shape, member);
    // A cached mesh is named by its UUID alone; the engine mapping takes
    // the shape itself from the cache.
    const bool byUuid = cached && shape->getType() == zanCollide::Shape::TRIMESH;
    // The transform joins the leaf's place in the geometry with the geometry's own, since the
    // exported model hangs directly on its owner and the levels between are gone.
    auto model = mapContactGeometry(member, byUuid ? "ContactGeometry" : geometryType(shape), document, owner,
                                    geometry, shape, in_geometry * geometry->getLocalTransform(), byUuid);
    // A mesh named by its UUID gets no vertices, indices or file. In cached mode other shapes,
    // such as boxes, still get their dimensions here.
    if (!byUuid) {
        mapShape(shape, model, document);
    }
    if (shape->getRenderData()) {
        // The extra word keeps it apart from the contact geometry: for owner arm and name box_0
        // they ask for arm_visual_box_0 and arm_box_0.
        const std::string visual = claimIdentifier(owner->getName() + "_visual_" + name, uuid);
        mapVisualGeometry(visual, "Geometry", document, owner, geometry, shape, geometry->getLocalTransform(), cached);
    }
}

// Names the type that mapShape then fills with members, so the two must choose alike: convex
// first, then by mesh mode. A shape that isn't a mesh uses the engine's type name as the model's.
std::string ZanToKorvoMapper::geometryType(const zanCollide::ShapeRef& shape) const {
    if (shape->getType() != zanCollide::Shape::TRIMESH) {
        return shape->getTypeName();
    }
    if (isConvex(shape)) {
        return "ConvexMesh";
    }
    switch (trimesh_mode) {
        case ZanToKorvoTrimeshMode::OBJ_EXPORT: return "ExternalTriMeshGeometry";
        case ZanToKorvoTrimeshMode::INLINE: return "TriMesh";
        default: return "TriMeshGeometry";
    }
}

Korvo::ModelDeclPtr ZanToKorvoMapper::mapContactGeometry(const std::string& member, const std::string& type,
                                                         const Korvo::DocPtr& document,
                                                         const Korvo::ModelDeclPtr& owner,
                                                         const zanCollide::GeometryRef& geometry,
                                                         const zanCollide::ShapeRef& shape,
                                                         const zan::AffineMatrix4x4& transform, bool annotate) {
    exporting = member;
    auto model = mapGeometry(member, identifiers({"Physics3D", "Charges", type}), document, owner, geometry,
                             shape, transform, annotate, false);
    // Written only when collisions are off; otherwise the member is left to the type's own value.
    if (!geometry->getEnableCollisions()) {
        model->appendToMembers(boolAssignment("enable_collisions", false));
    }
    return model;
}

// A visual geometry shares mapGeometry but gets no material, no collision flag and no entry in
// geometry_paths.
Korvo::ModelDeclPtr ZanToKorvoMapper::mapVisualGeometry(const std::string& member, const std::string& type,
                                                        const Korvo::DocPtr& document,
                                                        const Korvo::ModelDeclPtr& owner,
                                                        const zanCollide::GeometryRef& geometry,
                                                        const zanCollide::ShapeRef& shape,
                                                        const zan::AffineMatrix4x4& transform, bool annotate) {
    exporting = member;
    return mapGeometry(member, identifiers({"Visuals", "Geometries", type}), document, owner, geometry,
                       shape, transform, annotate, true);
}

// Writes a geometry in two parts: a model of its own in the document, which holds the transform
// and the shape, and a member of the same name in the owner, which instantiates it. The model is
// returned so that the caller can add the dimensions.
Korvo::ModelDeclPtr ZanToKorvoMapper::mapGeometry(const std::string& member,
                                                  const std::vector<Korvo::Token>& type_segments,
                                                  const Korvo::DocPtr& document, const Korvo::ModelDeclPtr& owner,
                                                  const zanCollide::GeometryRef& geometry,
                                                  const zanCollide::ShapeRef& shape,
                                                  const zan::AffineMatrix4x4& transform, bool annotate, bool visual) {
    auto model = declaredModel(member, type_segments);
    models_by_name.emplace(member, model);
    document->appendToMembers(model);
    for (const auto& entry : mapLocalTransform(transform)) {
        model->appendToMembers(entry);
    }
    auto owner_member = instanceMember(member, {identifier(member)});
    owner_member->setOwningModel(owner);
    owner->appendToMembers(owner_member);
    if (!visual) {
        // The path from the root to the new member: what current_path holds now, plus the member.
        // It is a copy, so current_path stays as it was for the next geometry.
        std::vector<Korvo::Token> path = current_path;
        path.push_back(identifier(member));
        // mapCollisionGroups lists a group's geometries from these entries, one per leaf shape.
        geometry_paths.emplace_back(geometry, std::move(path));
    }
    if (annotate) {
        // Carries the UUID by which a cached shape is found again, so it must be that of the shape
        // and not of the geometry.
        auto uuid = stringAnnotation("uuid", shape->getUuid().str());
        uuid->setOwningModel(model);
        model->appendToAnnotations(uuid);
    }
    if (!visual && geometry->getMaterial()) {
        // A material that wasn't mapped is passed over without a message, and the geometry is
        // written without one.
        auto found = material_names.find(geometry->getMaterial()->getUuid().str());
        if (found != material_names.end()) {
            model->appendToMembers(symbolAssignment("material", found->second));
        }
    }
    return model;
}

// Adds the dimensions or the mesh to a model made by mapGeometry. The static casts rely on the
// shape's type tag, so each case must cast to the class that goes with its tag.
void ZanToKorvoMapper::mapShape(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model,
                                const Korvo::DocPtr&) {
    switch (shape->getType()) {
        case zanCollide::Shape::BOX: {
            // The engine keeps half extents and the model full sizes: (0.5, 1, 2) becomes (1, 2,
            // 4).
            const zan::Vec3& half = static_cast<const zanCollide::Box*>(shape.get())->getHalfExtents();
            model->appendToMembers(realAssignment("size.x", 2 * half.x()));
            model->appendToMembers(realAssignment("size.y", 2 * half.y()));
            model->appendToMembers(realAssignment("size.z", 2 * half.z()));
            return;
        }
        case zanCollide::Shape::CYLINDER:
        case zanCollide::Shape::CAPSULE: {
            // Both shapes are read through their common base, as radius and height are all that is
            // written for either.
            const auto* axial = static_cast<const zanCollide::AxialShape*>(shape.get());
            model->appendToMembers(realAssignment("radius", axial->getRadius()));
            model->appendToMembers(realAssignment("height", axial->getHeight()));
            return;
        }
        case zanCollide::Shape::SPHERE:
            model->appendToMembers(
                realAssignment("radius", static_cast<const zanCollide::Sphere*>(shape.get())->getRadius()));
            return;
        case zanCollide::Shape::TRIMESH:
            // A convex is written inline whatever the mesh mode, and without indices: its vertices
            // are enough to define the hull.
            if (isConvex(shape)) {
                mapMeshInline(shape, model, false);
            } else if (trimesh_mode == ZanToKorvoTrimeshMode::OBJ_EXPORT) {
                mapMeshToObjFile(shape, model);
            } else if (trimesh_mode == ZanToKorvoTrimeshMode::INLINE) {
                mapMeshInline(shape, model, true);
            }
            return;
        // Any other shape keeps just its type and transform.
        default:
            return;
    }
}

// Gives each mesh file a name not yet used in this export. Models a.b and a/b share the stem a_b,
// so the first gets a_b.obj and the second a_b_2.obj.
std::string ZanToKorvoMapper::objFileName(const std::string& model_name) {
    const std::string stem = fileStem(model_name);
    std::string file = stem + ".obj";
    for (std::size_t count = 2; obj_file_names.count(file) != 0; ++count) {
        file = stem + "_" + std::to_string(count) + ".obj";
    }
    // Must be entered before returning, or the next model with this stem would overwrite the file.
    obj_file_names.insert(file);
    return file;
}

// Writes the mesh to a file of its own in the export folder and lets the model refer to it by
// path. Either failure throws, and the path member is added only once the file is written.
void ZanToKorvoMapper::mapMeshToObjFile(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model) {
    const std::string file = objFileName(model->getName());
    const std::filesystem::path path = export_folder / file;
    // The reference names the file written, whatever the folder's name holds.
    const Korvo::Token named = obj_relative_path
                                   ? token(Korvo::TokenType::AtString, "@\"" + file + "\"")
                                   : absolutePathToken(*this, std::filesystem::absolute(path).string());
    // A file cut short by a full disk would read back as a smaller mesh
    // without a word, so a failed write ends the export.
    std::string reason;
    if (!zanUtil::TrimeshReaderWriter::exportTrimesh(static_cast<const zanCollide::Trimesh*>(shape.get()),
                                                     path.string(), &reason)) {
        throw std::runtime_error("The mesh file " + path.string() + " cannot be written: " + reason);
    }
    model->appendToMembers(valueMember({identifier("path")}, Korvo::Constant::create(named)));
}

// Writes the mesh into the model text itself, as a list of vertices and, if asked, the flat list
// of indices into it.
void ZanToKorvoMapper::mapMeshInline(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model,
                                     bool with_indices) {
    const auto* mesh = static_cast<const zanCollide::Trimesh*>(shape.get());
    if (with_indices) {
        std::vector<Korvo::ExprPtr> indices;
        for (zan::UInt32 index : mesh->getIndices()) {
            indices.push_back(
                Korvo::Constant::create(token(Korvo::TokenType::Number, std::to_string(index))));
        }
        model->appendToMembers(valueMember(
            {identifier("indices")},
            Korvo::Array::create(std::move(indices), Korvo::Token::None(), Korvo::Token::None())));
    }
    std::vector<Korvo::ExprPtr> vertices;
    // Kept in the mesh's own order, because the indices count into this list.
    for (const zan::Vec3& vertex : mesh->getVertices()) {
        // Every call has a callee of its own: analysis binds what it finds
        // on the nodes.
        auto from_xyz = Korvo::MemberAccess::create(
            Korvo::MemberAccess::create(Korvo::Constant::create(identifier("Math")), identifier("Vec3")),
            identifier("fromXYZ"));
        vertices.push_back(Korvo::Call::create(
            std::move(from_xyz), {numberValue(vertex.x(), "vertices"), numberValue(vertex.y(), "vertices"),
                       numberValue(vertex.z(), "vertices")}));
    }
    model->appendToMembers(valueMember(
        {identifier("vertices")}, Korvo::Array::create(std::move(vertices), Korvo::Token::None(), Korvo::Token::None())));
}

// Stores the path that leads from the root to the shape's member. A geometry without a body, or
// whose body has no recorded path, gets the member name alone.
void ZanToKorvoMapper::insertZanShapeIdentifier(const zanCollide::GeometryRef& geometry,
                                                const zanCollide::ShapeRef& shape, const std::string& member) {
    std::string path = member;
    if (const zan::RigidBody* body = geometry->getRigidBody()) {
        auto found = body_paths.find(body);
        if (found != body_paths.end()) {
            path = found->second + "." + member;
        }
    }
    // The key is the address of the shape, so a lookup needs the same shape object and not an
    // equal one. A shape entered twice keeps its first path, as emplace doesn't replace.
    shape_identifiers.emplace(shape.get(), path);
}

}  // namespace KorvoZan
