#pragma once
// Writes an engine assembly as a Korvo document, or as model text: a root
// Physics3D.System model with one model per rigid body (with its shapes),
// its observer frames as mate connectors, and its joints of every kind of
// zan/JointKinds.def with their controllers and row softness;
// given a live simulation, also the simulation's materials, contact
// materials and disabled collision-group pairs. The document is built from
// syntax-tree nodes and printed by the printer, never pasted together.
//
// Every identifier of one export is unique: one that is taken already gets
// "_" and the object's UUID text appended, so every name the text refers to
// resolves. Each export starts from empty tables, so a mapper gives the same
// text as a fresh one. Reals are written in fixed notation with `precision`
// digits after the point; an infinity as the largest finite value of its
// sign, and a NaN, which is logged, as 0.
//
// The class is split over sources by concern: ZanToKorvoMapper.cpp (the
// document layout and rigid bodies), ...Names.cpp, ...Values.cpp,
// ...Shapes.cpp, ...Materials.cpp, ...CollisionGroups.cpp and
// ...Constraints.cpp. The engine objects are read only, except that in mode
// CACHED with `regenerate_shape_uuids` each exported shape gets a new UUID.
// One mapper runs one export at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"
#include "korvo.zan/export/EnsureUniqueId.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoTrimeshMode.h"
#include "korvo.zan/JointAxisRows.h"
#include "zan/AffineMatrix4x4.h"
#include "zan/ref_ptr.h"
#include "zan/Frame.h"
#include "zan/Name.h"
#include "zan/RigidBody.h"
#include "zan/SPDMatrix3x3.h"
#include "zan/Uuid.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Shape.h"
#include "zanSDK/Assembly.h"

namespace zan {
// The engine joints of every kind.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    class Joint;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
class ContactMaterial;
class LockController;
class Material;
class RangeController;
class TargetSpeedController;
}  // namespace zan
namespace zanCollide {
class HeightField;
}
namespace zanSDK {
class Simulation;
}
namespace zanTerrain {
class Terrain;
}

namespace KorvoZan {

class ZanToKorvoMapper : private Internal::ExportNodes {
public:
    using FrameGeometryMap = std::unordered_map<const zan::Frame*, zanCollide::Geometry*>;

    // An exporter over a live simulation, which supplies the materials,
    // contact materials and collision groups; the simulation may be null.
    ZanToKorvoMapper(zanSDK::Simulation* simulation, ZanToKorvoTrimeshMode trimesh_mode, std::uint32_t precision = 6,
                     bool discard_rigid_body_positions = false, bool regenerate_shape_uuids = false);
    // An exporter without simulation that writes meshes as .obj files into
    // export_folder, referred to relative to the model file (the
    // at-sign form) or by absolute path.
    ZanToKorvoMapper(const std::string& export_folder, bool obj_relative_path, std::uint32_t precision = 6,
                     bool discard_rigid_body_positions = false, bool regenerate_shape_uuids = false);

    // Names no identifier of later exports takes, besides those the export
    // itself writes and the primitive types: as a rule, the models of the
    // document that imports the scene. An object of such a name is renamed,
    // with a warning.
    void reserveNames(std::vector<std::string> names) { reserved_names = std::move(names); }
    // Every token of later exports stands at this line and column (at none
    // unless set): where the scene is imported.
    using Internal::ExportNodes::placeTokensAt;

    // The document of the assembly, source id "korvo_from_zan": material
    // models, models of free geometries, per body its model and its shape
    // models, contact material models, per joint its controller models and
    // its own model, and last the root system model. A terrain's body is
    // written as the terrain. Sub-assemblies, kinematic locks and velocities
    // are not exported; one warning names what is left out. Two objects of
    // one UUID, or a joint or observer frame on a body outside the assembly,
    // throw std::runtime_error (EnsureUniqueId).
    Korvo::DocPtr assemblyToDocument(const zanSDK::AssemblyRef& assembly);
    // That document printed in list order with four-blank indentation. The
    // document is the caller's, whose unbind cuts its back-links when done.
    std::string assemblyToKorvo(const zanSDK::AssemblyRef& assembly);
    // Adds the frame of every geometry of the assembly tree (free ones, then
    // those of bodies, then sub-assemblies) with its geometry; an entry is
    // never replaced.
    void appendAssemblyFrameGeometryMap(const zanSDK::AssemblyRef& assembly, FrameGeometryMap& frame_geometries);

    // Names (ZanToKorvoMapperNames.cpp). An empty name gives the UUID text;
    // any other has every "." replaced by "_".
    std::string nameOrUuid(const zan::Name& name, const zan::Uuid& uuid) const;
    // The sanitised name, "_" and the index; for an empty name the UUID text.
    std::string nameWithIndexOrUuid(const zan::Name& name, std::size_t index, const zan::Uuid& uuid) const;
    // nameOrUuid, with "_" and the UUID text appended (and a warning) when
    // a model or identifier of that name exists in this export.
    std::string uniqueModelName(const zan::Name& name, const zan::Uuid& uuid);

    // Values (ZanToKorvoMapperValues.cpp): number tokens and assignments to
    // dotted member paths.
    Korvo::Token realToken(double value) const;
    Korvo::VarAssignPtr realAssignment(const std::string& name, double value);
    Korvo::VarAssignPtr realAssignmentIn(const std::vector<Korvo::Token>& prefix, const std::string& name,
                                         double value) const;
    Korvo::VarAssignPtr boolAssignment(const std::string& name, bool value);
    Korvo::VarAssignPtr symbolAssignment(const std::string& name, std::string symbol);
    // e00, e10, e20, e11, e01, e02, e22, e12, e21 below the prefix.
    std::vector<Korvo::VarAssignPtr> mapSPDMatrix3x3(const std::vector<Korvo::Token>& prefix,
                                                     const zan::SPDMatrix3x3& matrix) const;
    // local_transform.position.x ... local_transform.rotation.w.
    std::vector<Korvo::VarAssignPtr> mapLocalTransform(const zan::AffineMatrix4x4& matrix);
    // prefix.position.x ... prefix.rotation.w of the frame's local placement.
    std::vector<Korvo::VarAssignPtr> mapFrame(const zan::ref_ptr<zan::Frame>& frame, const std::string& prefix);

    // The rest of a body's model: kinematics (unless positions are
    // discarded), inertia tensor, mass and shapes.
    void mapRigidBody(const zan::ref_ptr<zan::RigidBody>& body, const Korvo::ModelDeclPtr& model,
                      const Korvo::DocPtr& document);

    // Shapes (ZanToKorvoMapperShapes.cpp): one geometry model per shape of
    // the geometry, composites taken apart into their leaves; `index` runs
    // on over every shape the owner exports.
    void mapShapes(const zanCollide::GeometryRef& geometry, const Korvo::ModelDeclPtr& owner,
                   const Korvo::DocPtr& document, std::size_t& index);
    Korvo::ModelDeclPtr mapContactGeometry(const std::string& member, const std::string& type,
                                           const Korvo::DocPtr& document, const Korvo::ModelDeclPtr& owner,
                                           const zanCollide::GeometryRef& geometry, const zanCollide::ShapeRef& shape,
                                           const zan::AffineMatrix4x4& transform, bool annotate);
    Korvo::ModelDeclPtr mapVisualGeometry(const std::string& member, const std::string& type,
                                          const Korvo::DocPtr& document, const Korvo::ModelDeclPtr& owner,
                                          const zanCollide::GeometryRef& geometry, const zanCollide::ShapeRef& shape,
                                          const zan::AffineMatrix4x4& transform, bool annotate);
    // The dimension members of a box, cylinder, capsule, sphere or mesh.
    void mapShape(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model, const Korvo::DocPtr& document);

    // Materials (ZanToKorvoMapperMaterials.cpp): a const model per
    // material; per contact material a friction model, a surface contact
    // model and its instance in the root. A contact material whose
    // materials or reference body or geometry were not exported is logged
    // and left out.
    void mapMaterial(const zan::Material* material, const Korvo::DocPtr& document);
    void mapContactMaterial(const zan::ContactMaterial* contact_material, const Korvo::ModelDeclPtr& root,
                            const Korvo::DocPtr& document, const FrameGeometryMap& frame_geometries);

    // Disabled collision-group pairs and the groups they name, with the
    // exported contact geometries in each (ZanToKorvoMapperCollisionGroups.cpp).
    void mapCollisionGroups(const Korvo::ModelDeclPtr& root);

    // Joints (ZanToKorvoMapperConstraints.cpp). A frame becomes a mate
    // connector of the model of its body, placed in the body's frame, or
    // without body of the root, placed in the exported assembly's frame;
    // the result refers to it.
    Korvo::ExprPtr mapInteractionFrame(const std::string& name, const zan::Frame& frame,
                                       const zan::ref_ptr<zan::RigidBody>& body);
    void mapHinge(const zan::ref_ptr<zan::Hinge>& joint, const Korvo::ModelDeclPtr& model,
                  const Korvo::DocPtr& document);
    void mapPrismatic(const zan::ref_ptr<zan::Prismatic>& joint, const Korvo::ModelDeclPtr& model,
                      const Korvo::DocPtr& document);
    void mapLock(const zan::ref_ptr<zan::LockJoint>& joint, const Korvo::ModelDeclPtr& model,
                 const Korvo::DocPtr& document);
    void mapCylindrical(const zan::ref_ptr<zan::CylindricalJoint>& joint, const Korvo::ModelDeclPtr& model,
                        const Korvo::DocPtr& document);
    // An enabled controller as a motor, spring or range of the root on the
    // joint's charges; a disabled one writes nothing.
    void mapMotor1D(const zan::TargetSpeedController& controller, const Korvo::ModelDeclPtr& model,
                    const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                    const std::string& type_name, const std::string& suffix);
    void mapLock1D(const zan::LockController& controller, const Korvo::ModelDeclPtr& model,
                   const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                   const std::string& position_name, const std::string& type_name, const std::string& suffix);
    void mapRange1D(const zan::RangeController& controller, const Korvo::ModelDeclPtr& model,
                    const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                    const std::string& type_name, const std::string& suffix);

private:
    // The export's tables, emptied at the start of each export.
    void resetTables();
    // The members of the document, in their order (assemblyToDocument):
    // the body models (with the instances of the root, and the references
    // to the bodies that are not dynamic), the observer frames' connectors
    // and the joint models.
    void buildDocument(const zanSDK::AssemblyRef& assembly, const Korvo::DocPtr& document);
    std::vector<Korvo::ExprPtr> mapRigidBodies(const zanSDK::AssemblyRef& assembly, const Korvo::ModelDeclPtr& root,
                                               const Korvo::DocPtr& document);
    void mapObserverFrames(const zanSDK::AssemblyRef& assembly);
    // What the export leaves out, named for the one warning of the export:
    // the sub-assemblies, the kinematic locks and the velocities.
    void leaveOut(std::string what);
    void leaveOutWhatTheTextCannotHold(const zanSDK::Assembly& assembly);
    // An engine object's name for a message: its name, else its UUID text.
    static std::string engineName(const zan::Name& name, const zan::Uuid& uuid);
    void mapConstraints(const zanSDK::AssemblyRef& assembly, const Korvo::DocPtr& document);
    // `wanted` when no identifier of this export has it yet, else `wanted`,
    // "_" and `tag` (and a count while that is taken too); the result is
    // taken from then on.
    std::string claimIdentifier(const std::string& wanted, const std::string& tag);
    // A number token; a NaN is logged as a fault of `member` of the object
    // being exported and written as 0.
    Korvo::Token numberToken(double value, const std::string& member) const;
    Korvo::ExprPtr numberValue(double value, const std::string& member) const;

    // Shapes.
    // One leaf shape, placed in its geometry by `in_geometry`, and its
    // visual model when it has render data.
    void mapLeafShape(const zanCollide::ShapeRef& shape, const zan::AffineMatrix4x4& in_geometry,
                      const zanCollide::GeometryRef& geometry, const Korvo::ModelDeclPtr& owner,
                      const Korvo::DocPtr& document, std::size_t index);
    // The Physics3D.Charges type of a shape that is not a cached mesh.
    std::string geometryType(const zanCollide::ShapeRef& shape) const;
    Korvo::ModelDeclPtr mapGeometry(const std::string& member, const std::vector<Korvo::Token>& type_segments,
                                    const Korvo::DocPtr& document, const Korvo::ModelDeclPtr& owner,
                                    const zanCollide::GeometryRef& geometry, const zanCollide::ShapeRef& shape,
                                    const zan::AffineMatrix4x4& transform, bool annotate, bool visual);
    void insertZanShapeIdentifier(const zanCollide::GeometryRef& geometry, const zanCollide::ShapeRef& shape,
                                  const std::string& member);
    void mapMeshToObjFile(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model);
    void mapMeshInline(const zanCollide::ShapeRef& shape, const Korvo::ModelDeclPtr& model, bool with_indices);
    std::string objFileName(const std::string& model_name);

    // Terrains (ZanToKorvoMapperTerrain.cpp).
    // The height field of a body that carries nothing else, as a mapped
    // terrain's body does; null for any other body.
    static const zanCollide::HeightField* terrainFieldOf(const zan::RigidBody& body);
    // The simulation's terrain whose geometry that body carries; null
    // without a simulation.
    zanTerrain::Terrain* engineTerrainOf(const zan::RigidBody& body) const;
    // That terrain's name when it has one, else the body's.
    std::string terrainNameOf(const zan::RigidBody& body) const;
    // The Terrain model's placement, grid and depth.
    void mapTerrain(const zan::RigidBody& body, const zanCollide::HeightField& field, const Korvo::ModelDeclPtr& model);

    // Contact materials.
    // Appends the reference to the geometry of the frame to `members` (of
    // the contact material's root member) and turns the direction into the
    // geometry's axes; false, logged, when the geometry was not exported.
    bool appendReferenceGeometryIdentifierAndRotatePrimaryDirection(std::vector<Korvo::VarAssignPtr>& members,
                                                                    const FrameGeometryMap& frame_geometries,
                                                                    const zan::Frame* frame,
                                                                    zan::Vec3& primary_direction);

    // Joints.
    template <typename Joint>
    Korvo::VarAssignPtr mapInteraction(const zan::ref_ptr<Joint>& joint, const Korvo::ModelDeclPtr& model);
    template <typename Joint>
    void mapInteractionRegularization(const zan::ref_ptr<Joint>& joint, std::string damping_type,
                                      std::string deformation_type, const Internal::JointAxisRows& rows,
                                      const Korvo::ModelDeclPtr& model);
    // The controller's root member, or nothing but a log when the root
    // model is missing.
    void appendToRoot(const Korvo::VarAssignPtr& member);
    Korvo::VarAssignPtr chargesOf(const Korvo::VarAssignPtr& joint_member) const;
    Korvo::VarAssignPtr mechanicalDamping(const std::string& name, double damping);

    // Held, so that an exporter outlives no simulation it reads.
    zan::ref_ptr<zanSDK::Simulation> simulation;
    ZanToKorvoTrimeshMode trimesh_mode;
    bool obj_relative_path;
    std::filesystem::path export_folder;
    std::string root_model_name;
    // The exported assembly's frame, in which the reader places the root's
    // connectors.
    zan::ref_ptr<zan::Frame> root_frame;
    // The member paths, within the root, of the exported bodies and of the
    // contact geometries of the exported shapes.
    std::unordered_map<const zan::RigidBody*, std::string> body_paths;
    std::unordered_map<zanCollide::Shape*, std::string> shape_identifiers;
    std::unordered_map<std::string, Korvo::ModelDeclPtr> models_by_name;
    std::unordered_map<std::string, std::string> material_names;
    EnsureUniqueId unique_ids;
    std::uint32_t precision;
    std::vector<Korvo::Token> current_path;
    // The member path of every exported contact geometry, in export order.
    std::vector<std::pair<zanCollide::GeometryRef, std::vector<Korvo::Token>>> geometry_paths;
    bool discard_rigid_body_positions;
    bool regenerate_shape_uuids;
    // Every identifier of the export, and the .obj file names written.
    std::unordered_set<std::string> used_identifiers;
    std::unordered_set<std::string> obj_file_names;
    std::vector<std::string> reserved_names;
    // What is being exported, for the log of a value that cannot be written.
    std::string exporting;
    // What the export leaves out, in the order met.
    std::vector<std::string> left_out;
};

}  // namespace KorvoZan
