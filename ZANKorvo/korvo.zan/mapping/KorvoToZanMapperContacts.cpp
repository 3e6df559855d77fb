// Surface contact models as the engine's contact materials: stiffness and
// damping, the friction model with its solve type and orientation,
// adhesion and restitution.

#include <spdlog/spdlog.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/SolveTypeWords.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zan/BoxFrictionModel.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/ScaleBoxFrictionModel.h"

namespace KorvoZan {

namespace {

namespace Physics = Korvo::Physics::Interactions;
namespace Oriented = Korvo::Physics3D::Interactions::Friction;

// The only rigid contact stiffness the engine is given.
constexpr double kRigidYoungsModulus = 1e16;
constexpr auto kBothDirections = zan::ContactMaterial::BOTH_PRIMARY_AND_SECONDARY;
constexpr auto kSecondaryDirection = zan::ContactMaterial::SECONDARY_DIRECTION;

// A missing annotation gives DIRECT silently, while a word that the table does not hold gives
// DIRECT with a warning, so a solve type always comes back and a misspelt word shows only in the
// log.
zan::FrictionModel::SolveType solveTypeOf(const Physics::Friction::DefaultDryFriction& friction) {
    auto word = Internal::singleStringAnnotation(friction, "zan_friction_solve_type");
    if (!word) {
        return zan::FrictionModel::DIRECT;
    }
    if (auto type = Internal::solveTypeOfWord(Internal::kFrictionSolveTypeWords, *word)) {
        return *type;
    }
    SPDLOG_WARN("ZAN friction solve type annotation defaults to DIRECT, {} is not supported", *word);
    return zan::FrictionModel::DIRECT;
}

zan::Vec3 primaryDirectionOf(const Oriented::DefaultOrientedDryFriction& friction) {
    return friction.primary_direction() ? KorvoToZanMapper::mapVec3(friction.primary_direction(), 1.0)
                                        : zan::Vec3::X_AXIS();
}

// A cone model with exact projection unless the friction asks for the
// approximate cone.
template <typename Model>
zan::FrictionModelRef withConeProjection(Model* model, bool approximate) {
    // The flag is inverted on its way in: approximate = true turns exact projection off. The
    // template keeps the concrete Model type because the setter is called on it before the pointer
    // is returned as a general friction model reference.
    model->setEnableDirectExactConeProjection(!approximate);
    return model;
}

}  // namespace

// Works in stages on one contact material: finds or makes the two engine materials, gets the
// contact material of that pair, then writes deformation, friction, adhesion and restitution to
// it. The contact material belongs to the manager from the moment it is created, so an early
// return further down leaves it there with the values written so far.
void KorvoToZanMapper::mapSurfaceContactDefinition(
    const std::shared_ptr<Korvo::Physics::Interactions::SurfaceContact::Model>& model) {
    if (!model) {
        return;
    }
    zanSDK::MaterialManager* manager = simulation->getMaterialManager();
    auto material1 = model->material_1();
    auto material2 = model->material_2();
    // Both sides are looked up before either is made; a material without an
    // engine material gets a new one here, which is not recorded.
    zan::MaterialRef zan1 = material_to_zan_material.find(material1);
    zan::MaterialRef zan2 = material_to_zan_material.find(material2);
    // Takes the engine material by reference and fills it in place. A side that already has one is
    // left alone, and a side for which the model names no material stays null for the check below.
    auto mapUnrecorded = [&](const auto& material, zan::MaterialRef& engineMaterial) {
        if (!engineMaterial && material) {
            engineMaterial = mapMaterial(material);
            manager->add(engineMaterial.get());
        }
    };
    mapUnrecorded(material1, zan1);
    mapUnrecorded(material2, zan2);
    if (!zan1 || !zan2) {
        SPDLOG_WARN("Surface contact model {} lacks a material and is left out", model->getName());
        return;
    }
    // Has to be asked before getOrCreateContactMaterial, after which the pair would exist in every
    // case. A duplicate is reported but not skipped: the values of this model are then written
    // over those of the earlier one.
    if (manager->getContactMaterial(zan1.get(), zan2.get())) {
        reportAtMember(ZANKorvoError::DuplicateContactMaterialPair, *model);
    }
    zan::ContactMaterial* contact = manager->getOrCreateContactMaterial(zan1.get(), zan2.get());

    auto deformation = model->normal_deformation();
    // The three deformation tests are separate ifs, not a chain. A deformation that matches more
    // than one runs through each in turn, and the later values replace the earlier.
    if (auto elastic = std::dynamic_pointer_cast<Physics::Deformation::ElasticDeformation>(deformation)) {
        // A stiffness the model leaves (0, no stiffness) or one that is not a
        // positive number is refused, the latter reported; the contact keeps
        // the one it had.
        if (!elastic->isDefault("stiffness") && checkPositive(*elastic, "stiffness", elastic->stiffness())) {
            contact->setYoungsModulus(elastic->stiffness());
        }
        // Without a relaxation time the damping is not touched, so the contact material keeps the
        // one it had.
        if (auto time = Internal::findRelaxationTime(model->damping(), deformation)) {
            contact->setDamping(*time);
        }
        if (std::dynamic_pointer_cast<Physics::SurfaceContact::PatchElasticity>(deformation)) {
            contact->setUseContactAreaApproach(true);
        }
    }
    if (std::dynamic_pointer_cast<Physics::Deformation::RigidDeformation>(deformation)) {
        contact->setYoungsModulus(kRigidYoungsModulus);
        auto* dynamics = simulation->getDynamicsSystem();
        // Damping is two time steps, for example 0.02 for a step of 0.01, and 0 without a dynamics
        // system. The step is read once, here, so a step changed after the mapping does not reach
        // this contact.
        contact->setDamping(dynamics ? 2 * dynamics->getTimeGovernor()->getTimeStep() : 0.0);
    }
    if (std::dynamic_pointer_cast<Physics::Deformation::ElastoPlasticDeformation>(deformation)) {
        reportAtOwnMember(ZANKorvoError::InvalidFrictionModel, *model, "normal_deformation");
        SPDLOG_ERROR("ZANKorvo only supports Deformation.Rigid and Deformation.Elastic.");
        return;
    }

    auto friction = std::dynamic_pointer_cast<Physics::Friction::DefaultDryFriction>(model->friction());
    if (!friction) {
        reportAtOwnMember(ZANKorvoError::InvalidFrictionModel, *model, "friction");
        SPDLOG_ERROR("ZANKorvo only supports DryFriction.");
        return;
    }
    const zan::FrictionModel::SolveType solveType = solveTypeOf(*friction);
    const bool approximate = Internal::singleTrueAnnotation(*friction, "zan_approximate_cone_friction");
    // Written for both directions first; an oriented friction then replaces the secondary value
    // alone. In the opposite order the general coefficient would overwrite the secondary one.
    contact->setFrictionCoefficient(friction->coefficient(), kBothDirections);
    zan::FrictionModelRef frictionModel = makeFrictionModel(*friction, approximate);
    // Replaces the solve type that makeFrictionModel passed to the constructor, including the
    // SPLIT of its fallback, so the annotation or its DIRECT default decides for every friction
    // model.
    frictionModel->setSolveType(solveType);
    if (auto oriented = std::dynamic_pointer_cast<Oriented::DefaultOrientedDryFriction>(friction)) {
        contact->setFrictionCoefficient(oriented->secondary_coefficient(), kSecondaryDirection);
    }
    contact->setFrictionModel(frictionModel.get());

    const double force = [&] {
        auto adhesion = std::dynamic_pointer_cast<Physics::Adhesion::ConstantForceAdhesion>(model->adhesion());
        return adhesion ? adhesion->force() : 0.0;
    }();
    // A slack distance counts even without adhesion: force 0 with distance 0.002 sets (0, 0.002),
    // and force 5 without slack sets (5, 0). When neither is positive, the adhesion is left as it
    // was.
    if (auto slack = std::dynamic_pointer_cast<Physics::Slack::ConstantDistanceSlack>(model->slack())) {
        if (force > 0 || slack->distance() > 0) {
            contact->setAdhesion(force, slack->distance());
        }
    } else if (force > 0) {
        contact->setAdhesion(force, 0);
    }
    contact->setTangentialRestitution(model->tangential_restitution(), kBothDirections);
    contact->setRestitution(model->normal_restitution());
}

// Tests the oriented kinds before the plain ones, so a friction that matches both keeps its
// orientation. An oriented friction that is neither cone nor scale box falls through to the plain
// tests and may end at the last line.
zan::FrictionModelRef KorvoToZanMapper::makeFrictionModel(const Physics::Friction::DefaultDryFriction& friction,
                                                          bool approximate) {
    constexpr auto direct = zan::FrictionModel::DIRECT;
    if (auto byBody = dynamic_cast<const Oriented::DefaultBodyOrientedDryFriction*>(&friction)) {
        const bool cone = dynamic_cast<const Oriented::BodyOrientedDryConeFriction*>(&friction) != nullptr;
        const bool scaleBox = dynamic_cast<const Oriented::BodyOrientedDryScaleBoxFriction*>(&friction) != nullptr;
        if (cone || scaleBox) {
            zan::RigidBodyRef body = object_to_rigid_body.find(byBody->reference_body());
            // A missing body is passed on as a flag beside the null frame, so that orientedModel
            // does the reporting for bodies and geometries alike.
            return orientedModel(friction, body ? body->getFrame() : nullptr, !body, cone, approximate);
        }
    }
    if (auto byGeometry = dynamic_cast<const Oriented::DefaultGeometryOrientedDryFriction*>(&friction)) {
        const bool cone = dynamic_cast<const Oriented::GeometryOrientedDryConeFriction*>(&friction) != nullptr;
        const bool scaleBox = dynamic_cast<const Oriented::GeometryOrientedDryScaleBoxFriction*>(&friction) != nullptr;
        if (cone || scaleBox) {
            zanCollide::GeometryRef geometry = object_to_geometry.find(byGeometry->reference_geometry());
            return orientedModel(friction, geometry ? geometry->getFrame() : nullptr, !geometry, cone, approximate);
        }
    }
    if (dynamic_cast<const Physics::Friction::DryConeFriction*>(&friction)) {
        return withConeProjection(new zan::IterativeProjectedConeFriction(direct), approximate);
    }
    if (dynamic_cast<const Physics::Friction::DryBoxFriction*>(&friction)) {
        return new zan::BoxFrictionModel(direct);
    }
    if (dynamic_cast<const Physics::Friction::DryScaleBoxFriction*>(&friction)) {
        return new zan::ScaleBoxFrictionModel(direct);
    }
    return new zan::IterativeProjectedConeFriction(zan::FrictionModel::SPLIT);
}

zan::FrictionModelRef KorvoToZanMapper::orientedModel(const Physics::Friction::DefaultDryFriction& friction,
                                                      const zan::Frame* reference, bool unmapped, bool isCone,
                                                      bool approximate) {
    // Reporting does not stop the mapping: the model is still built, with a null reference frame.
    if (unmapped) {
        reportAtDeclaration(ZANKorvoError::MissingGeometryInstance, friction);
    }
    // The cast is to a reference and throws std::bad_cast for a friction without orientation, so
    // callers must have established the oriented kind first, as makeFrictionModel does.
    const zan::Vec3 direction = primaryDirectionOf(dynamic_cast<const Oriented::DefaultOrientedDryFriction&>(friction));
    if (isCone) {
        return withConeProjection(
            new zan::OrientedIterativeProjectedConeFrictionModel(reference, direction, zan::FrictionModel::DIRECT),
            approximate);
    }
    // The approximate flag has no effect on this branch, as only the cone model has a projection
    // to choose.
    return new zan::OrientedScaleBoxFrictionModel(reference, direction, zan::FrictionModel::DIRECT);
}

}  // namespace KorvoZan
