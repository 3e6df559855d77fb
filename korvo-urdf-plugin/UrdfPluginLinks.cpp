// Links: each becomes a RigidLink model with its inertia and the first of its
// collision geometries, and a member of the robot of that model's type.
// Links without mass of their own that are welded onto a link weigh next to
// nothing; those that move on their own get the least mass the engine
// integrates.

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <urdf_model/link.h>

#include "korvo-urdf-plugin/UrdfNodes.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Plugins::Urdf {

using Internal::identifier;
using Internal::identifiers;
using Internal::Names;

namespace {

// A quarter turn about the local x axis carries the y axis, the axis of a
// cylinder here, onto the z axis, the axis of a URDF cylinder.
constexpr double quarterTurn = 0.7071;

// A link without mass that moves on its own gets the heaviest link's mass,
// and the largest moment of inertia, divided by this: ten times above the
// ratio of masses (a millionth) up to which the engine's exact solver
// integrates an island, so that a massless frame never leaves a robot to the
// far less accurate iterative solver. A division keeps round numbers round.
constexpr double leastDivisor = 1e5;

// What a frame welded onto a link weighs: next to nothing, written as the
// same text whatever the precision.
constexpr const char* negligibleMass = "0.00000000000001";
constexpr const char* negligibleMoment = "0.000000000001";

bool isPositiveDefinite(const urdf::Inertial& i) {
    const double minor2 = i.ixx * i.iyy - i.ixy * i.ixy;
    const double determinant = i.ixx * (i.iyy * i.izz - i.iyz * i.iyz) - i.ixy * (i.ixy * i.izz - i.iyz * i.ixz) +
                               i.ixz * (i.ixy * i.iyz - i.iyy * i.ixz);
    return i.ixx > 0 && minor2 > 0 && determinant > 0;
}

std::string tensorText(const urdf::Inertial& i) {
    return fmt::format("(ixx {}, ixy {}, ixz {}, iyy {}, iyz {}, izz {})", i.ixx, i.ixy, i.ixz, i.iyy, i.iyz, i.izz);
}

// The kinds of mesh file the engine reads.
bool isReadableMesh(const urdf::Mesh& mesh) {
    const auto dot = mesh.filename.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : mesh.filename.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".obj" || extension == ".stl" || extension == ".dae";
}

// The mesh of the link's collision that the import skips, or null.
const urdf::Mesh* skippedMesh(const urdf::Link& link) {
    if (!link.collision || !link.collision->geometry || link.collision->geometry->type != urdf::Geometry::MESH) {
        return nullptr;
    }
    const auto& mesh = static_cast<const urdf::Mesh&>(*link.collision->geometry);
    return isReadableMesh(mesh) ? nullptr : &mesh;
}

bool hasShape(const urdf::Link& link) {
    if (!link.collision || !link.collision->geometry || skippedMesh(link)) {
        return false;
    }
    switch (link.collision->geometry->type) {
        case urdf::Geometry::SPHERE:
        case urdf::Geometry::BOX:
        case urdf::Geometry::CYLINDER:
        case urdf::Geometry::MESH: return true;
        default: return false;
    }
}

// The tensor nearest to the given one that the engine integrates: no
// moment below `least` (a moment that is no number counts as 0), and the
// products kept while they leave the tensor positive definite.
urdf::Inertial usableTensor(const urdf::Inertial& given, double least) {
    urdf::Inertial usable = given;
    for (double* moment : {&usable.ixx, &usable.iyy, &usable.izz}) {
        *moment = std::isfinite(*moment) ? std::max(*moment, least) : least;
    }
    if (!isPositiveDefinite(usable)) {
        usable.ixy = usable.ixz = usable.iyz = 0;
    }
    return usable;
}

// r = q * (0.7071, 0, 0, 0.7071), written out.
urdf::Rotation turnedForCylinder(const urdf::Rotation& q) {
    urdf::Rotation r;
    r.x = quarterTurn * (q.w + q.x);
    r.y = quarterTurn * (q.y + q.z);
    r.z = quarterTurn * (q.z - q.y);
    r.w = quarterTurn * (q.w - q.x);
    return r;
}

}  // namespace

void UrdfPlugin::mapLink(const LinkPtr& link, const ModelDeclPtr& robotModel, const DocPtr& document) {
    const Internal::At at = site->at();
    const std::string symbol = symbols->addLink(link->name);
    if (symbol != link->name) {
        SPDLOG_WARN("URDF link name \"{}\" is written as {}", link->name, symbol);
    }
    auto linkModel = ModelDeclaration::create(Token::None(), identifier(symbol, at), Token::None(),
                                              identifiers({"Robotics", "Links", "RigidLink"}, at), {}, {});
    linkModels.emplace(link->name, linkModel);
    document->appendToMembers(linkModel);
    linkModel->setOwningDocument(document);

    declare(robotModel, symbol, {symbol});

    if (link->inertial) {
        mapInertial(*link, linkModel);
    }
    if (const urdf::Mesh* mesh = skippedMesh(*link)) {
        site->warn(fmt::format("link {}: its collision mesh {} is skipped: only .obj, .stl and .dae meshes are read", link->name,
                               mesh->filename));
    } else if (link->collision && link->collision->geometry) {
        mapCollision(*link, linkModel);
    }
}

// A mass of 0 makes a massless frame, as a link without inertial data is. A
// positive mass whose tensor is of no use takes its collision shape's tensor,
// or without a shape the nearest tensor the engine integrates.
void UrdfPlugin::mapInertial(const urdf::Link& link, const ModelDeclPtr& linkModel) {
    const urdf::Inertial& inertial = *link.inertial;
    if (inertial.mass == 0) {
        return;
    }
    massive.insert(&link);
    if (inertial.mass < 0) {
        site->fault(fmt::format("link {}: its mass {} is negative", link.name, inertial.mass));
        return;
    }
    mapPose(inertial.origin, {"kinematics", "local_cm_transform"}, linkModel);
    linkModel->appendToMembers(realAssignment({"inertia", "mass"}, inertial.mass));
    if (isPositiveDefinite(inertial)) {
        mapTensor(inertial, linkModel);
    } else if (hasShape(link)) {
        SPDLOG_WARN("Link {} has an inertia tensor {} that is not positive definite; it takes its collision "
                    "shape's, scaled to its mass of {} kg",
                    link.name, tensorText(inertial), inertial.mass);
    } else {
        mapUsableTensor(link, linkModel);
    }
}

void UrdfPlugin::mapTensor(const urdf::Inertial& inertial, const ModelDeclPtr& linkModel) const {
    const std::pair<const char*, double> tensor[] = {
        {"e00", inertial.ixx}, {"e11", inertial.iyy}, {"e22", inertial.izz},
        {"e01", inertial.ixy}, {"e10", inertial.ixy}, {"e02", inertial.ixz},
        {"e20", inertial.ixz}, {"e12", inertial.iyz}, {"e21", inertial.iyz}};
    for (const auto& [element, value] : tensor) {
        linkModel->appendToMembers(realAssignment({"inertia", "tensor", element}, value));
    }
}

// A point mass, say: the tensor of a solid sphere of its mass whose moments
// are the least the engine integrates beside the robot's heaviest link, or
// the nearest to the given one that the engine integrates.
void UrdfPlugin::mapUsableTensor(const urdf::Link& link, const ModelDeclPtr& linkModel) const {
    const urdf::Inertial& given = *link.inertial;
    const urdf::Inertial usable = usableTensor(given, leastMoment);
    SPDLOG_WARN("Link {} has an inertia tensor {} that is not positive definite and no collision shape to take one "
                "from; it moves with {}, no moment below {} kg m^2 (a solid sphere of its mass {} m in radius), the "
                "least the engine integrates beside the robot's heaviest link",
                link.name, tensorText(given), tensorText(usable), leastMoment,
                std::sqrt(2.5 * leastMoment / given.mass));
    mapTensor(usable, linkModel);
}

void UrdfPlugin::mapCollision(const urdf::Link& link, const ModelDeclPtr& linkModel) const {
    const Internal::At at = site->at();
    const urdf::Collision& collision = *link.collision;
    std::vector<VarAssignPtr> nested;
    auto real = [&](const Names& path, double value) { nested.push_back(realAssignment(path, value)); };
    auto vector = [&](const Names& path, const urdf::Vector3& v) {
        real(path.then("x"), v.x);
        real(path.then("y"), v.y);
        real(path.then("z"), v.z);
    };
    auto transform = [&](const urdf::Rotation& q) {
        vector({"local_transform", "position"}, collision.origin.position);
        const Names rotation = {"local_transform", "rotation"};
        vector(rotation, urdf::Vector3(q.x, q.y, q.z));
        real(rotation.then("w"), q.w);
    };
    const urdf::Rotation& rotation = collision.origin.rotation;
    std::string kind;
    switch (collision.geometry->type) {
        case urdf::Geometry::SPHERE:
            kind = "Sphere";
            transform(rotation);
            real({"radius"}, static_cast<const urdf::Sphere&>(*collision.geometry).radius);
            break;
        case urdf::Geometry::BOX:
            kind = "Box";
            transform(rotation);
            vector({"size"}, static_cast<const urdf::Box&>(*collision.geometry).dim);
            break;
        case urdf::Geometry::CYLINDER: {
            const auto& cylinder = static_cast<const urdf::Cylinder&>(*collision.geometry);
            kind = "Cylinder";
            transform(turnedForCylinder(rotation));
            real({"radius"}, cylinder.radius);
            real({"height"}, cylinder.length);
            break;
        }
        case urdf::Geometry::MESH: {
            const auto& mesh = static_cast<const urdf::Mesh&>(*collision.geometry);
            kind = "ExternalTriMeshGeometry";
            nested.push_back(Internal::plainAssignment({"path"}, stringToken(site->meshPath(mesh.filename)), at));
            transform(rotation);
            vector({"scale"}, mesh.scale);
            break;
        }
        default:
            return;
    }
    auto geometry = VarAssignment::create(identifiers({"contact_geometry"}, at), Token::Keyword(TokenType::Becomes),
                                          identifiers({"Physics3D", "Charges", kind}, at), {}, nested, nullptr);
    linkModel->appendToMembers(geometry);
    geometry->setOwningModel(linkModel);
}

bool UrdfPlugin::hasMass(const urdf::Link& link) const {
    return massive.count(&link) != 0;
}

// A link without inertial data takes its mass from its collision shape.
bool UrdfPlugin::weighsByItsShape(const urdf::Link& link) {
    return !link.inertial && hasShape(link);
}

void UrdfPlugin::chooseLeastMassAndInertia(const std::vector<LinkPtr>& links) {
    double heaviest = 0;
    double largestMoment = 0;
    for (const auto& link : links) {
        if (!link->inertial || !(link->inertial->mass > 0) || !std::isfinite(link->inertial->mass)) {
            continue;
        }
        const urdf::Inertial& inertial = *link->inertial;
        heaviest = std::max(heaviest, inertial.mass);
        if (isPositiveDefinite(inertial)) {
            for (double moment : {inertial.ixx, inertial.iyy, inertial.izz}) {
                largestMoment = std::isfinite(moment) ? std::max(largestMoment, moment) : largestMoment;
            }
        }
    }
    leastMass = (heaviest > 0 ? heaviest : 1.0) / leastDivisor;
    leastMoment = (largestMoment > 0 ? largestMoment : 1.0) / leastDivisor;
}

void UrdfPlugin::weigh(const LinkPtr& link, const ModelDeclPtr& robotModel, const Token& mass,
                       const Token& moment) const {
    const std::string symbol = symbols->linkSymbol(link->name);
    const Internal::At at = here();
    robotModel->appendToMembers(Internal::plainAssignment({symbol, "inertia", "mass"}, mass, at));
    for (const char* element : {"e00", "e11", "e22"}) {
        robotModel->appendToMembers(Internal::plainAssignment({symbol, "inertia", "tensor", element}, moment, at));
    }
}

void UrdfPlugin::setNegligibleMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const {
    const Internal::At at = here();
    weigh(link, robotModel, Token(TokenType::Number, negligibleMass, at.line, at.column),
          Token(TokenType::Number, negligibleMoment, at.line, at.column));
}

void UrdfPlugin::setLeastMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const {
    weigh(link, robotModel, realToken(leastMass), realToken(leastMoment));
}

// The links that no lock ties to a link with mass move on their own; one
// without mass gets the least, which the user should hear of. A lock whose
// links all lack mass was given it with the lock.
void UrdfPlugin::weighMasslessLinks(const std::vector<LinkPtr>& links, const ModelDeclPtr& robotModel) const {
    for (const auto& link : links) {
        if (hasMass(*link) || weighsByItsShape(*link)) {
            continue;
        }
        const auto lock = lockRoots.find(link.get());
        if (lock == lockRoots.end()) {
            setLeastMassAndInertia(link, robotModel);
        } else if (lock->second != link) {
            continue;
        }
        SPDLOG_WARN("Link {} has no mass, nor a link with mass locked to it: it moves with {} kg and moments of "
                    "inertia of {} kg m^2, the least the engine integrates beside the robot's heaviest link",
                    link->name, leastMass, leastMoment);
    }
}

}  // namespace Korvo::Plugins::Urdf
