// Links: each becomes a RigidLink model with its inertia and the first of its
// collision geometries, and a member of the robot of that model's type.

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

// Negligible mass properties of a link without mass that a lock carries.
const char* const negligibleMass = "0.00000000000001";
const char* const negligibleMoment = "0.000000000001";

VarAssignPtr numberAssignment(const Names& path, const char* lexeme) {
    return Internal::plainAssignment(path, Token(TokenType::Number, lexeme, 0, 0));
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
    const std::string symbol = symbols->addLink(link->name);
    if (symbol != link->name) {
        SPDLOG_WARN("URDF link name \"{}\" is written as {}", link->name, symbol);
    }
    auto linkModel = ModelDeclaration::create(Token::None(), identifier(symbol), Token::None(),
                                              identifiers({"Robotics", "Links", "RigidLink"}), {}, {});
    linkModels.emplace(link->name, linkModel);
    document->appendToMembers(linkModel);
    linkModel->setOwningDocument(document);

    auto member = VarAssignment::create(identifiers({symbol}), Token::Keyword(TokenType::Is), identifiers({symbol}),
                                        {}, {}, nullptr);
    robotModel->appendToMembers(member);
    member->setOwningModel(robotModel);

    if (link->inertial) {
        mapInertial(*link, linkModel);
    }
    if (link->collision && link->collision->geometry) {
        mapCollision(*link, linkModel);
    }
}

void UrdfPlugin::mapInertial(const urdf::Link& link, const ModelDeclPtr& linkModel) const {
    const urdf::Inertial& inertial = *link.inertial;
    if (inertial.mass < 0 || inertial.ixx < 0 || inertial.iyy < 0 || inertial.izz < 0) {
        SPDLOG_ERROR("Link {} has a negative mass or moment of inertia (mass {}, ixx {}, iyy {}, izz {})", link.name,
                     inertial.mass, inertial.ixx, inertial.iyy, inertial.izz);
    }
    mapPose(inertial.origin, {"kinematics", "local_cm_transform"}, linkModel);
    linkModel->appendToMembers(realAssignment({"inertia", "mass"}, inertial.mass));
    const std::pair<const char*, double> tensor[] = {
        {"e00", inertial.ixx}, {"e11", inertial.iyy}, {"e22", inertial.izz},
        {"e01", inertial.ixy}, {"e10", inertial.ixy}, {"e02", inertial.ixz},
        {"e20", inertial.ixz}, {"e12", inertial.iyz}, {"e21", inertial.iyz}};
    for (const auto& [element, value] : tensor) {
        linkModel->appendToMembers(realAssignment({"inertia", "tensor", element}, value));
    }
}

void UrdfPlugin::mapCollision(const urdf::Link& link, const ModelDeclPtr& linkModel) const {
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
            nested.push_back(Internal::plainAssignment({"path"}, stringToken(mesh.filename)));
            transform(rotation);
            vector({"scale"}, mesh.scale);
            break;
        }
        default:
            return;
    }
    auto geometry = VarAssignment::create(identifiers({"contact_geometry"}), Token::Keyword(TokenType::Becomes),
                                          identifiers({"Physics3D", "Charges", kind}), {}, nested, nullptr);
    linkModel->appendToMembers(geometry);
    geometry->setOwningModel(linkModel);
}

void UrdfPlugin::setNegligibleMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const {
    const std::string symbol = symbols->linkSymbol(link->name);
    robotModel->appendToMembers(numberAssignment({symbol, "inertia", "mass"}, negligibleMass));
    for (const char* element : {"e00", "e11", "e22"}) {
        robotModel->appendToMembers(numberAssignment({symbol, "inertia", "tensor", element}, negligibleMoment));
    }
}

}  // namespace Korvo::Plugins::Urdf
