// The scene export's settings, the document layout and rigid bodies.

#include "korvo.zan/export/ZanToKorvoMapper.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/AssemblyTree.h"
#include "korvo.zan/export/ExportNodes.h"
#include "zan/Constraint.h"
#include "zan/JointKindClasses.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zanSDK/MaterialManager.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Simulation.h"

namespace KorvoZan {

namespace {

// A joint of a kind of the joint-kind table, with or without slack.
bool isJointOfAKind(const zan::Constraint& constraint) {
// Joint is the macro's parameter, so each row of the table expands to a test against its own
// class. A row added to the table extends this test, isSlackJoint and the dispatch in
// mapConstraints together.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    if (dynamic_cast<const zan::Joint*>(&constraint)) return true;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    return false;
}

bool isSlackJoint(const zan::Constraint& constraint) {
// Reads the same table by its SlackJoint column.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    if (dynamic_cast<const zan::SlackJoint*>(&constraint)) return true;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    return false;
}

// Names that an exported object must not take: the members the export
// writes into the root and body models, the receiver that stands for the
// root, and the bundles the text names types from.
const char* const kReservedNames[] = {"this",    "local_transform", "kinematically_controlled", "kinematics",
                                      "inertia", "Math",            "Physics",                  "Physics3D",
                                      "Simulation", "Terrain",      "Visuals"};

// An object whose name was taken, or holds what no identifier holds.
void warnRenamed(const char* what, const std::string& name, const std::string& id) {
    // An unnamed object gets its UUID text as identifier, which is no renaming and gives no
    // warning.
    if (!name.empty() && id != name) {
        SPDLOG_WARN("{} {} renamed to {}", what, name, id);
    }
}

// An assembly with nothing in it, such as the power line of a system
// without drive-train units, loses nothing by staying out.
bool holdsNothing(const zanSDK::Assembly& assembly) {
    // A power line can carry units and connectors besides the ordinary assembly lists, so these
    // are checked as well. Sub-assemblies are tested recursively: one body at any depth makes
    // every assembly above it count as filled.
    const auto* power_line = dynamic_cast<const zanPowerLine::PowerLine*>(&assembly);
    const auto& members = assembly.getAssemblies();
    return assembly.getRigidBodies().empty() && assembly.getGeometries().empty() &&
           assembly.getConstraints().empty() && assembly.getObserverFrames().empty() &&
           assembly.getMergedBodies().empty() &&
           (!power_line || (power_line->getUnits().empty() && power_line->getConnectors().empty())) &&
           std::all_of(members.begin(), members.end(), [](const auto& member) { return holdsNothing(*member); });
}

}  // namespace

ZanToKorvoMapper::ZanToKorvoMapper(zanSDK::Simulation* simulation, ZanToKorvoTrimeshMode trimesh_mode,
                                   std::uint32_t precision, bool discard_rigid_body_positions,
                                   bool regenerate_shape_uuids)
    : simulation(simulation),
      trimesh_mode(trimesh_mode),
      obj_relative_path(false),
      precision(precision),
      discard_rigid_body_positions(discard_rigid_body_positions),
      regenerate_shape_uuids(regenerate_shape_uuids) {}

// Without a simulation there is no material manager to read, so buildDocument skips materials,
// contact materials and collision groups in this mode.
ZanToKorvoMapper::ZanToKorvoMapper(const std::string& export_folder, bool obj_relative_path, std::uint32_t precision,
                                   bool discard_rigid_body_positions, bool regenerate_shape_uuids)
    : simulation(nullptr),
      trimesh_mode(ZanToKorvoTrimeshMode::OBJ_EXPORT),
      obj_relative_path(obj_relative_path),
      export_folder(export_folder),
      precision(precision),
      discard_rigid_body_positions(discard_rigid_body_positions),
      regenerate_shape_uuids(regenerate_shape_uuids) {}

// Lets one mapper export several assemblies in turn, each starting with empty tables. The names in
// reserved_names are not cleared here but entered again, so a reservation made before the export
// still holds after the reset.
void ZanToKorvoMapper::resetTables() {
    unique_ids.clear();
    models_by_name.clear();
    body_paths.clear();
    shape_identifiers.clear();
    material_names.clear();
    geometry_paths.clear();
    current_path.clear();
    obj_file_names.clear();
    used_identifiers.clear();
    used_identifiers.insert(std::begin(kReservedNames), std::end(kReservedNames));
    // A model named like a primitive type would not be found by that name.
    const auto& typeNames = Korvo::PrimitiveType::typeNames();
    used_identifiers.insert(typeNames.begin(), typeNames.end());
    used_identifiers.insert(reserved_names.begin(), reserved_names.end());
    exporting.clear();
    left_out.clear();
}

void ZanToKorvoMapper::leaveOut(std::string what) { left_out.push_back(std::move(what)); }

// Gives the engine's own name, unsanitized, for the messages about what is left out; it is not an
// identifier of the written text.
std::string ZanToKorvoMapper::engineName(const zan::Name& name, const zan::Uuid& uuid) {
    return name.empty() ? uuid.str() : name.str();
}

// Returns a free identifier and reserves it at once. With "arm" taken and the tag "x", the
// candidates are "arm_x", "arm_x_2", "arm_x_3" and so on; with an empty tag they are "arm_2",
// "arm_3".
std::string ZanToKorvoMapper::claimIdentifier(const std::string& wanted, const std::string& tag) {
    std::string id = wanted;
    if (used_identifiers.count(id) != 0) {
        id = tag.empty() ? wanted : wanted + "_" + tag;
        for (std::size_t count = 2; used_identifiers.count(id) != 0; ++count) {
            // Built from the wanted name anew in each round, so that the counts do not pile up
            // into "arm_2_3".
            id = (tag.empty() ? wanted : wanted + "_" + tag) + "_" + std::to_string(count);
        }
    }
    used_identifiers.insert(id);
    return id;
}

Korvo::DocPtr ZanToKorvoMapper::assemblyToDocument(const zanSDK::AssemblyRef& assembly) {
    resetTables();
    auto document = Korvo::Document::create("korvo_from_zan", {});
    try {
        buildDocument(assembly, document);
    } catch (...) {
        // Members know their models and models their members: the half-built
        // tree is taken apart, or it would keep itself alive.
        for (const auto& [name, model] : models_by_name) {
            // The root joins the document at the end of buildDocument, and a joint's model joins
            // after its mapping. Until then the document does not hold them, so the models are
            // unbound through this table as well as through the document.
            model->unbind();
        }
        document->unbind();
        throw;
    }
    return document;
}

void ZanToKorvoMapper::buildDocument(const zanSDK::AssemblyRef& assembly, const Korvo::DocPtr& document) {
    // Claimed before any body, observer frame or constraint is named, so in a clash with one of
    // those the root keeps its name and the other is renamed. Against the names resetTables
    // reserved, the root is the one that gives way, taking its UUID text as a suffix.
    root_model_name = claimIdentifier(nameOrUuid(assembly->getName(), assembly->getUuid()), assembly->getUuid().str());
    exporting = root_model_name;
    root_frame = assembly->getFrame();
    auto root = declaredModel(root_model_name, identifiers({"Physics3D", "System"}));
    models_by_name.emplace(root_model_name, root);
    for (const auto& entry : mapFrame(assembly->getFrame(), "local_transform")) {
        root->appendToMembers(entry);
    }

    FrameGeometryMap frame_geometries;
    appendAssemblyFrameGeometryMap(assembly, frame_geometries);
    // Null when there is no simulation; both material passes below are then skipped.
    zanSDK::MaterialManager* materials = simulation ? simulation->getMaterialManager() : nullptr;
    if (materials) {
        for (const auto& material : materials->getMaterialVector()) {
            mapMaterial(material.get(), document);
        }
    }
    // One counter variable is handed to the calls for all free geometries, whereas mapRigidBody
    // starts a new one at zero for each body.
    std::size_t free_shapes = 0;
    for (const auto& geometry : assembly->getGeometries()) {
        // A geometry that belongs to a body is written by mapRigidBody into that body's model, so
        // writing it here would export it twice.
        if (!geometry->getRigidBody()) {
            mapShapes(geometry, root, document, free_shapes);
        }
    }
    // Runs before the observer frames and constraints, so body_paths already has an entry for
    // every rigid body directly in this assembly when those are mapped.
    const std::vector<Korvo::ExprPtr> kinematically_controlled = mapRigidBodies(assembly, root, document);
    if (materials) {
        for (const auto& contact : materials->getContactMaterialVector()) {
            mapContactMaterial(contact.get(), root, document, frame_geometries);
        }
    }
    mapObserverFrames(assembly);
    mapConstraints(assembly, document);
    if (simulation) {
        mapCollisionGroups(root);
    }
    // The member is left out entirely when no body qualifies, rather than written as an empty
    // array.
    if (!kinematically_controlled.empty()) {
        root->appendToMembers(valueMember(
            {identifier("kinematically_controlled")},
            Korvo::Array::create(kinematically_controlled, Korvo::Token::None(), Korvo::Token::None())));
    }
    // Appended last, so the root follows the body and joint models in the document.
    document->appendToMembers(root);
    leaveOutWhatTheTextCannotHold(*assembly);
    // Everything gathered through leaveOut during this export goes into a single warning, its
    // entries separated by "; ".
    if (!left_out.empty()) {
        std::string list;
        for (const auto& what : left_out) {
            list += (list.empty() ? "" : "; ") + what;
        }
        SPDLOG_WARN("The export of {} leaves out what model text does not hold: {}", root_model_name, list);
    }
}

// Adds to left_out whatever the assembly holds that the mapping passes over; it changes nothing in
// the document. It names direct sub-assemblies without listing their contents, since a
// sub-assembly is left out whole.
void ZanToKorvoMapper::leaveOutWhatTheTextCannotHold(const zanSDK::Assembly& assembly) {
    for (const auto& member : assembly.getAssemblies()) {
        if (holdsNothing(*member)) {
            continue;
        }
        leaveOut("sub-assembly " + engineName(member->getName(), member->getUuid()));
    }
    for (const auto& lock : assembly.getMergedBodies()) {
        std::string bodies;
        for (const auto& body : lock->getRigidBodies()) {
            bodies += (bodies.empty() ? "" : ", ") + engineName(body->getName(), body->getUuid());
        }
        // For bodies "base" and "arm", a lock named "L" reads "kinematic lock L of base, arm" and
        // an unnamed one "kinematic lock of base, arm".
        leaveOut("kinematic lock " + (lock->getName().empty() ? "" : lock->getName().str() + " ") + "of " + bodies);
    }
    for (const auto& body : assembly.getRigidBodies()) {
        // The comparison is exact, so even a tiny remaining motion is listed. A body gets one
        // entry, whether its linear velocity, its angular velocity or both differ.
        if (body->getVelocity() != zan::Vec3() || body->getAngularVelocity() != zan::Vec3()) {
            leaveOut("the velocity of body " + engineName(body->getName(), body->getUuid()));
        }
    }
    for (const auto& constraint : assembly.getConstraints()) {
        const zan::Constraint* joint = constraint.get();
        const std::string name = engineName(joint->getName(), joint->getUuid());
        // A slack joint is written as the joint it loosens, rigid.
        if (isSlackJoint(*joint)) {
            leaveOut("the slack of joint " + name);
        } else if (!isJointOfAKind(*joint)) {
            leaveOut("joint " + name);
        }
    }
}

// Gives each body a model of its own in the document and a member of the same name in the root.
// Returns references to the bodies that are not moved by dynamics, for buildDocument to write into
// the root.
std::vector<Korvo::ExprPtr> ZanToKorvoMapper::mapRigidBodies(const zanSDK::AssemblyRef& assembly,
                                                            const Korvo::ModelDeclPtr& root,
                                                            const Korvo::DocPtr& document) {
    std::vector<Korvo::ExprPtr> kinematically_controlled;
    for (const auto& body : assembly->getRigidBodies()) {
        // A terrain's body is written as the terrain, under the terrain's
        // name, which the engine mapping gives the body again.
        const zanCollide::HeightField* terrain = terrainFieldOf(*body);
        const std::string name = terrain ? terrainNameOf(*body) : body->getName().str();
        const std::string id = unique_ids.ensureUniqueId(name, body->getUuid(), used_identifiers);
        // ensureUniqueId adds a plain name to the set, but not one suffixed with the UUID or made
        // of the UUID alone. Inserting the result here covers these cases too.
        used_identifiers.insert(id);
        warnRenamed("Rigid body", name, id);
        exporting = id;
        auto model = declaredModel(id, terrain ? identifiers({"Terrain", "Terrain"})
                                               : identifiers({"Physics3D", "Bodies", "RigidBody"}));
        body_paths.emplace(body.get(), id);
        // Registered before its content is mapped, so that assemblyToDocument can unbind the model
        // if a later step throws.
        models_by_name.emplace(id, model);
        document->appendToMembers(model);
        auto uuid = stringAnnotation("uuid", body->getUuid().str());
        uuid->setOwningModel(model);
        model->appendToAnnotations(uuid);
        // The member and its type share the identifier, as in "arm is arm".
        auto member = instanceMember(id, {identifier(id)});
        member->setOwningModel(root);
        root->appendToMembers(member);
        // A terrain gets neither kinematics nor inertia members from mapRigidBody, and it is not
        // listed among the kinematically controlled bodies either.
        if (terrain) {
            // The terrain's body is kinematic by its mapping.
            mapTerrain(*body, *terrain, model);
            continue;
        }
        // The path names the body while its content is mapped and must be popped again before the
        // next body. If the mapping throws, the leftover entry is cleared by resetTables at the
        // next export.
        current_path.push_back(identifier(id));
        mapRigidBody(body, model, document);
        current_path.pop_back();
        // Any motion control other than dynamics counts, not just one particular mode.
        if (body->getMotionControl() != zan::RigidBody::DYNAMICS) {
            kinematically_controlled.push_back(Korvo::Constant::create(identifier(id)));
        }
    }
    return kinematically_controlled;
}

void ZanToKorvoMapper::mapObserverFrames(const zanSDK::AssemblyRef& assembly) {
    for (const auto& observer : assembly->getObserverFrames()) {
        const std::string name = observer->getName().str();
        const std::string id = unique_ids.ensureUniqueId(name, observer->getUuid(), used_identifiers);
        // As for bodies, this also reserves an identifier that had to take the UUID, before the
        // constraints are named.
        used_identifiers.insert(id);
        warnRenamed("Observer frame", name, id);
        mapInteractionFrame(id, *observer->getFrame(), observer->getRigidBody());
    }
}

void ZanToKorvoMapper::mapConstraints(const zanSDK::AssemblyRef& assembly, const Korvo::DocPtr& document) {
    for (const auto& constraint : assembly->getConstraints()) {
        // Every constraint takes its name, also one of a kind not exported.
        const std::string id =
            unique_ids.ensureUniqueId(constraint->getName().str(), constraint->getUuid(), used_identifiers);
        used_identifiers.insert(id);
        warnRenamed("Constraint", constraint->getName().str(), id);
        exporting = id;
        // Called once per table row. The cast gives null for a row whose joint class does not fit,
        // so that call returns without creating a model. For the row that fits, the model extends
        // Physics3D.Interactions followed by the row's Mate name, and the row's Export method
        // fills it.
        auto exportAs = [&](auto* joint, const char* kind, auto map) {
            if (!joint) {
                return;
            }
            auto model = declaredModel(id, identifiers({"Physics3D", "Interactions", kind}));
            // Entered before the export method runs, so that a joint model left half-built by a
            // throw is still found and unbound.
            models_by_name.emplace(id, model);
            (this->*map)(joint, model, document);
            document->appendToMembers(model);
        };
        // At most one kind's joint class fits: the kinds derive from no
        // other kind.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    exportAs(dynamic_cast<zan::Joint*>(constraint.get()), #Mate, &ZanToKorvoMapper::Export);
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    }
}

std::string ZanToKorvoMapper::assemblyToKorvo(const zanSDK::AssemblyRef& assembly) {
    // The tree is needed just for the text, and its models and members refer to each other, so it
    // is unbound once printed.
    return Korvo::NodeToStringVisitor::printAndUnbind(assemblyToDocument(assembly));
}

void ZanToKorvoMapper::appendAssemblyFrameGeometryMap(const zanSDK::AssemblyRef& root,
                                                      FrameGeometryMap& frame_geometries) {
    // Sub-assemblies are included although they are not exported themselves, so the map may hold
    // geometries that have no model in the document.
    for (const zanSDK::Assembly* assembly : Internal::listAssemblies(*root, Internal::AssemblyOrder::HoldersFirst)) {
        for (const auto& geometry : assembly->getGeometries()) {
            frame_geometries.emplace(geometry->getFrame(), geometry.get());
        }
        for (const auto& body : assembly->getRigidBodies()) {
            for (const auto& geometry : body->getGeometries()) {
                frame_geometries.emplace(geometry->getFrame(), geometry.get());
            }
        }
    }
}

void ZanToKorvoMapper::mapRigidBody(const zan::ref_ptr<zan::RigidBody>& body, const Korvo::ModelDeclPtr& model,
                                    const Korvo::DocPtr& document) {
    // Discarding positions drops both the body's transform and that of its centre of mass; mass,
    // inertia tensor and shapes are written either way.
    if (!discard_rigid_body_positions) {
        auto entries = mapFrame(body->getFrame(), "local_transform");
        // Both transforms go into one list, so that they end up as nested members of a single
        // kinematics entry.
        for (auto& entry : mapFrame(body->getCmFrame(), "local_cm_transform")) {
            entries.push_back(std::move(entry));
        }
        model->appendToMembers(
            Korvo::VarAssignment::create({identifier("kinematics")}, Korvo::Token::None(), {}, {}, entries, nullptr));
    }
    const zan::MassProperties* mass_properties = body->getMassProperties();
    auto mass = realAssignment("inertia.mass", mass_properties->getMass());
    for (const auto& entry : mapSPDMatrix3x3(identifiers({"inertia", "tensor"}), mass_properties->getInertiaTensor())) {
        model->appendToMembers(entry);
    }
    // The mass is added after the tensor entries, which fixes their order in the written model.
    model->appendToMembers(mass);
    // Starts at zero for each body and is shared by all of its geometries.
    std::size_t shapes = 0;
    for (const auto& geometry : body->getGeometries()) {
        mapShapes(geometry, model, document, shapes);
    }
}

}  // namespace KorvoZan
