/*
 * Turns a simulation's materials, contact materials and disabled collision pairs, together with an
 * assembly tree, into one JSON scene object. SceneWriter::write gathers the materials first and
 * then walks the tree recursively: assemblies hold bodies, bodies hold geometries and geometries
 * hold shapes. Free helpers above it encode numbers, placements and controllers, so each item uses
 * the same form for them. Items refer to one another by name, as a geometry does to its material
 * or a constraint to its bodies. What has no scene form is left out: a constraint of no known kind
 * silently, a shape or a friction reference frame with a warning in the log.
 */
#include "zanIO/SceneWriter.h"

#include "zan/BoxFrictionModel.h"
#include "zan/Constraint1DOF.h"
#include "zan/Constraint2DOF.h"
#include "zan/FrictionController.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/JointKindClasses.h"
#include "zan/LockController.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/RangeController.h"
#include "zan/ScaleBoxFrictionModel.h"
#include "zan/TargetSpeedController.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Space.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/MaterialManager.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zanIO {
namespace {

using nlohmann::json;

// A number, or "inf" / "-inf", which JSON has no number for.
json number(zan::Real value) {
    // The sign has to be kept, since a force range open on both sides has one infinity of each
    // sign.
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

// Each component is converted on its own, so an array may mix numbers and strings: (0, inf, 1)
// gives [0, "inf", 1].
json vec3(const zan::Vec3& v) {
    return json::array({number(v[0]), number(v[1]), number(v[2])});
}

// Lower bound first. An unbounded range comes out as ["-inf", "inf"].
json range(const zan::RangeReal& r) {
    return json::array({number(r.lower()), number(r.upper())});
}

// "position" and "rotation" of a placement.
void writePlacement(const zan::AffineMatrix4x4& placement, json& item) {
    // The scalar part goes last, so no rotation is [0, 0, 0, 1]. Only translation and rotation are
    // taken from the matrix; any other content of it is not written.
    const zan::Quat q = placement.getRotate();
    item["position"] = vec3(placement.getTranslate());
    item["rotation"] = json::array({number(q.x()), number(q.y()), number(q.z()), number(q.w())});
}

// Adds to the item rather than replacing it, so callers may set other keys before or after.
void writeIdentity(const std::string& name, const zan::Referenced& object, json& item) {
    item["name"] = name;
    item["uuid"] = object.getUuid().str();
}

// The scene key of the constraint's kind, the slack form before the joint
// it derives from; null for a constraint of no kind, which is not written.
const char* constraintKind(const zan::Constraint& c) {
// The included list expands this macro once per joint kind, which yields a chain of type tests in
// the order of the list. The first match returns, and a cast to a base class succeeds for a
// derived object, so a joint that derives from another listed joint has to come earlier in the
// list.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, \
                         Python)                                                                           \
    if (dynamic_cast<const zan::SlackJoint*>(&c)) return SlackKey;                                         \
    if (dynamic_cast<const zan::Joint*>(&c)) return Key;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    // writeAssembly relies on this null to skip the constraint.
    return nullptr;
}

// One value for every row when they are all equal, else one per row.
template <typename Get>
json rowValues(const zan::Constraint& c, Get get) {
    // The array is filled in any case, and the flag tracks whether each row equals row 0 exactly,
    // with no tolerance.
    json values = json::array();
    bool same = true;
    for (std::size_t row = 0; row < c.getNumRows(); ++row) {
        values.push_back(number(get(row)));
        same = same && get(row) == get(0);
    }
    // Six rows of 0.5 give the single number 0.5; if one row is 0.2 instead, all six are listed.
    // With no rows the flag is still true, so the count is tested too: there is no first element
    // to return, and the empty array is used.
    return same && c.getNumRows() > 0 ? values[0] : values;
}

// The part that all four controller kinds share; the caller adds the keys of its own kind. Force
// range, compliance and damping are taken from row 0 alone.
json controller(const char* kind, int dof, const zan::BasicControllerConstraint& c) {
    json item{{"kind", kind},
              {"dof", dof},
              {"name", c.getName().str()},
              {"enabled", c.getEnable()},
              {"forceRange", range(c.getForceRange(0))},
              {"compliance", number(c.getCompliance(0))},
              {"damping", number(c.getDamping(0))}};
    return item;
}

// Appends four entries for one degree of freedom, in the order motor, range, lock, friction.
// Disabled controllers are written as well, with "enabled" false, so their settings are kept. All
// four pointers are dereferenced and must not be null. The underscore in range_ keeps the helper
// function range visible, which is called below.
void writeControllersOfDof(json& out, int dof, zan::TargetSpeedController* motor, zan::RangeController* range_,
                           zan::LockController* lock, zan::FrictionController* friction) {
    json m = controller("motor", dof, *motor);
    m["speed"] = number(motor->getSpeed());
    m["lockedAtZeroSpeed"] = motor->getLockedAtZeroSpeed();
    out.push_back(m);
    json r = controller("range", dof, *range_);
    r["range"] = range(range_->getRange());
    out.push_back(r);
    json l = controller("lock", dof, *lock);
    l["position"] = number(lock->getPosition());
    out.push_back(l);
    json f = controller("friction", dof, *friction);
    f["coefficient"] = number(friction->getFrictionCoefficient());
    f["minimumStaticFrictionRange"] = range(friction->getMinimumStaticFrictionForceRange());
    out.push_back(f);
}

// The geometry of the assembly tree whose frame is `frame`.
const zanCollide::Geometry* geometryOfFrame(const zanSDK::Assembly& assembly, const zan::Frame* frame) {
    // Frames are compared by address, not by placement. The assembly's own geometries are searched
    // first, then those of its bodies, then the nested assemblies depth first; null means that the
    // frame belongs to none of them.
    for (const auto& g : assembly.getGeometries())
        if (g->getFrame() == frame) return g.get();
    for (const auto& b : assembly.getRigidBodies())
        for (const auto& g : b->getGeometries())
            if (g->getFrame() == frame) return g.get();
    for (const auto& a : assembly.getAssemblies())
        if (const zanCollide::Geometry* g = geometryOfFrame(*a, frame)) return g;
    return nullptr;
}

// Materials that the assembly tree's geometries use, in the order met.
void collectMaterials(const zanSDK::Assembly& assembly, std::vector<const zan::Material*>& materials) {
    // Skips geometries without a material and materials already in the list. The search covers the
    // whole list, including what the caller put there beforehand.
    auto add = [&](const zanCollide::Geometry& g) {
        const zan::Material* m = g.getMaterial();
        if (m && std::find(materials.begin(), materials.end(), m) == materials.end()) materials.push_back(m);
    };
    for (const auto& b : assembly.getRigidBodies())
        for (const auto& g : b->getGeometries()) add(*g);
    for (const auto& g : assembly.getGeometries()) add(*g);
    for (const auto& a : assembly.getAssemblies()) collectMaterials(*a, materials);
}

} // namespace

json SceneWriter::write(const zanSDK::Simulation* simulation, const zanSDK::Assembly* assembly) const {
    json scene = json::object();
    std::vector<const zan::Material*> materials;
    // Stays null without a simulation, which turns off both manager blocks below; an assembly can
    // thus be written alone.
    const zanSDK::MaterialManager* manager = simulation ? simulation->getMaterialManager() : nullptr;
    if (manager)
        for (const auto& m : manager->getMaterialVector()) materials.push_back(m.get());
    // The manager's materials come first and the tree adds only those it lacks: with A and B in
    // the manager and B and C on geometries, the list is A, B, C. Without this step a geometry
    // could name a material that the scene does not define.
    if (assembly) collectMaterials(*assembly, materials);
    scene["materials"] = json::array();
    for (const zan::Material* m : materials) scene["materials"].push_back(writeMaterial(*m));
    scene["contactMaterials"] = json::array();
    if (manager)
        for (const auto& c : manager->getContactMaterialVector())
            scene["contactMaterials"].push_back(writeContactMaterial(*c, assembly));
    scene["disabledGroupPairs"] = json::array();
    if (simulation) {
        // Pairs of ids become numbers and pairs of names become strings in the same array, so the
        // JSON type alone tells them apart: [1, 2] against ["1", "2"].
        const zanCollide::DisabledCollisionsState state = simulation->getSpace()->findDisabledCollisionsState();
        for (const auto& [a, b] : state.getDisabledIds()) scene["disabledGroupPairs"].push_back(json::array({a, b}));
        for (const auto& [a, b] : state.getDisabledNames())
            scene["disabledGroupPairs"].push_back(json::array({a.str(), b.str()}));
    }
    // The key is absent when no assembly is given, whereas the lists above are present even when
    // empty.
    if (assembly) scene["assembly"] = writeAssembly(*assembly);
    return scene;
}

json SceneWriter::writeMaterial(const zan::Material& material) const {
    json item;
    writeIdentity(material.getName().str(), material, item);
    item["density"] = number(material.getBulkMaterial()->getDensity());
    item["youngsModulus"] = number(material.getBulkMaterial()->getYoungsModulus());
    return item;
}

json SceneWriter::writeContactMaterial(const zan::ContactMaterial& c, const zanSDK::Assembly* assembly) const {
    using Direction = zan::ContactMaterial::FrictionDirection;
    json item;
    writeIdentity(c.getName().str(), c, item);
    // The materials are linked by name only, in the contact material's own order.
    item["materials"] = json::array({c.getMaterial1()->getName().str(), c.getMaterial2()->getName().str()});
    item["youngsModulus"] = number(c.getYoungsModulus());
    item["damping"] = number(c.getDamping());
    item["useContactAreaApproach"] = c.getUseContactAreaApproach();
    item["restitution"] = number(c.getRestitution());
    item["friction"] = json::array({number(c.getFrictionCoefficient(Direction::PRIMARY_DIRECTION)),
                                    number(c.getFrictionCoefficient(Direction::SECONDARY_DIRECTION))});
    item["tangentialRestitution"] = json::array({number(c.getTangentialRestitution(Direction::PRIMARY_DIRECTION)),
                                                 number(c.getTangentialRestitution(Direction::SECONDARY_DIRECTION))});
    item["adhesion"] = json::array({number(c.getAdhesion()), number(c.getAdhesiveOverlap())});
    const zan::FrictionModel* model = c.getFrictionModel();
    // Without a friction model the "frictionModel" key is left out altogether.
    if (!model) return item;
    // The solve type is stored as the number of its enumerator, so renumbering that enum would
    // change the meaning of existing files.
    json friction{{"solveType", int(model->getSolveType())}};
    const zan::OrientedFriction* oriented = nullptr;
    // The oriented types are tested before the plain ones, so an oriented model is not taken for a
    // plain one it may derive from. The oriented pointer gives the code below one interface to
    // either oriented kind.
    if (auto* o = dynamic_cast<const zan::OrientedIterativeProjectedConeFrictionModel*>(model)) {
        friction["kind"] = "orientedCone";
        oriented = o;
    } else if (auto* o = dynamic_cast<const zan::OrientedScaleBoxFrictionModel*>(model)) {
        friction["kind"] = "orientedScaleBox";
        oriented = o;
    } else if (dynamic_cast<const zan::IterativeProjectedConeFriction*>(model)) {
        friction["kind"] = "cone";
    } else if (dynamic_cast<const zan::ScaleBoxFrictionModel*>(model)) {
        friction["kind"] = "scaleBox";
    } else {
        // Any model that matches none of the types above is written as a box model.
        friction["kind"] = "box";
    }
    // Tested apart from the chain above, so that it applies to each model deriving from the cone
    // class, whatever kind was chosen.
    if (auto* cone = dynamic_cast<const zan::IterativeProjectedConeFriction*>(model))
        friction["exactConeProjection"] = cone->getEnableDirectExactConeProjection();
    if (oriented) {
        friction["primaryDirection"] = vec3(oriented->getPrimaryDirection());
        const zan::Frame* frame = oriented->getReferenceFrame();
        // A body takes precedence, and the geometry search runs only when the frame has none. A
        // null frame writes neither key and gives no warning. Without an assembly there is nothing
        // to search, so a frame on no body ends in the warning.
        if (const zan::RigidBody* body = frame ? frame->getRigidBody() : nullptr) {
            friction["referenceBody"] = body->getName().str();
        } else if (const zanCollide::Geometry* g = assembly && frame ? geometryOfFrame(*assembly, frame) : nullptr) {
            friction["referenceGeometry"] = g->getName().str();
        } else if (frame) {
            SPDLOG_WARN("The reference frame of the friction model of contact material {} is on no body or "
                        "geometry of the scene; it is left out",
                        c.getName().str());
        }
    }
    item["frictionModel"] = friction;
    return item;
}

json SceneWriter::writeAssembly(const zanSDK::Assembly& assembly) const {
    json item;
    writeIdentity(assembly.getName().str(), assembly, item);
    writePlacement(assembly.getFrame()->getLocalMatrix(), item);
    item["bodies"] = json::array();
    for (const auto& b : assembly.getRigidBodies()) item["bodies"].push_back(writeBody(*b));
    item["geometries"] = json::array();
    // Geometries on a body are written by writeBody under that body; without this test they could
    // appear twice.
    for (const auto& g : assembly.getGeometries())
        if (!g->getRigidBody()) item["geometries"].push_back(writeGeometry(*g));
    item["constraints"] = json::array();
    // writeConstraint stores the kind without checking it, and a null C string cannot be made into
    // a JSON string, so the filter has to be here.
    for (const auto& c : assembly.getConstraints())
        if (constraintKind(*c)) item["constraints"].push_back(writeConstraint(*c));
    item["observerFrames"] = json::array();
    for (const auto& o : assembly.getObserverFrames()) item["observerFrames"].push_back(writeObserverFrame(*o));
    item["assemblies"] = json::array();
    // Nested assemblies are written in full inside their parent; the recursion ends at an assembly
    // whose list is empty.
    for (const auto& a : assembly.getAssemblies()) item["assemblies"].push_back(writeAssembly(*a));
    return item;
}

json SceneWriter::writeBody(const zan::RigidBody& body) const {
    json item;
    writeIdentity(body.getName().str(), body, item);
    writePlacement(body.getLocalTransform(), item);
    item["motionControl"] = int(body.getMotionControl());
    item["velocity"] = vec3(body.getVelocity());
    item["angularVelocity"] = vec3(body.getAngularVelocity());
    item["geometries"] = json::array();
    for (const auto& g : body.getGeometries()) item["geometries"].push_back(writeGeometry(*g));
    // A mass or inertia that the geometries generate is generated again when
    // read (and may be one the reader would refuse, a mass of 0).
    const zan::MassProperties* mass = body.getMassProperties();
    // A set bit means that the value is generated. With only the INERTIA bit set, "mass" is
    // written and "inertia" is not. The mask itself is written below, so the file also says which
    // values were left out.
    const unsigned generated = mass->getAutoGenerateMask();
    if (!(generated & zan::MassProperties::MASS)) item["mass"] = number(mass->getMass());
    if (!(generated & zan::MassProperties::INERTIA)) {
        const zan::SPDMatrix3x3 inertia = mass->getInertiaTensor();
        // The tensor is symmetric, so six numbers are enough: the upper triangle row by row, xx,
        // xy, xz, yy, yz, zz.
        item["inertia"] = json::array({number(inertia(0, 0)), number(inertia(0, 1)), number(inertia(0, 2)),
                                       number(inertia(1, 1)), number(inertia(1, 2)), number(inertia(2, 2))});
    }
    // Written whatever the mask says, as a nested object with its own position and rotation.
    json cm;
    writePlacement(body.getCmFrame()->getLocalMatrix(), cm);
    item["centerOfMass"] = cm;
    item["autoGenerateMask"] = generated;
    return item;
}

json SceneWriter::writeGeometry(const zanCollide::Geometry& geometry) const {
    json item;
    writeIdentity(geometry.getName().str(), geometry, item);
    writePlacement(geometry.getLocalTransform(), item);
    item["enableCollisions"] = geometry.getEnableCollisions();
    item["sensor"] = geometry.isSensor();
    if (const zan::Material* m = geometry.getMaterial()) item["material"] = m->getName().str();
    // Ids and names share one list, told apart by being numbers or strings.
    json groups = json::array();
    for (zan::UInt32 id : geometry.getGroupSet()->getIds()) groups.push_back(id);
    for (const zan::Name& name : geometry.getGroupSet()->getNames()) groups.push_back(name.str());
    item["groups"] = groups;
    // A list, though a geometry yields at most one entry here; several shapes are nested inside a
    // composite. It stays empty when there is no shape or the shape cannot be written.
    item["shapes"] = json::array();
    if (const zanCollide::Shape* shape = geometry.getShape()) {
        json written = writeShape(*shape);
        if (!written.is_null()) item["shapes"].push_back(written);
    }
    return item;
}

json SceneWriter::writeShape(const zanCollide::Shape& shape) const {
    json item;
    if (auto* box = dynamic_cast<const zanCollide::Box*>(&shape)) {
        item["kind"] = "box";
        item["halfExtents"] = vec3(box->getHalfExtents());
    } else if (auto* sphere = dynamic_cast<const zanCollide::Sphere*>(&shape)) {
        item["kind"] = "sphere";
        item["radius"] = number(sphere->getRadius());
    } else if (auto* axial = dynamic_cast<const zanCollide::AxialShape*>(&shape)) {
        // An axial shape that is not a capsule is written as a cylinder.
        item["kind"] = dynamic_cast<const zanCollide::Capsule*>(&shape) ? "capsule" : "cylinder";
        item["radius"] = number(axial->getRadius());
        item["height"] = number(axial->getHeight());
    } else if (auto* mesh = dynamic_cast<const zanCollide::Trimesh*>(&shape)) {
        // Convex is tested within the Trimesh branch because both are written from their vertices.
        // Only a plain trimesh gets "indices"; a convex is described by its points alone.
        const bool convex = dynamic_cast<const zanCollide::Convex*>(&shape) != nullptr;
        item["kind"] = convex ? "convex" : "trimesh";
        item["vertices"] = json::array();
        for (const zan::Vec3& v : mesh->getVertices()) item["vertices"].push_back(vec3(v));
        if (!convex) item["indices"] = mesh->getIndices();
    } else if (auto* composite = dynamic_cast<const zanCollide::CompositeShape*>(&shape)) {
        item["kind"] = "composite";
        item["shapes"] = json::array();
        // Children that cannot be written are dropped one by one, and the composite is kept even
        // if its list ends up empty.
        for (const auto& child : composite->getChildren()) {
            json written = writeShape(*child);
            if (!written.is_null()) item["shapes"].push_back(written);
        }
    } else {
        SPDLOG_WARN("A {} shape cannot be written to a scene file and is left out", shape.getTypeName());
        // Becomes a JSON null, which both callers test for before adding the shape.
        return nullptr;
    }
    // Common to all kinds, a composite's children included. Only the UUID is written as identity;
    // a shape gets no "name".
    item["uuid"] = shape.getUuid().str();
    writePlacement(shape.getLocalTransform(), item);
    return item;
}

json SceneWriter::writeConstraint(const zan::Constraint& c) const {
    json item;
    item["kind"] = constraintKind(c);
    writeIdentity(c.getName().str(), c, item);
    json bodies = json::array();
    json frames = json::array();
    // The index ties the two lists together: bodies[0] goes with frames[0]. A side without a body
    // is written as null rather than skipped, as in ["arm", null], so the sides keep their places.
    // The attachment frame is written for both sides, with or without a body.
    for (std::size_t side = 0; side < 2; ++side) {
        const zan::RigidBody* body = c.getBodyAt(side);
        bodies.push_back(body ? json(body->getName().str()) : json(nullptr));
        json frame;
        writePlacement(c.getAttachment(side)->getFrame()->getLocalMatrix(), frame);
        frames.push_back(frame);
    }
    item["bodies"] = bodies;
    item["frames"] = frames;
    item["enabled"] = c.getEnable();
    item["solveType"] = int(c.getSolveType());
    item["compliance"] = rowValues(c, [&](std::size_t row) { return c.getCompliance(row); });
    item["damping"] = rowValues(c, [&](std::size_t row) { return c.getDamping(row); });
    item["controllers"] = writeControllers(c);
    return item;
}

json SceneWriter::writeControllers(const zan::Constraint& c) const {
    json out = json::array();
    // A constraint with one degree of freedom gives four entries with "dof" 0, and one with two
    // gives eight, all those of the first before those of the second. Any other constraint leaves
    // the list empty.
    if (auto* one = dynamic_cast<const zan::Constraint1DOF*>(&c)) {
        writeControllersOfDof(out, 0, one->getMotor1D(), one->getRange1D(), one->getLock1D(),
                              one->getFrictionController());
    } else if (auto* two = dynamic_cast<const zan::Constraint2DOF*>(&c)) {
        for (auto dof : {zan::Constraint2DOF::FIRST, zan::Constraint2DOF::SECOND})
            writeControllersOfDof(out, int(dof), two->getMotor1D(dof), two->getRange1D(dof), two->getLock1D(dof),
                                  two->getFrictionController(dof));
    }
    return out;
}

json SceneWriter::writeObserverFrame(const zan::ObserverFrame& frame) const {
    json item;
    writeIdentity(frame.getName().str(), frame, item);
    const zan::RigidBody* body = frame.getRigidBody();
    // An observer frame on no body keeps the key, with null as its value.
    item["body"] = body ? json(body->getName().str()) : json(nullptr);
    writePlacement(frame.getLocalTransform(), item);
    return item;
}

} // namespace zanIO
