// The scene export's materials and contact materials. A contact material
// becomes a friction model, a surface contact model that uses it, and an
// instance of that model in the root, which also names the reference body or
// geometry of an oriented friction model.

#include <spdlog/spdlog.h>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodeBuilder.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/SolveTypeWords.h"
#include "zan/BoxFrictionModel.h"
#include "zan/ContactMaterial.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/Material.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/ScaleBoxFrictionModel.h"

namespace KorvoZan {

namespace {

// A model without a solve type of its own, or without a model, is written
// as DIRECT.
const char* solveTypeWord(const zan::FrictionModel* model) {
    // The same value serves as the solve type of a missing model and as the fallback given to the
    // lookup.
    constexpr auto direct = zan::FrictionModel::DIRECT;
    return Internal::wordOfSolveType(Internal::kFrictionSolveTypeWords, model ? model->getSolveType() : direct, direct);
}

// The friction type of a model that is not oriented.
std::vector<Korvo::Token> plainFrictionType(const Internal::ExportNodes& nodes,
                                            const zan::FrictionModel* model) {
    // This default also holds for a null model, since a dynamic_cast of null gives null and no
    // branch is taken.
    const char* type = "DefaultDryFriction";
    // A cone model gets the cone type only with the DIRECT solve type. With another one it falls
    // back to the default friction, and the solve type annotation that mapContactMaterial adds
    // tells the two apart.
    if (auto cone = dynamic_cast<const zan::IterativeProjectedConeFriction*>(model)) {
        type = cone->getSolveType() == zan::FrictionModel::DIRECT ? "DryConeFriction" : "DefaultDryFriction";
    } else if (dynamic_cast<const zan::ScaleBoxFrictionModel*>(model)) {
        type = "DryScaleBoxFriction";
    } else if (dynamic_cast<const zan::BoxFrictionModel*>(model)) {
        type = "DryBoxFriction";
    }
    return nodes.identifiers({"Physics", "Interactions", "Friction", type});
}

// The oriented part of a model, and whether it is a cone (else a scaled box).
const zan::OrientedFriction* orientedPart(const zan::FrictionModel* model, bool& cone) {
    // Returns null for a model that isn't oriented and for no model at all. The cone flag means
    // something only when the result isn't null.
    if (auto oriented = dynamic_cast<const zan::OrientedIterativeProjectedConeFrictionModel*>(model)) {
        cone = true;
        return oriented;
    }
    cone = false;
    return dynamic_cast<const zan::OrientedScaleBoxFrictionModel*>(model);
}

// friction.name: a.b, a reference along the dotted path of a member of the
// root. It is written in the root's instance of the contact model, where
// the root's members are in scope.
Korvo::VarAssignPtr referenceAssignment(const Internal::ExportNodes& nodes, const std::string& name,
                                        const std::string& path) {
    // For the name reference_body and the path robot.arm this gives friction.reference_body:
    // robot.arm.
    return nodes.valueMember(nodes.dottedPath("friction." + name),
                             Korvo::NodeBuilder::reference(nodes.dottedPath(path)));
}

}  // namespace

// Writes a material as a constant model and records its name by UUID. mapContactMaterial and
// mapGeometry look materials up in that record, so the materials have to be mapped before both.
void ZanToKorvoMapper::mapMaterial(const zan::Material* material, const Korvo::DocPtr& document) {
    const std::string uuid = material->getUuid().str();
    // uniqueModelName only proposes a free name; claimIdentifier is what takes it.
    const std::string name = claimIdentifier(uniqueModelName(material->getName(), material->getUuid()), uuid);
    exporting = name;
    std::vector<Korvo::NodePtr> members{realAssignment("density", material->getBulkMaterial()->getDensity()),
                                        realAssignment("youngs_modulus", material->getBulkMaterial()->getYoungsModulus())};
    auto model = Korvo::ModelDeclaration::create(keyword(Korvo::TokenType::Const), identifier(name),
                                                 Korvo::Token::None(),
                                                 identifiers({"Physics", "Charges", "ElasticMaterial"}), {}, members);
    // Entered here so that a later model with the same engine name is seen as a duplicate by
    // uniqueModelName.
    models_by_name.emplace(name, model);
    material_names.emplace(uuid, name);
    document->appendToMembers(model);
}

// Collects all members in local lists first and touches the document and the root only at the end.
// A contact material that can't be resolved therefore leaves nothing half written; it is logged
// and skipped.
void ZanToKorvoMapper::mapContactMaterial(const zan::ContactMaterial* contact_material, const Korvo::ModelDeclPtr& root,
                                          const Korvo::DocPtr& document, const FrameGeometryMap& frame_geometries) {
    const zan::Material* materials[2] = {contact_material->getMaterial1(), contact_material->getMaterial2()};
    std::string material_models[2];
    bool missing = false;
    // Both materials are looked up before giving up, so that each one missing is logged. A null
    // material counts as missing.
    for (int i = 0; i < 2; ++i) {
        auto found = materials[i] ? material_names.find(materials[i]->getUuid().str()) : material_names.end();
        if (found == material_names.end()) {
            SPDLOG_ERROR("Cannot find material {} {}", materials[i] ? materials[i]->getName().str() : "",
                         materials[i] ? materials[i]->getUuid().str() : "");
            missing = true;
        } else {
            material_models[i] = found->second;
        }
    }
    if (missing) {
        return;
    }
    const std::string uuid = contact_material->getUuid().str();
    exporting = uuid;
    // Serves as the contact stiffness and as the factor that turns the relaxation time into
    // damping, since stiffness is the inverse of compliance. With a modulus of 2000000 and a
    // damping of 0.01 the model gets a damping of 20000.
    const double youngs = contact_material->getYoungsModulus();
    std::vector<Korvo::NodePtr> members{
        symbolAssignment("material_1", material_models[0]), symbolAssignment("material_2", material_models[1]),
        realAssignment("tangential_restitution",
                       contact_material->getTangentialRestitution(zan::ContactMaterial::PRIMARY_DIRECTION)),
        realAssignment("normal_restitution", contact_material->getRestitution())};
    // Adhesion and slack are written only when positive; at zero the members are left out, and the
    // contact model keeps what its type declares.
    if (contact_material->getAdhesion() > 0) {
        members.push_back(retypedMember(
            "adhesion", identifiers({"Physics", "Interactions", "Adhesion", "ConstantForceAdhesion"}),
            {realAssignment("force", contact_material->getAdhesion())}));
    }
    if (contact_material->getAdhesiveOverlap() > 0) {
        members.push_back(retypedMember(
            "slack", identifiers({"Physics", "Interactions", "Slack", "ConstantDistanceSlack"}),
            {realAssignment("distance", contact_material->getAdhesiveOverlap())}));
    }
    // The contact area approach decides only the type of the elasticity; the stiffness value is
    // the same in both cases.
    const char* elasticity =
        contact_material->getUseContactAreaApproach() ? "PatchElasticity" : "PointwiseElasticity";
    members.push_back(retypedMember("normal_deformation",
                                    identifiers({"Physics", "Interactions", "SurfaceContact", elasticity}),
                                    {realAssignment("stiffness", youngs)}));
    members.push_back(
        retypedMember("damping", identifiers({"Physics", "Interactions", "Damping", "MechanicalDamping"}),
                      {realAssignment("damping", contact_material->getDamping() * youngs)}));

    const zan::FrictionModel* model = contact_material->getFrictionModel();
    std::vector<Korvo::VarAssignPtr> friction{
        realAssignment("coefficient", contact_material->getFrictionCoefficient(zan::ContactMaterial::PRIMARY_DIRECTION))};
    std::vector<Korvo::VarAssignPtr> references;
    // The type for a model without orientation; the branch below replaces it for an oriented one.
    std::vector<Korvo::Token> friction_type = plainFrictionType(*this, model);
    bool cone = false;
    if (const zan::OrientedFriction* oriented = orientedPart(model, cone)) {
        friction.push_back(realAssignment(
            "secondary_coefficient", contact_material->getFrictionCoefficient(zan::ContactMaterial::SECONDARY_DIRECTION)));
        // A copy, because the geometry branch rewrites it. In the body branch it is written as the
        // engine has it.
        zan::Vec3 direction = oriented->getPrimaryDirection();
        const zan::Frame* reference = oriented->getReferenceFrame();
        // A missing reference frame and a frame without a body both give null here and take the
        // geometry branch, which looks the frame itself up.
        const zan::RigidBody* body = reference ? reference->getRigidBody() : nullptr;
        std::string kind;
        if (body) {
            // The body must have been mapped already, as its path in the root comes from
            // body_paths.
            auto found = body_paths.find(body);
            if (found == body_paths.end()) {
                SPDLOG_ERROR("Can't find mapped body for oriented friction model");
                return;
            }
            references.push_back(referenceAssignment(*this, "reference_body", found->second));
            kind = "BodyOriented";
        } else {
            // On success this has added the reference to the geometry and changed the direction in
            // place, so the direction may be written only after it.
            if (!appendReferenceGeometryIdentifierAndRotatePrimaryDirection(references, frame_geometries, reference,
                                                                            direction)) {
                return;
            }
            kind = "GeometryOriented";
        }
        friction.push_back(realAssignment("primary_direction.x", direction.x()));
        friction.push_back(realAssignment("primary_direction.y", direction.y()));
        friction.push_back(realAssignment("primary_direction.z", direction.z()));
        // The name is put together from the reference and the shape of the friction limit, for
        // example BodyOriented and DryConeFriction to BodyOrientedDryConeFriction.
        friction_type = identifiers({"Physics3D", "Interactions", "Friction", kind + (cone ? "DryConeFriction" : "DryScaleBoxFriction")});
    }

    // Names are claimed only after the last early return, so a skipped contact material uses none
    // up.
    const std::string contact_name = claimIdentifier(uuid, uuid);
    // The friction model's name starts with its type, which keeps it apart from the contact model,
    // whose name comes from the UUID alone.
    const std::string friction_name = claimIdentifier(friction_type.back().lexeme + contact_name, uuid);
    auto friction_model = declaredModel(friction_name, friction_type);
    friction_model->appendToAnnotations(stringAnnotation("zan_friction_solve_type", solveTypeWord(model)));
    auto cone_model = dynamic_cast<const zan::IterativeProjectedConeFriction*>(model);
    // Only the deviation is annotated: a cone model with the exact projection enabled gets no
    // mark.
    if (cone_model && !cone_model->getEnableDirectExactConeProjection()) {
        friction_model->appendToAnnotations(Korvo::Annotation::create(
            identifier("zan_approximate_cone_friction"),
            Korvo::Constant::create(keyword(Korvo::TokenType::True))));
    }
    // The contact model's friction member takes the friction model just declared as its type, and
    // the coefficients and direction are set there.
    members.push_back(retypedMember("friction", {identifier(friction_name)}, std::move(friction)));

    auto contact_model = declaredModel(
        contact_name, identifiers({"Physics", "Interactions", "SurfaceContact", "Model"}), std::move(members));
    document->appendToMembers(friction_model);
    document->appendToMembers(contact_model);
    // The references go on the root's instance and not into the contact model, because paths such
    // as robot.arm start at a member of the root. The list is empty for friction that isn't
    // oriented.
    root->appendToMembers(instanceMember(contact_name, {identifier(contact_name)}, std::move(references)));
}

// Resolves a reference frame to the exported path of its geometry and turns the direction by the
// shape's transform. Returns false, with an error logged and both arguments unchanged, if the
// geometry or its shape isn't known.
bool ZanToKorvoMapper::appendReferenceGeometryIdentifierAndRotatePrimaryDirection(
    std::vector<Korvo::VarAssignPtr>& members, const FrameGeometryMap& frame_geometries, const zan::Frame* frame,
    zan::Vec3& primary_direction) {
    auto geometry = frame_geometries.find(frame);
    if (geometry == frame_geometries.end()) {
        SPDLOG_ERROR("Can't map oriented friction model, could not find matching body or geometry");
        return false;
    }
    const zanCollide::ShapeRefVector shapes = geometry->second->getShapes();
    // Only the first shape stands for the geometry. Its path was entered by
    // insertZanShapeIdentifier, so shapes have to be mapped before contact materials. The local
    // variable hides the identifier method within this function.
    auto identifier = shapes.empty() ? shape_identifiers.end() : shape_identifiers.find(shapes.front().get());
    if (identifier == shape_identifiers.end()) {
        SPDLOG_ERROR("Can't find mapped body for oriented friction model");
        return false;
    }
    const zan::AffineMatrix4x4& m = shapes.front()->getLocalTransform();
    const zan::Vec3 d = primary_direction;
    // Uses just the 3x3 part of the matrix, as a direction has no position to shift. The direction
    // (1, 0, 0) becomes (m(0, 0), m(0, 1), m(0, 2)).
    primary_direction = zan::Vec3(d.x() * m(0, 0) + d.y() * m(1, 0) + d.z() * m(2, 0),
                                  d.x() * m(0, 1) + d.y() * m(1, 1) + d.z() * m(2, 1),
                                  d.x() * m(0, 2) + d.y() * m(1, 2) + d.z() * m(2, 2));
    members.push_back(referenceAssignment(*this, "reference_geometry", identifier->second));
    return true;
}

}  // namespace KorvoZan
