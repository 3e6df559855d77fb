#include "zanIO/SceneReader.h"

#include "zan/BoxFrictionModel.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/LockJoint.h"
#include "zan/MassProperties.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/Prismatic.h"
#include "zan/ScaleBoxFrictionModel.h"
#include "zan/SlackCylindricalJoint.h"
#include "zan/SlackHingeJoint.h"
#include "zan/SlackLockJoint.h"
#include "zan/SlackPrismaticJoint.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanIO/ReadFile.h"
#include "zanSDK/Simulation.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>

namespace zanIO {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& message) {
    throw SceneError(message);
}

// A number, or the text "inf" or "-inf" for the infinities JSON has no
// number for.
zan::Real number(const json& j, const char* what) {
    if (j == "inf") return std::numeric_limits<zan::Real>::infinity();
    if (j == "-inf") return -std::numeric_limits<zan::Real>::infinity();
    if (!j.is_number()) fail(std::string(what) + " must be a number");
    return j.get<zan::Real>();
}

// One number for every row, or a list of one number per row.
template <typename All, typename Row>
void rowValues(const json& j, const char* what, All all, Row row) {
    if (!j.is_array()) return all(number(j, what));
    for (std::size_t i = 0; i < j.size(); ++i) row(number(j[i], what), i);
}

zan::Real numberOr(const json& item, const char* key, zan::Real fallback) {
    return item.contains(key) ? number(item.at(key), key) : fallback;
}

// A whole number from low to high; anything else, such as 1.5 or 1e300, is
// refused before it is converted.
long wholeNumber(const json& j, const char* what, long low, long high) {
    zan::Real value = number(j, what);
    if (!(value >= zan::Real(low) && value <= zan::Real(high)) || value != std::floor(value))
        fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return long(value);
}

// Any whole number an int holds.
int wholeInt(const json& j, const char* what) {
    return int(wholeNumber(j, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One of an enum's listed values; an unlisted one is refused, as a value the
// enum does not name cannot be stored in it.
template <typename Enum>
Enum enumValue(const json& j, const char* what, std::initializer_list<Enum> values) {
    const int value = wholeInt(j, what);
    for (Enum known : values)
        if (int(known) == value) return known;
    fail(std::string(what) + " " + std::to_string(value) + " is not a known value");
}

bool boolOr(const json& item, const char* key, bool fallback) {
    if (!item.contains(key)) return fallback;
    if (!item.at(key).is_boolean()) fail(std::string(key) + " must be true or false");
    return item.at(key).get<bool>();
}

std::string kindOf(const json& item, const char* what) {
    if (!item.is_object() || !item.contains("kind") || !item.at("kind").is_string())
        fail(std::string(what) + " needs a kind");
    return item.at("kind").get<std::string>();
}

std::vector<zan::Real> numbers(const json& j, std::size_t count, const char* what) {
    if (!j.is_array() || j.size() != count) fail(std::string(what) + " must be " + std::to_string(count) + " numbers");
    std::vector<zan::Real> values;
    for (const json& e : j) values.push_back(number(e, what));
    return values;
}

zan::Vec3 vec3(const json& j, const char* what) {
    auto v = numbers(j, 3, what);
    return {v[0], v[1], v[2]};
}

zan::Vec3 vec3Or(const json& item, const char* key, const zan::Vec3& fallback) {
    return item.contains(key) ? vec3(item.at(key), key) : fallback;
}

zan::RangeReal range(const json& j, const char* what) {
    auto v = numbers(j, 2, what);
    return {v[0], v[1]};
}

// The placement of an item: "position" and "rotation" (x, y, z, w).
zan::AffineMatrix4x4 placement(const json& item) {
    zan::Quat q;
    if (item.contains("rotation")) {
        auto v = numbers(item.at("rotation"), 4, "rotation");
        q.set(v[0], v[1], v[2], v[3]);
    }
    return zan::AffineMatrix4x4(q, vec3Or(item, "position", zan::Vec3()));
}

void readIdentity(const json& item, zan::Referenced& object) {
    if (!item.contains("uuid")) return;
    const json& text = item.at("uuid");
    zan::Uuid uuid(text.is_string() ? text.get<std::string>() : std::string());
    if (uuid.isNil()) fail("invalid uuid " + text.dump());
    object.setUuid(uuid);
}

template <typename Named>
void readName(const json& item, Named& object) {
    if (!item.contains("name")) return;
    if (!item.at("name").is_string()) fail("name must be a string");
    object.setName(item.at("name").get<std::string>());
}

const json& listOf(const json& item, const char* key) {
    static const json empty = json::array();
    if (!item.contains(key)) return empty;
    if (!item.at(key).is_array()) fail(std::string(key) + " must be a list");
    return item.at(key);
}

int motionControl(const json& j) {
    if (j.is_number_integer() && j.get<int>() >= 1 && j.get<int>() <= 3) return j.get<int>();
    if (j == "static") return zan::RigidBody::STATIC;
    if (j == "kinematic") return zan::RigidBody::KINEMATICS;
    if (j == "dynamic") return zan::RigidBody::DYNAMICS;
    fail("unknown motion control " + j.dump());
}

} // namespace

zan::Material* SceneReader::material(const json& name) {
    if (!name.is_string()) fail("a material is named by a string");
    auto found = materials_.find(name.get<std::string>());
    if (found == materials_.end()) fail("unknown material " + name.dump());
    return found->second.get();
}

zan::RigidBody* SceneReader::body(const json& name) const {
    if (name.is_null()) return nullptr;
    if (!name.is_string()) fail("a body is named by a string");
    auto found = bodies_.find(name.get<std::string>());
    if (found == bodies_.end()) fail("unknown body " + name.dump());
    return found->second.get();
}

void SceneReader::readMaterials(const json& scene) {
    for (const json& item : listOf(scene, "materials")) {
        zan::MaterialRef m = new zan::Material();
        readName(item, *m);
        readIdentity(item, *m);
        m->getBulkMaterial()->setDensity(numberOr(item, "density", m->getBulkMaterial()->getDensity()));
        m->getBulkMaterial()->setYoungsModulus(
            numberOr(item, "youngsModulus", m->getBulkMaterial()->getYoungsModulus()));
        materials_.emplace(m->getName().str(), m);
        materialOrder_.push_back(m);
    }
}

zan::ref_ptr<zan::FrictionModel> SceneReader::readFrictionModel(const json& item) {
    std::string kind = kindOf(item, "a friction model");
    using Friction = zan::FrictionModel;
    auto solve = item.contains("solveType")
                     ? enumValue(item.at("solveType"), "solveType",
                                 {Friction::NOT_DEFINED, Friction::DIRECT, Friction::ITERATIVE, Friction::SPLIT,
                                  Friction::DIRECT_AND_ITERATIVE})
                     : Friction::SPLIT;
    const zan::Frame* reference = nullptr;
    if (item.contains("referenceBody")) reference = body(item.at("referenceBody"))->getFrame();
    if (item.contains("referenceGeometry")) {
        const json& name = item.at("referenceGeometry");
        auto found = name.is_string() ? geometries_.find(name.get<std::string>()) : geometries_.end();
        if (found == geometries_.end()) fail("unknown geometry " + name.dump());
        reference = found->second->getFrame();
    }
    zan::Vec3 direction = vec3Or(item, "primaryDirection", zan::Vec3::X_AXIS());
    bool exact = boolOr(item, "exactConeProjection", false);
    if (kind == "box") return new zan::BoxFrictionModel(solve);
    if (kind == "scaleBox") return new zan::ScaleBoxFrictionModel(solve);
    if (kind == "orientedScaleBox") return new zan::OrientedScaleBoxFrictionModel(reference, direction, solve);
    zan::ref_ptr<zan::IterativeProjectedConeFriction> cone;
    if (kind == "cone")
        cone = new zan::IterativeProjectedConeFriction(solve);
    else if (kind == "orientedCone")
        cone = new zan::OrientedIterativeProjectedConeFrictionModel(reference, direction, solve);
    else
        fail("unknown friction model kind \"" + kind + "\"");
    cone->setEnableDirectExactConeProjection(exact);
    return cone;
}

zan::ref_ptr<zan::ContactMaterial> SceneReader::readContactMaterial(const json& item) {
    if (!item.contains("materials") || !item.at("materials").is_array() || item.at("materials").size() != 2)
        fail("a contact material names two materials");
    zan::ref_ptr<zan::ContactMaterial> c =
        new zan::ContactMaterial(material(item.at("materials")[0]), material(item.at("materials")[1]));
    readName(item, *c);
    readIdentity(item, *c);
    c->setYoungsModulus(numberOr(item, "youngsModulus", c->getYoungsModulus()));
    c->setDamping(numberOr(item, "damping", c->getDamping()));
    c->setUseContactAreaApproach(boolOr(item, "useContactAreaApproach", false));
    c->setRestitution(numberOr(item, "restitution", c->getRestitution()));
    if (item.contains("friction")) {
        const json& f = item.at("friction");
        std::vector<zan::Real> v = f.is_array() ? numbers(f, 2, "friction") : std::vector<zan::Real>(2, number(f, "friction"));
        c->setFrictionCoefficient(v[0], zan::ContactMaterial::PRIMARY_DIRECTION);
        c->setFrictionCoefficient(v[1], zan::ContactMaterial::SECONDARY_DIRECTION);
    }
    if (item.contains("tangentialRestitution")) {
        auto v = numbers(item.at("tangentialRestitution"), 2, "tangentialRestitution");
        c->setTangentialRestitution(v[0], zan::ContactMaterial::PRIMARY_DIRECTION);
        c->setTangentialRestitution(v[1], zan::ContactMaterial::SECONDARY_DIRECTION);
    }
    if (item.contains("adhesion")) {
        auto v = numbers(item.at("adhesion"), 2, "adhesion");
        c->setAdhesion(v[0], v[1]);
    }
    if (item.contains("frictionModel")) c->setFrictionModel(readFrictionModel(item.at("frictionModel")).get());
    return c;
}

zan::ref_ptr<zanCollide::Shape> SceneReader::readShape(const json& item) {
    std::string kind = kindOf(item, "a shape");
    zan::ref_ptr<zanCollide::Shape> shape;
    if (kind == "box") {
        shape = new zanCollide::Box(vec3(item.at("halfExtents"), "halfExtents"));
    } else if (kind == "sphere") {
        shape = new zanCollide::Sphere(number(item.at("radius"), "radius"));
    } else if (kind == "cylinder") {
        shape = new zanCollide::Cylinder(number(item.at("radius"), "radius"), number(item.at("height"), "height"));
    } else if (kind == "capsule") {
        shape = new zanCollide::Capsule(number(item.at("radius"), "radius"), number(item.at("height"), "height"));
    } else if (kind == "convex") {
        zan::Vec3Vector points;
        for (const json& p : listOf(item, "vertices")) points.push_back(vec3(p, "a vertex"));
        shape = zanUtil::ConvexReaderWriter::createConvex(points);
        if (!shape) fail("the convex shape's vertices enclose no volume");
    } else if (kind == "trimesh" && item.contains("file")) {
        std::filesystem::path file = item.at("file").get<std::string>();
        if (file.is_relative()) file = std::filesystem::path(directory_) / file;
        zan::Vec3 scale = vec3Or(item, "scale", zan::Vec3(1, 1, 1));
        zan::Matrix3x3 m(scale[0], 0, 0, 0, scale[1], 0, 0, 0, scale[2]);
        shape = zanUtil::TrimeshReaderWriter::createTrimesh(file.string(), zanUtil::TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES, m);
        if (!shape) fail("cannot read the mesh file " + file.string());
    } else if (kind == "trimesh") {
        zan::Vec3Vector vertices;
        for (const json& p : listOf(item, "vertices")) vertices.push_back(vec3(p, "a vertex"));
        zan::UInt32Vector indices;
        for (const json& i : listOf(item, "indices")) {
            if (!i.is_number_unsigned()) fail("indices must be whole numbers from 0");
            indices.push_back(i.get<zan::UInt32>());
        }
        shape = zanUtil::TrimeshReaderWriter::createTrimesh(vertices, indices, 0);
        if (!shape) fail("the triangle mesh's indices do not fit its vertices");
    } else if (kind == "composite") {
        zan::ref_ptr<zanCollide::CompositeShape> composite = new zanCollide::CompositeShape();
        for (const json& child : listOf(item, "shapes")) composite->add(readShape(child).get());
        shape = composite;
    } else {
        fail("unknown shape kind \"" + kind + "\"");
    }
    readIdentity(item, *shape);
    shape->setLocalTransform(placement(item));
    return shape;
}

zan::ref_ptr<zanCollide::Geometry> SceneReader::readGeometry(const json& item) {
    zanCollide::GeometryRef g = new zanCollide::Geometry();
    readName(item, *g);
    readIdentity(item, *g);
    g->setLocalTransform(placement(item));
    g->setEnableCollisions(boolOr(item, "enableCollisions", true));
    g->setSensor(boolOr(item, "sensor", false));
    if (item.contains("material")) g->setMaterial(material(item.at("material")));
    for (const json& group : listOf(item, "groups")) {
        if (group.is_string())
            g->addGroup(zan::Name(group.get<std::string>()));
        else if (group.is_number_unsigned())
            g->addGroup(group.get<zan::UInt32>());
        else
            fail("a collision group is a name or a whole number");
    }
    for (const json& shape : listOf(item, "shapes")) g->add(readShape(shape).get());
    geometries_.emplace(g->getName().str(), g);
    return g;
}

zan::ref_ptr<zan::RigidBody> SceneReader::readBody(const json& item) {
    zan::RigidBodyRef b = new zan::RigidBody();
    readName(item, *b);
    readIdentity(item, *b);
    b->setLocalTransform(placement(item));
    if (item.contains("motionControl")) b->setMotionControl(motionControl(item.at("motionControl")));
    b->setVelocity(vec3Or(item, "velocity", zan::Vec3()));
    b->setAngularVelocity(vec3Or(item, "angularVelocity", zan::Vec3()));
    for (const json& g : listOf(item, "geometries")) b->add(readGeometry(g).get());
    zan::MassProperties* mp = b->getMassProperties();
    if (item.contains("centerOfMass")) b->getCmFrame()->setLocalMatrix(placement(item.at("centerOfMass")));
    if (item.contains("mass") && !mp->setMass(number(item.at("mass"), "mass"))) fail("mass must be positive");
    if (item.contains("inertia")) {
        auto v = numbers(item.at("inertia"), 6, "inertia");
        mp->setInertiaTensor(zan::SPDMatrix3x3(v[0], v[1], v[2], v[3], v[4], v[5]));
    }
    if (item.contains("autoGenerateMask"))
        mp->setAutoGenerateMask(unsigned(wholeNumber(item.at("autoGenerateMask"), "autoGenerateMask", 0, zan::MassProperties::ALL)));
    bodies_.emplace(b->getName().str(), b);
    return b;
}

void SceneReader::readController(const json& item, zan::Constraint& constraint) {
    std::string kind = kindOf(item, "a controller");
    int dof = item.contains("dof") ? wholeInt(item.at("dof"), "dof") : 0;
    zan::BasicControllerConstraint* controller = nullptr;
    auto* one = dynamic_cast<zan::Constraint1DOF*>(&constraint);
    auto* two = dynamic_cast<zan::Constraint2DOF*>(&constraint);
    if ((!one && !two) || dof < 0 || dof > (two ? 1 : 0)) fail("the constraint has no degree of freedom " + std::to_string(dof));
    auto d = zan::Constraint2DOF::DOF(dof);
    if (kind == "motor") {
        auto* motor = one ? one->getMotor1D() : two->getMotor1D(d);
        motor->setSpeed(numberOr(item, "speed", 0));
        motor->setLockedAtZeroSpeed(boolOr(item, "lockedAtZeroSpeed", false));
        controller = motor;
    } else if (kind == "range") {
        auto* r = one ? one->getRange1D() : two->getRange1D(d);
        if (item.contains("range")) r->setRange(range(item.at("range"), "range"));
        controller = r;
    } else if (kind == "lock") {
        auto* lock = one ? one->getLock1D() : two->getLock1D(d);
        lock->setPosition(numberOr(item, "position", 0));
        controller = lock;
    } else if (kind == "friction") {
        auto* friction = one ? one->getFrictionController() : two->getFrictionController(d);
        friction->setFrictionCoefficient(numberOr(item, "coefficient", 0));
        if (item.contains("minimumStaticFrictionRange"))
            friction->setMinimumStaticFrictionForceRange(range(item.at("minimumStaticFrictionRange"), "minimumStaticFrictionRange"));
        controller = friction;
    } else {
        fail("unknown controller kind \"" + kind + "\"");
    }
    readName(item, *controller);
    controller->setEnable(boolOr(item, "enabled", true));
    if (item.contains("forceRange")) controller->setForceRange(range(item.at("forceRange"), "forceRange"));
    if (item.contains("compliance")) controller->setCompliance(number(item.at("compliance"), "compliance"));
    if (item.contains("damping")) controller->setDamping(number(item.at("damping"), "damping"));
}

zan::ref_ptr<zan::Constraint> SceneReader::readConstraint(const json& item) {
    std::string kind = kindOf(item, "a constraint");
    const json& names = listOf(item, "bodies");
    const json& frames = listOf(item, "frames");
    if (names.size() > 2 || frames.size() > 2) fail("a constraint has at most two bodies and two frames");
    zan::RigidBody* b[2] = {nullptr, nullptr};
    zan::ref_ptr<zan::Frame> f[2];
    for (std::size_t i = 0; i < 2; ++i) {
        if (i < names.size()) b[i] = body(names[i]);
        if (i < frames.size()) f[i] = new zan::Frame(placement(frames[i]));
    }
    zan::ref_ptr<zan::Constraint> c;
    if (kind == "hinge") c = new zan::Hinge(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "prismatic") c = new zan::Prismatic(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "cylindrical") c = new zan::CylindricalJoint(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "lock") c = new zan::LockJoint(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "slackHinge") c = new zan::SlackHingeJoint(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "slackPrismatic") c = new zan::SlackPrismaticJoint(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "slackCylindrical") c = new zan::SlackCylindricalJoint(b[0], f[0].get(), b[1], f[1].get());
    else if (kind == "slackLock") c = new zan::SlackLockJoint(b[0], f[0].get(), b[1], f[1].get());
    else fail("unknown constraint kind \"" + kind + "\"");
    readName(item, *c);
    readIdentity(item, *c);
    c->setEnable(boolOr(item, "enabled", true));
    if (item.contains("solveType"))
        c->setSolveType(enumValue(item.at("solveType"), "solveType",
                                  {zan::Constraint::AUTOMATIC, zan::Constraint::DIRECT, zan::Constraint::ITERATIVE,
                                   zan::Constraint::DIRECT_AND_ITERATIVE}));
    if (item.contains("compliance"))
        rowValues(item.at("compliance"), "compliance", [&](zan::Real v) { c->setCompliance(v); },
                  [&](zan::Real v, std::size_t row) { c->setCompliance(v, row); });
    if (item.contains("damping"))
        rowValues(item.at("damping"), "damping", [&](zan::Real v) { c->setDamping(v); },
                  [&](zan::Real v, std::size_t row) { c->setDamping(v, row); });
    for (const json& controller : listOf(item, "controllers")) readController(controller, *c);
    return c;
}

zan::ref_ptr<zan::ObserverFrame> SceneReader::readObserverFrame(const json& item) {
    zan::ObserverFrameRef o = new zan::ObserverFrame(body(item.value("body", json())), placement(item));
    readName(item, *o);
    readIdentity(item, *o);
    return o;
}

void SceneReader::readAssembly(const json& item, zanSDK::Assembly& into) {
    if (!item.is_object()) fail("an assembly is an object");
    into.getFrame()->setLocalMatrix(placement(item));
    for (const json& b : listOf(item, "bodies")) into.add(readBody(b).get());
    for (const json& g : listOf(item, "geometries")) into.add(readGeometry(g).get());
    for (const json& a : listOf(item, "assemblies")) {
        zanSDK::AssemblyRef sub = new zanSDK::Assembly();
        readName(a, *sub);
        readIdentity(a, *sub);
        readAssembly(a, *sub);
        into.add(sub.get());
    }
    for (const json& c : listOf(item, "constraints")) pendingConstraints_.emplace_back(&c, &into);
    for (const json& o : listOf(item, "observerFrames")) pendingObservers_.emplace_back(&o, &into);
}

void SceneReader::read(const json& scene, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
                       unsigned selection) {
    if (!scene.is_object()) fail("a scene is a JSON object");
    readMaterials(scene);
    zanSDK::AssemblyRef read = new zanSDK::Assembly();
    if (scene.contains("assembly")) {
        readName(scene.at("assembly"), *read);
        readIdentity(scene.at("assembly"), *read);
        readAssembly(scene.at("assembly"), *read);
    }
    for (const auto& [item, into] : pendingConstraints_) into->add(readConstraint(*item).get());
    for (const auto& [item, into] : pendingObservers_) into->add(readObserverFrame(*item).get());
    zan::Vector<zan::ref_ptr<zan::ContactMaterial>> contacts;
    for (const json& c : listOf(scene, "contactMaterials")) contacts.push_back(readContactMaterial(c));
    const json& pairs = listOf(scene, "disabledGroupPairs");
    for (const json& p : pairs) {
        bool names = p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string();
        bool ids = p.is_array() && p.size() == 2 && p[0].is_number_unsigned() && p[1].is_number_unsigned();
        if (!names && !ids) fail("a disabled group pair is two names or two whole numbers");
    }

    if ((selection & SELECT_MATERIALS) && simulation) {
        for (const zan::MaterialRef& m : materialOrder_) simulation->add(m.get());
        for (const auto& c : contacts) simulation->add(c.get());
    }
    if ((selection & SELECT_COLLISION_GROUPS) && simulation) {
        for (const json& p : pairs) {
            if (p[0].is_string())
                simulation->getSpace()->setEnablePair(zan::Name(p[0].get<std::string>()), zan::Name(p[1].get<std::string>()), false);
            else
                simulation->getSpace()->setEnablePair(p[0].get<zan::UInt32>(), p[1].get<zan::UInt32>(), false);
        }
    }
    if ((selection & SELECT_ASSEMBLY) && assembly) {
        if (!read->getName().empty()) assembly->setName(read->getName());
        if (scene.contains("assembly") && scene.at("assembly").contains("uuid")) assembly->setUuid(read->getUuid());
        assembly->getFrame()->setLocalMatrix(read->getFrame()->getLocalMatrix());
        for (const auto& b : zan::RigidBodyRefVector(read->getRigidBodies())) assembly->add(b.get());
        for (const auto& g : zanCollide::GeometryRefVector(read->getGeometries())) assembly->add(g.get());
        for (const auto& a : zan::Vector<zanSDK::AssemblyRef>(read->getAssemblies())) {
            read->remove(a.get());
            assembly->add(a.get());
        }
        for (const auto& c : read->getConstraints()) assembly->add(c.get());
        for (const auto& o : read->getObserverFrames()) assembly->add(o.get());
    }
}

} // namespace zanIO
