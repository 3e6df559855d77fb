/*
 * Turns a parsed scene into engine objects, checking values before the engine gets them. read()
 * builds everything in an assembly and lists of its own and, only once that has succeeded, hands
 * the selected parts to the caller's simulation and assembly. Materials are read first because
 * geometries look them up by name; constraints and observer frames wait in pending lists until the
 * bodies are known; contact materials follow, as their friction models may name bodies or
 * geometries. Faults are thrown, and place_ holds the path in the file that read() puts in front
 * of the message.
 */
#include "zanIO/SceneReader.h"

#include "zan/BoxFrictionModel.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/JointKindClasses.h"
#include "zan/MassProperties.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/ScaleBoxFrictionModel.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanIO/ReadFile.h"
#include "zanSDK/Simulation.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <limits>

namespace zanIO {
namespace {

using nlohmann::json;

// Marked noreturn so that functions ending in a call to it, such as number() or required(), need
// no return value there.
[[noreturn]] void fail(const std::string& message) {
    throw SceneError(message);
}

// A value as the message about it shows it: a number or a short text as
// written, anything else by its kind, so that no message copies a deep or
// long value of the file.
std::string shown(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        case json::value_t::string: {
            // Cut short, a text may end inside a character: it is shown replaced.
            const std::string& text = j.get_ref<const std::string&>();
            // The cut counts bytes: a text of 45 bytes is shown as its first 40 in quotes,
            // followed by three dots. With the default handler dump() would throw on a UTF-8
            // character cut in half, and the real message would be lost.
            const std::string head = json(text.substr(0, 40)).dump(-1, ' ', false, json::error_handler_t::replace);
            return text.size() <= 40 ? head : head + "...";
        }
        default: return j.dump();
    }
}

std::string shown(zan::Real value) {
    return fmt::format("{}", value);
}

// A bound of what the engine takes, short: 1e+06, 1e+12.
std::string bound(zan::Real value) {
    return fmt::format("{:g}", value);
}

std::string shown(const zan::Vec3& v) {
    return "(" + shown(v[0]) + ", " + shown(v[1]) + ", " + shown(v[2]) + ")";
}

// A number, or the text "inf" or "-inf" for the infinities JSON has no
// number for.
zan::Real number(const json& j, const char* what) {
    if (j.is_number()) return j.get<zan::Real>();
    // The match is exact, so "Inf" or "+inf" falls through to the failure.
    if (j == "inf") return std::numeric_limits<zan::Real>::infinity();
    if (j == "-inf") return -std::numeric_limits<zan::Real>::infinity();
    fail(std::string(what) + " must be a number, not " + shown(j));
}

zan::Real finite(const json& j, const char* what) {
    const zan::Real value = number(j, what);
    // number() lets the infinities through; values that must not be infinite are read by this
    // function instead.
    if (!zan::isFinite(value)) fail(std::string(what) + " must be a finite number, not " + shown(value));
    return value;
}

// A size of a shape: above 0 and at most MaxLength (0 too where it may be).
zan::Real length(const json& j, const char* what, bool zeroTaken = false) {
    const zan::Real value = finite(j, what);
    if (!(zan::isLength(value) || (zeroTaken && value == 0)))
        fail(std::string(what) + " " + shown(value) + " must be " + (zeroTaken ? "from 0" : "above 0") +
             " and at most " + bound(zan::MaxLength));
    return value;
}

// One number for every row, or a list of one number per row.
template <typename All, typename Row>
void rowValues(const json& j, const char* what, All all, Row row) {
    // One number goes to `all` once. A list calls `row` with each number and its index, so [1e-8,
    // 2e-8] sets rows 0 and 1 only, and an empty list sets nothing.
    if (!j.is_array()) return all(number(j, what));
    for (std::size_t i = 0; i < j.size(); ++i) row(number(j[i], what), i);
}

// Null means the key is absent, or that the item is not an object, for which nlohmann's find gives
// end() too. A key holding JSON null gives a pointer to that null value. The pointer leads into
// the scene and is good only as long as the scene is.
const json* find(const json& item, const char* key) {
    auto found = item.find(key);
    return found == item.end() ? nullptr : &*found;
}

const json& required(const json& item, const char* key) {
    if (const json* value = find(item, key)) return *value;
    fail(std::string("\"") + key + "\" is missing");
}

// The fallback stands in for an absent key only; a value of the wrong kind is refused, not
// replaced. The other readers ending in Or keep the same rule.
zan::Real numberOr(const json& item, const char* key, zan::Real fallback) {
    const json* value = find(item, key);
    return value ? number(*value, key) : fallback;
}

// A stiffness: a positive number, "inf" for a rigid contact.
zan::Real modulusOr(const json& item, const char* key, zan::Real fallback) {
    const zan::Real value = numberOr(item, key, fallback);
    // The fallback passes through this check as well, not only a value from the file.
    if (!zan::isModulus(value)) fail(std::string(key) + " must be a positive number, not " + shown(value));
    return value;
}

zan::Real finiteOr(const json& item, const char* key, zan::Real fallback) {
    const json* value = find(item, key);
    return value ? finite(*value, key) : fallback;
}

// A whole number from low to high; anything else, such as 1.5, 1e300 or
// 2^32 + 1 where 32 bits store it, is refused before it is converted.
long long wholeNumber(const json& j, const char* what, long long low, long long high) {
    const zan::Real value = number(j, what);
    // The negated range test refuses NaN too. With bounds 1 and 3, 2.0 passes, 4 is out of range,
    // and 2.5 is refused because its floor is 2.
    if (!(value >= zan::Real(low) && value <= zan::Real(high)) || value != std::floor(value))
        fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not " + shown(j));
    return static_cast<long long>(value);
}

int wholeInt(const json& j, const char* what) {
    return int(wholeNumber(j, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Built on wholeNumber and not on wholeInt, because the upper bound 4294967295 does not fit a
// 32-bit int.
zan::UInt32 whole32(const json& j, const char* what) {
    return zan::UInt32(wholeNumber(j, what, 0, std::numeric_limits<zan::UInt32>::max()));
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
    const json* value = find(item, key);
    if (!value) return fallback;
    // Numbers are not taken for truth values, so 0 and 1 are refused.
    if (!value->is_boolean()) fail(std::string(key) + " must be true or false, not " + shown(*value));
    return value->get<bool>();
}

std::string text(const json& j, const char* what) {
    if (!j.is_string()) fail(std::string(what) + " must be a text, not " + shown(j));
    return j.get<std::string>();
}

void expectObject(const json& item, const char* what) {
    if (!item.is_object()) fail(std::string(what) + " must be an object, not " + shown(item));
}

std::string kindOf(const json& item, const char* what) {
    // Has to come first: required() would report a missing "kind" for a value that is not an
    // object at all.
    expectObject(item, what);
    return text(required(item, "kind"), "kind");
}

// A list of `count` numbers, each read by `read` (number or finite).
std::vector<zan::Real> numberList(const json& j, std::size_t count, const char* what,
                                  zan::Real (*read)(const json&, const char*)) {
    // The exact size is checked here, so callers may index the result up to count - 1 without a
    // test of their own.
    if (!j.is_array() || j.size() != count)
        fail(std::string(what) + " must be a list of " + std::to_string(count) + " numbers, not " + shown(j));
    std::vector<zan::Real> values;
    for (const json& e : j) values.push_back(read(e, what));
    return values;
}

std::vector<zan::Real> finiteNumbers(const json& j, std::size_t count, const char* what) {
    return numberList(j, count, what, finite);
}

// For lists in which an infinity has a meaning, such as the open range ["-inf", 0]; finiteNumbers
// refuses it.
std::vector<zan::Real> numbers(const json& j, std::size_t count, const char* what) {
    return numberList(j, count, what, number);
}

zan::Vec3 vec3(const json& j, const char* what) {
    auto v = finiteNumbers(j, 3, what);
    return {v[0], v[1], v[2]};
}

zan::Vec3 vec3Or(const json& item, const char* key, const zan::Vec3& fallback) {
    const json* value = find(item, key);
    return value ? vec3(*value, key) : fallback;
}

zan::Vec3 lengths(const json& j, const char* what) {
    const zan::Vec3 v = vec3(j, what);
    // One bad component refuses the whole vector: (1, 0, 1) fails at the second one.
    for (std::size_t i = 0; i < 3; ++i)
        if (!zan::isLength(v[i]))
            fail(std::string(what) + " " + shown(v) + " must be above 0 and at most " + bound(zan::MaxLength));
    return v;
}

// A velocity the engine takes: finite and at most MaxSpeed.
zan::Vec3 speedOr(const json& item, const char* key) {
    const zan::Vec3 v = vec3Or(item, key, zan::Vec3());
    // The limit applies to the length of the vector, not to each component: two components just
    // below MaxSpeed fail together.
    if (!(v.length() <= zan::MaxSpeed))
        fail(std::string(key) + " " + shown(v) + " must be a speed of at most " + bound(zan::MaxSpeed));
    return v;
}

zan::RangeReal range(const json& j, const char* what) {
    auto v = numbers(j, 2, what);
    return {v[0], v[1]};
}

// The placement of an item: "position" and "rotation" (x, y, z, w), a
// quaternion of length above 0.
zan::AffineMatrix4x4 placement(const json& item) {
    zan::Quat q;
    if (const json* rotation = find(item, "rotation")) {
        auto v = finiteNumbers(*rotation, 4, "rotation");
        q.set(v[0], v[1], v[2], v[3]);
        // Four zeros describe no rotation. The length need not be 1 to pass; only zero length is
        // refused here.
        if (!(q.length2() > 0))
            fail("rotation (" + shown(v[0]) + ", " + shown(v[1]) + ", " + shown(v[2]) + ", " + shown(v[3]) +
                 ") must be a quaternion of length above 0");
    }
    return zan::AffineMatrix4x4(q, vec3Or(item, "position", zan::Vec3()));
}


void readIdentity(const json& item, zan::Referenced& object) {
    const json* value = find(item, "uuid");
    // An object without the key keeps the UUID it already has.
    if (!value) return;
    zan::Uuid uuid(value->is_string() ? value->get<std::string>() : std::string());
    if (uuid.isNil()) fail("uuid must be the text of a UUID, not " + shown(*value));
    object.setUuid(uuid);
}

template <typename Named>
void readName(const json& item, Named& object) {
    if (const json* value = find(item, "name")) object.setName(text(*value, "name"));
}

const json& listOf(const json& item, const char* key) {
    // Static because a reference to it is returned and has to outlive the call. An absent list
    // thus reads as one without items, and callers need no case for it.
    static const json empty = json::array();
    const json* value = find(item, key);
    if (!value) return empty;
    if (!value->is_array()) fail(std::string(key) + " must be a list, not " + shown(*value));
    return *value;
}

int motionControl(const json& j) {
    // A number is passed on as it stands once it is 1, 2 or 3; 0, 4 and 1.5 are refused by
    // wholeNumber.
    if (j.is_number()) return int(wholeNumber(j, "motionControl", 1, 3));
    if (j == "static") return zan::RigidBody::STATIC;
    if (j == "kinematic") return zan::RigidBody::KINEMATICS;
    if (j == "dynamic") return zan::RigidBody::DYNAMICS;
    fail("motionControl must be \"static\", \"kinematic\", \"dynamic\" or 1 to 3, not " + shown(j));
}

// The JSON pointer of a place in the file.
std::string pointer(const std::vector<std::string>& place) {
    // The steps "assembly", "bodies" and "2" give "/assembly/bodies/2"; no steps give an empty
    // text.
    std::string text;
    for (const std::string& step : place) text += "/" + step;
    return text;
}

// A new joint of the scene key's kind between the sides; null for a key of
// no kind.
zan::Constraint* newJoint(const std::string& key, zan::RigidBody* const body[2],
                          const zan::ref_ptr<zan::Frame> frame[2]) {
// Each entry of JointKinds.def becomes two tests, one for the plain joint's key and one for its
// slack variant's. The reader therefore follows that list, and a kind added there needs no change
// here. The argument order is fixed: a body, its frame, the other body, its frame.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    if (key == Key) return new zan::Joint(body[0], frame[0].get(), body[1], frame[1].get());                        \
    if (key == SlackKey) return new zan::SlackJoint(body[0], frame[0].get(), body[1], frame[1].get());
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
    return nullptr;
}

} // namespace

// A step into the file while the reader is there. An error that leaves the
// step keeps it, so that the message can say where the error was found.
class SceneReader::At {
public:
    At(std::vector<std::string>& place, std::string step)
        : place_(place), exceptions_(std::uncaught_exceptions()) {
        // The constructor has noted the number of exceptions in flight by now; the destructor
        // compares with it to tell a normal exit from unwinding.
        place_.push_back(std::move(step));
    }
    ~At() {
        // A higher count than at the start means that an exception is leaving this scope, and the
        // step stays for read() to report. Otherwise the last step is removed, which is this one
        // as long as At objects live on the stack and end in reverse order.
        if (std::uncaught_exceptions() == exceptions_) place_.pop_back();
    }
    // A copy would remove the same step a second time.
    At(const At&) = delete;
    At& operator=(const At&) = delete;

private:
    std::vector<std::string>& place_;
    int exceptions_;
};

template <typename Each>
void SceneReader::eachOf(const json& item, const char* key, Each each) {
    // Runs before the key is added to the place, so a value that is not a list is reported at its
    // parent, with the key in the message.
    const json& list = listOf(item, key);
    At inList(place_, key);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Lives for one round, so an index is gone before the next one is added. An error in the
        // third item leaves the key and "2" in place_.
        At atItem(place_, std::to_string(i));
        each(list[i]);
    }
}

zan::Material* SceneReader::material(const json& name) {
    // Only names stored by readMaterials are found; materials that the caller's simulation already
    // holds are not searched.
    auto found = materials_.find(text(name, "material"));
    if (found == materials_.end()) fail("unknown material " + shown(name));
    return found->second.get();
}

// A body by its name; none for null, the world.
zan::RigidBody* SceneReader::body(const json& name) const {
    if (name.is_null()) return nullptr;
    // Finds only bodies read so far, which is why constraints are not read along with the assembly
    // that holds them.
    auto found = bodies_.find(text(name, "a body"));
    if (found == bodies_.end()) fail("unknown body " + shown(name));
    return found->second.get();
}

void SceneReader::readMaterials(const json& scene) {
    eachOf(scene, "materials", [&](const json& item) {
        expectObject(item, "a material");
        zan::MaterialRef m = new zan::Material();
        readName(item, *m);
        readIdentity(item, *m);
        // The new material's own density is the fallback, so an absent key writes back the value
        // it had.
        m->getBulkMaterial()->setDensity(finiteOr(item, "density", m->getBulkMaterial()->getDensity()));
        m->getBulkMaterial()->setYoungsModulus(
            modulusOr(item, "youngsModulus", m->getBulkMaterial()->getYoungsModulus()));
        // Geometries name their material, so one name must mean one material.
        if (!materials_.emplace(m->getName().str(), m).second)
            fail("a material named " + shown(json(m->getName().str())) + " is defined twice");
        // materials_ serves the lookup by name; this list keeps the file's order, in which read()
        // adds the materials to the simulation.
        materialOrder_.push_back(m);
    });
}

// The frame whose axes an oriented friction model's direction is given in:
// a named body's or geometry's; the world's when neither is named.
const zan::Frame* SceneReader::referenceFrame(const json& item) {
    const zan::Frame* reference = nullptr;
    if (const json* name = find(item, "referenceBody")) {
        if (!name->is_string()) fail("referenceBody must be the name of a body, not " + shown(*name));
        // The string test above protects this line: body() returns null for JSON null, and its
        // frame is asked for at once.
        reference = body(*name)->getFrame();
    }
    if (const json* name = find(item, "referenceGeometry")) {
        auto found = geometries_.find(text(*name, "referenceGeometry"));
        if (found == geometries_.end()) fail("unknown geometry " + shown(*name));
        // An item that names both a body and a geometry gets the geometry's frame, as this
        // assignment comes later.
        reference = found->second->getFrame();
    }
    return reference;
}

zan::ref_ptr<zan::FrictionModel> SceneReader::readFrictionModel(const json& item) {
    std::string kind = kindOf(item, "a friction model");
    using Friction = zan::FrictionModel;
    const json* solveType = find(item, "solveType");
    auto solve = solveType ? enumValue(*solveType, "solveType",
                                       {Friction::NOT_DEFINED, Friction::DIRECT, Friction::ITERATIVE, Friction::SPLIT,
                                        Friction::DIRECT_AND_ITERATIVE})
                           : Friction::SPLIT;
    // The reference and the direction are read before the kind is looked at, so an unknown body or
    // a zero direction is refused even for a box model, which uses neither.
    const zan::Frame* reference = referenceFrame(item);
    zan::Vec3 direction = vec3Or(item, "primaryDirection", zan::Vec3::X_AXIS());
    if (!(direction.length2() > 0)) fail("primaryDirection must not be the zero vector");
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
        fail("unknown friction model kind " + shown(json(kind)));
    // Only the two cone kinds come this far, so exactConeProjection has no effect on the box
    // kinds, which have returned above.
    cone->setEnableDirectExactConeProjection(exact);
    return cone;
}

zan::ref_ptr<zan::ContactMaterial> SceneReader::readContactMaterial(const json& item) {
    expectObject(item, "a contact material");
    const json& pair = required(item, "materials");
    if (!pair.is_array() || pair.size() != 2) fail("materials must be a list of two material names");
    zan::ref_ptr<zan::ContactMaterial> c = new zan::ContactMaterial(material(pair[0]), material(pair[1]));
    readName(item, *c);
    readIdentity(item, *c);
    c->setYoungsModulus(modulusOr(item, "youngsModulus", c->getYoungsModulus()));
    c->setDamping(numberOr(item, "damping", c->getDamping()));
    c->setUseContactAreaApproach(boolOr(item, "useContactAreaApproach", false));
    c->setRestitution(finiteOr(item, "restitution", c->getRestitution()));
    if (const json* f = find(item, "friction")) {
        // One number fills both directions: 0.5 becomes 0.5 and 0.5, while [0.5, 0.2] sets them
        // apart. Infinite friction is taken, unlike the restitutions and adhesion below.
        std::vector<zan::Real> v =
            f->is_array() ? numbers(*f, 2, "friction") : std::vector<zan::Real>(2, number(*f, "friction"));
        c->setFrictionCoefficient(v[0], zan::ContactMaterial::PRIMARY_DIRECTION);
        c->setFrictionCoefficient(v[1], zan::ContactMaterial::SECONDARY_DIRECTION);
    }
    if (const json* t = find(item, "tangentialRestitution")) {
        auto v = finiteNumbers(*t, 2, "tangentialRestitution");
        c->setTangentialRestitution(v[0], zan::ContactMaterial::PRIMARY_DIRECTION);
        c->setTangentialRestitution(v[1], zan::ContactMaterial::SECONDARY_DIRECTION);
    }
    if (const json* a = find(item, "adhesion")) {
        auto v = finiteNumbers(*a, 2, "adhesion");
        c->setAdhesion(v[0], v[1]);
    }
    if (const json* model = find(item, "frictionModel")) {
        // Adds the step by hand, as no eachOf does it here; an error in the model is then found
        // under "frictionModel".
        At inModel(place_, "frictionModel");
        c->setFrictionModel(readFrictionModel(*model).get());
    }
    return c;
}

zan::ref_ptr<zanCollide::Shape> SceneReader::readMeshFile(const json& item) {
    std::filesystem::path file = text(required(item, "file"), "file");
    // A relative name is the scene file's neighbour, wherever it is read from.
    if (file.is_relative()) file = std::filesystem::path(directory_) / file;
    // lengths() refuses zero and negative factors, so a scale can neither flatten nor mirror the
    // mesh. The matrix built from it is diagonal and scales each axis by itself.
    const zan::Vec3 scale = find(item, "scale") ? lengths(item.at("scale"), "scale") : zan::Vec3(1, 1, 1);
    const zan::Matrix3x3 m(scale[0], 0, 0, 0, scale[1], 0, 0, 0, scale[2]);
    std::string error;
    auto shape = zanUtil::TrimeshReaderWriter::createTrimesh(
        file.string(), zanUtil::TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES, m, zan::Vec3(), &error);
    if (!shape) fail("cannot read the mesh file " + file.string() + ": " + error);
    return shape;
}

zan::ref_ptr<zanCollide::Shape> SceneReader::readMesh(const json& item) {
    zan::Vec3Vector vertices;
    eachOf(item, "vertices", [&](const json& p) { vertices.push_back(vec3(p, "a vertex")); });
    zan::UInt32Vector indices;
    eachOf(item, "indices", [&](const json& i) { indices.push_back(whole32(i, "an index")); });
    // The indices are checked against the vertices before a shape is built from them; an empty
    // result means that no fault was found.
    std::string error = zanCollide::Trimesh::findIndexError(vertices, indices);
    if (!error.empty()) fail("the triangle mesh cannot be built: " + error);
    return zanUtil::TrimeshReaderWriter::createTrimesh(vertices, indices, 0);
}

// Reads one shape, calling itself for the children of a composite. The branches only create the
// shape; its UUID, the check for duplicates and its placement come after them and so apply to
// every kind, children included.
zan::ref_ptr<zanCollide::Shape> SceneReader::readShape(const json& item, std::size_t depth) {
    std::string kind = kindOf(item, "a shape");
    zan::ref_ptr<zanCollide::Shape> shape;
    if (kind == "box") {
        shape = new zanCollide::Box(lengths(required(item, "halfExtents"), "halfExtents"));
    } else if (kind == "sphere") {
        shape = new zanCollide::Sphere(length(required(item, "radius"), "radius"));
    } else if (kind == "cylinder") {
        shape = new zanCollide::Cylinder(length(required(item, "radius"), "radius"),
                                         length(required(item, "height"), "height"));
    } else if (kind == "capsule") {
        // The last argument lets a capsule have a height of 0, which a cylinder may not.
        shape = new zanCollide::Capsule(length(required(item, "radius"), "radius"),
                                        length(required(item, "height"), "height", true));
    } else if (kind == "convex") {
        zan::Vec3Vector points;
        eachOf(item, "vertices", [&](const json& p) { points.push_back(vec3(p, "a vertex")); });
        shape = zanUtil::ConvexReaderWriter::createConvex(points);
        if (!shape) fail("the convex shape's vertices enclose no volume");
    } else if (kind == "trimesh") {
        // With a "file" key the item's own vertices and indices are not looked at.
        shape = find(item, "file") ? readMeshFile(item) : readMesh(item);
    } else if (kind == "composite") {
        // Depth counts the composites around this shape, so composites may stand at depths 0 to
        // MaxNesting - 1. This bounds the recursion whatever the file holds.
        if (depth >= MaxNesting)
            fail("composite shapes nest deeper than " + std::to_string(MaxNesting) + " levels");
        zan::ref_ptr<zanCollide::CompositeShape> composite = new zanCollide::CompositeShape();
        eachOf(item, "shapes", [&](const json& child) { composite->add(readShape(child, depth + 1).get()); });
        shape = composite;
    } else {
        fail("unknown shape kind " + shown(json(kind)));
    }
    readIdentity(item, *shape);
    // Only UUIDs written in the file are compared; shapes without the key are left out of the
    // check.
    if (find(item, "uuid")) {
        // Shapes are cached and found again by their UUID: two of one UUID
        // would swap what each stands for.
        const std::string uuid = shape->getUuid().str();
        // emplace does not overwrite, so `first` is the entry of the shape that took the UUID
        // earlier, and its place goes into the message. Children are read before their composite
        // is entered, so a clash between the two is reported at the composite.
        const auto [first, added] = shapeUuids_.emplace(uuid, pointer(place_));
        if (!added) fail("uuid " + shown(json(uuid)) + " is the uuid of the shape at " + first->second + " already");
    }
    shape->setLocalTransform(placement(item));
    return shape;
}

zan::ref_ptr<zanCollide::Geometry> SceneReader::readGeometry(const json& item) {
    expectObject(item, "a geometry");
    zanCollide::GeometryRef g = new zanCollide::Geometry();
    readName(item, *g);
    readIdentity(item, *g);
    g->setLocalTransform(placement(item));
    g->setEnableCollisions(boolOr(item, "enableCollisions", true));
    g->setSensor(boolOr(item, "sensor", false));
    if (const json* m = find(item, "material")) g->setMaterial(material(*m));
    eachOf(item, "groups", [&](const json& group) {
        // A text names a group and a number is its id; the number 3 and the text "3" go to
        // different addGroup calls.
        if (group.is_string())
            g->addGroup(zan::Name(group.get<std::string>()));
        else if (group.is_number())
            g->addGroup(whole32(group, "a collision group"));
        else
            fail("a collision group must be a name or a whole number, not " + shown(group));
    });
    // Depth starts at 0 for each geometry, so the nesting of shapes is counted apart from that of
    // assemblies.
    eachOf(item, "shapes", [&](const json& shape) { g->add(readShape(shape, 0).get()); });
    // Lets referenceGeometry find it later. emplace keeps the first geometry of a name; a later
    // one with that name is still returned to the caller but is not found by it.
    geometries_.emplace(g->getName().str(), g);
    return g;
}

void SceneReader::readMassProperties(const json& item, zan::RigidBody& b) {
    zan::MassProperties* mp = b.getMassProperties();
    if (const json* cm = find(item, "centerOfMass")) {
        At inCenter(place_, "centerOfMass");
        expectObject(*cm, "centerOfMass");
        // centerOfMass is a full placement, so it may turn the mass frame as well as move it.
        b.getCmFrame()->setLocalMatrix(placement(*cm));
    }
    if (const json* mass = find(item, "mass")) {
        const zan::Real value = finite(*mass, "mass");
        // finite() has refused infinities already; this refuses zero, negative and too large
        // masses before the engine sees them.
        if (!(value > 0 && value <= zan::MaxMass))
            fail("mass " + shown(value) + " must be above 0 and at most " + bound(zan::MaxMass));
        mp->setMass(value);
    }
    if (const json* inertia = find(item, "inertia")) {
        // Six numbers are enough because the tensor is symmetric. One with a zero or negative
        // principal moment is refused below.
        auto v = finiteNumbers(*inertia, 6, "inertia");
        const zan::SPDMatrix3x3 tensor(v[0], v[1], v[2], v[3], v[4], v[5]);
        if (!tensor.isPositiveDefinite()) fail("inertia must be a positive definite tensor");
        mp->setInertiaTensor(tensor);
    }
    // Set after the mass and the inertia, so the mask written in the file is the last word. Bits
    // beyond ALL are refused by the range.
    if (const json* mask = find(item, "autoGenerateMask"))
        mp->setAutoGenerateMask(unsigned(wholeNumber(*mask, "autoGenerateMask", 0, zan::MassProperties::ALL)));
}

zan::ref_ptr<zan::RigidBody> SceneReader::readBody(const json& item) {
    expectObject(item, "a body");
    zan::RigidBodyRef b = new zan::RigidBody();
    readName(item, *b);
    readIdentity(item, *b);
    b->setLocalTransform(placement(item));
    if (const json* control = find(item, "motionControl")) b->setMotionControl(motionControl(*control));
    b->setVelocity(speedOr(item, "velocity"));
    b->setAngularVelocity(speedOr(item, "angularVelocity"));
    eachOf(item, "geometries", [&](const json& g) { b->add(readGeometry(g).get()); });
    // Follows the geometries, so the file's mass values are set on a body that already has its
    // shapes.
    readMassProperties(item, *b);
    // Makes the body known to constraints, observer frames and friction models. If two bodies
    // share a name, the first keeps it and is the one they get.
    bodies_.emplace(b->getName().str(), b);
    return b;
}

void SceneReader::readController(const json& item, zan::Constraint& constraint) {
    std::string kind = kindOf(item, "a controller");
    const json* dofValue = find(item, "dof");
    int dof = dofValue ? wholeInt(*dofValue, "dof") : 0;
    // Each branch sets what only its kind has and leaves the controller here; the settings shared
    // by the kinds are applied once, after the branches.
    zan::BasicControllerConstraint* controller = nullptr;
    auto* one = dynamic_cast<zan::Constraint1DOF*>(&constraint);
    auto* two = dynamic_cast<zan::Constraint2DOF*>(&constraint);
    // A constraint with one degree of freedom takes only dof 0, one with two takes 0 or 1, and any
    // other has no controllers. Past this test, `two` is not null whenever `one` is, which the
    // branches rely on.
    if ((!one && !two) || dof < 0 || dof > (two ? 1 : 0))
        fail("the constraint has no degree of freedom " + std::to_string(dof));
    // Valid after the range test, which leaves only 0 and 1; used only for constraints with two
    // degrees of freedom.
    auto d = zan::Constraint2DOF::DOF(dof);
    if (kind == "motor") {
        auto* motor = one ? one->getMotor1D() : two->getMotor1D(d);
        // A motor without a speed gets 0, and the check below holds for that value as well.
        const zan::Real speed = numberOr(item, "speed", 0);
        if (!zan::isSpeed(speed))
            fail("speed " + shown(speed) + " must be a speed of at most " + bound(zan::MaxSpeed));
        motor->setSpeed(speed);
        motor->setLockedAtZeroSpeed(boolOr(item, "lockedAtZeroSpeed", false));
        controller = motor;
    } else if (kind == "range") {
        auto* r = one ? one->getRange1D() : two->getRange1D(d);
        // Without the key the controller keeps the range it has; a bound may be infinite.
        if (const json* value = find(item, "range")) r->setRange(range(*value, "range"));
        controller = r;
    } else if (kind == "lock") {
        auto* lock = one ? one->getLock1D() : two->getLock1D(d);
        const json* position = find(item, "position");
        // An absent position locks at 0, not at the value the joint has at the time.
        lock->setPosition(position ? finite(*position, "position") : 0);
        controller = lock;
    } else if (kind == "friction") {
        auto* friction = one ? one->getFrictionController() : two->getFrictionController(d);
        friction->setFrictionCoefficient(numberOr(item, "coefficient", 0));
        if (const json* value = find(item, "minimumStaticFrictionRange"))
            friction->setMinimumStaticFrictionForceRange(range(*value, "minimumStaticFrictionRange"));
        controller = friction;
    } else {
        fail("unknown controller kind " + shown(json(kind)));
    }
    readName(item, *controller);
    // A controller listed in the file is switched on unless it says "enabled": false.
    controller->setEnable(boolOr(item, "enabled", true));
    if (const json* value = find(item, "forceRange")) controller->setForceRange(range(*value, "forceRange"));
    // Compliance and damping are written only when given; otherwise the controller's own values
    // remain.
    if (const json* value = find(item, "compliance")) controller->setCompliance(number(*value, "compliance"));
    if (const json* value = find(item, "damping")) controller->setDamping(number(*value, "damping"));
}

zan::ref_ptr<zan::Constraint> SceneReader::readConstraint(const json& item) {
    std::string kind = kindOf(item, "a constraint");
    const json& names = listOf(item, "bodies");
    const json& frames = listOf(item, "frames");
    if (names.size() > 2 || frames.size() > 2) fail("a constraint has at most two bodies and two frames");
    // A side stays null when the list is short or holds null, and null stands for the world.
    // "bodies": ["a"] therefore joins a to the world.
    zan::RigidBody* b[2] = {nullptr, nullptr};
    zan::ref_ptr<zan::Frame> f[2];
    for (std::size_t i = 0; i < 2; ++i) {
        if (i < names.size()) b[i] = body(names[i]);
        if (i < frames.size()) {
            // The loop walks bodies and frames together, so the steps are added by hand: an error
            // in the second frame is found under "frames/1".
            At inFrames(place_, "frames");
            At atFrame(place_, std::to_string(i));
            expectObject(frames[i], "a frame");
            f[i] = new zan::Frame(placement(frames[i]));
        }
    }
    // The engine would keep such a joint, acting on nothing.
    if (b[0] && b[0] == b[1]) fail("a constraint joins body " + shown(names[0]) + " to itself");
    // Held by a ref_ptr from here on, so a failure in the settings below releases the new joint.
    zan::ref_ptr<zan::Constraint> c = newJoint(kind, b, f);
    if (!c) fail("unknown constraint kind " + shown(json(kind)));
    readName(item, *c);
    readIdentity(item, *c);
    c->setEnable(boolOr(item, "enabled", true));
    if (const json* value = find(item, "solveType"))
        c->setSolveType(enumValue(*value, "solveType",
                                  {zan::Constraint::AUTOMATIC, zan::Constraint::DIRECT, zan::Constraint::ITERATIVE,
                                   zan::Constraint::DIRECT_AND_ITERATIVE}));
    if (const json* value = find(item, "compliance"))
        rowValues(*value, "compliance", [&](zan::Real v) { c->setCompliance(v); },
                  [&](zan::Real v, std::size_t row) { c->setCompliance(v, row); });
    if (const json* value = find(item, "damping"))
        rowValues(*value, "damping", [&](zan::Real v) { c->setDamping(v); },
                  [&](zan::Real v, std::size_t row) { c->setDamping(v, row); });
    // The joint has to exist by now, since readController asks it for the controllers it owns and
    // only changes their settings.
    eachOf(item, "controllers", [&](const json& controller) { readController(controller, *c); });
    return c;
}

zan::ref_ptr<zan::ObserverFrame> SceneReader::readObserverFrame(const json& item) {
    expectObject(item, "an observer frame");
    const json* name = find(item, "body");
    // An absent "body" and a null one both give a frame without a body.
    zan::ObserverFrameRef o = new zan::ObserverFrame(name ? body(*name) : nullptr, placement(item));
    readName(item, *o);
    readIdentity(item, *o);
    return o;
}

// Fills `into` from the item, calling itself for sub-assemblies. Bodies and geometries are added
// at once, while constraints and observer frames are only noted for readAll, because they may name
// a body that stands later in the file or in another assembly.
void SceneReader::readAssembly(const json& item, zanSDK::Assembly& into, std::size_t depth) {
    expectObject(item, "an assembly");
    readName(item, into);
    readIdentity(item, into);
    into.getFrame()->setLocalMatrix(placement(item));
    eachOf(item, "bodies", [&](const json& b) { into.add(readBody(b).get()); });
    eachOf(item, "geometries", [&](const json& g) { into.add(readGeometry(g).get()); });
    eachOf(item, "assemblies", [&](const json& a) {
        // The top assembly has depth 0, so MaxNesting levels fit below it; this bounds the
        // recursion.
        if (depth >= MaxNesting) fail("assemblies nest deeper than " + std::to_string(MaxNesting) + " levels");
        zanSDK::AssemblyRef sub = new zanSDK::Assembly();
        readAssembly(a, *sub, depth + 1);
        into.add(sub.get());
    });
    // Stores addresses, so the scene and the assembly have to outlive the list: the scene lasts
    // for all of read(), and a sub-assembly is held by its parent. place_ is copied, with this
    // item's index as its last step, since the live one moves on.
    eachOf(item, "constraints", [&](const json& c) { pendingConstraints_.push_back({&c, &into, place_}); });
    eachOf(item, "observerFrames", [&](const json& o) { pendingObservers_.push_back({&o, &into, place_}); });
}

void SceneReader::readGroupPair(const json& pair) {
    if (!pair.is_array() || pair.size() != 2)
        fail("a disabled group pair must be a list of two names or two whole numbers, not " + shown(pair));
    // Names and ids go to lists of their own, as each calls setEnablePair with its own type; a
    // pair that mixes them is refused.
    if (pair[0].is_string() && pair[1].is_string())
        disabledNamePairs_.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    else if (pair[0].is_number() && pair[1].is_number())
        disabledIdPairs_.emplace_back(whole32(pair[0], "a collision group"), whole32(pair[1], "a collision group"));
    else
        fail("a disabled group pair must be two names or two whole numbers");
}

void SceneReader::readAll(const json& scene, zanSDK::Assembly& read) {
    readMaterials(scene);
    if (const json* assembly = find(scene, "assembly")) {
        At inAssembly(place_, "assembly");
        readAssembly(*assembly, read, 0);
    }
    for (Pending& pending : pendingConstraints_) {
        // Goes back to where readAssembly found the item, so that steps added while reading it,
        // such as "frames", follow the right path.
        place_ = pending.place;
        // The constraint joins the assembly that listed it, even if its bodies belong to others.
        pending.into->add(readConstraint(*pending.item).get());
    }
    for (Pending& pending : pendingObservers_) {
        place_ = pending.place;
        pending.into->add(readObserverFrame(*pending.item).get());
    }
    // The last pending item's place is still set; left there, it would stand in front of errors in
    // the contact materials.
    place_.clear();
    eachOf(scene, "contactMaterials", [&](const json& c) { contacts_.push_back(readContactMaterial(c)); });
    eachOf(scene, "disabledGroupPairs", [&](const json& p) { readGroupPair(p); });
}

// Needs a new reader for each scene: the lists and maps are not emptied here, and pending entries
// point into the scene that was read before.
void SceneReader::read(const json& scene, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
                       unsigned selection) {
    if (!scene.is_object()) fail("a scene must be a JSON object, not " + shown(scene));
    zanSDK::AssemblyRef read = new zanSDK::Assembly();
    try {
        readAll(scene, *read);
    } catch (const std::exception& e) {
        // Without a place there is nothing to add, so the exception goes on with its own type.
        if (place_.empty()) throw;
        // A mass of 0 in the third body begins as "/assembly/bodies/2: mass 0 must be above 0".
        // Other standard exceptions thrown on the way become a SceneError with the place too.
        throw SceneError(pointer(place_) + ": " + e.what());
    }

    // The selection and a null target only decide what is handed over. The whole scene has been
    // read by now, so a fault in a part that was not selected still refuses the file.
    if ((selection & SELECT_MATERIALS) && simulation) {
        // Materials go in ahead of the contact materials that refer to them.
        for (const zan::MaterialRef& m : materialOrder_) simulation->add(m.get());
        for (const auto& c : contacts_) simulation->add(c.get());
    }
    if ((selection & SELECT_COLLISION_GROUPS) && simulation) {
        for (const auto& [a, b] : disabledNamePairs_) simulation->getSpace()->setEnablePair(a, b, false);
        for (const auto& [a, b] : disabledIdPairs_) simulation->getSpace()->setEnablePair(a, b, false);
    }
    if ((selection & SELECT_ASSEMBLY) && assembly) {
        // The caller's assembly keeps its name unless one was read.
        if (!read->getName().empty()) assembly->setName(read->getName());
        const json* item = find(scene, "assembly");
        // Asks the file and not `read`, so the caller's UUID gives way only to one written in the
        // scene.
        if (item && find(*item, "uuid")) assembly->setUuid(read->getUuid());
        // Unlike the name and the UUID, the placement is replaced even when the file gives none.
        assembly->getFrame()->setLocalMatrix(read->getFrame()->getLocalMatrix());
        // Loops over a copy of the list, so the loop holds even if add() changes the list in
        // `read`.
        for (const auto& b : zan::RigidBodyRefVector(read->getRigidBodies())) assembly->add(b.get());
        for (const auto& g : zanCollide::GeometryRefVector(read->getGeometries())) assembly->add(g.get());
        for (const auto& a : zan::Vector<zanSDK::AssemblyRef>(read->getAssemblies())) {
            // Taken out of `read` before it joins the caller's assembly, so it is not in both at
            // once; the copied list keeps it alive in between.
            read->remove(a.get());
            assembly->add(a.get());
        }
        // Constraints and observer frames follow the bodies and sub-assemblies they may refer to.
        for (const auto& c : read->getConstraints()) assembly->add(c.get());
        for (const auto& o : read->getObserverFrames()) assembly->add(o.get());
    }
}

} // namespace zanIO
