// Surface contact models as contact materials: one friction model per row
// of the friction table, stiffness and damping per deformation, solve types,
// adhesion and restitution, duplicate pairs and unrecorded materials.

#include <typeinfo>

#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/BoxFrictionModel.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/ScaleBoxFrictionModel.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
using SurfaceModel = Korvo::Physics::Interactions::SurfaceContact::Model;

// Two recorded materials on the geometries of one body, and the lines of a
// contact model "contact" between them.
std::string contactModel(const std::string& lines) {
    // The indentation of the appended text decides where it lands: eight spaces make it a member
    // of "contact", four spaces a further member of the system, as the test with a second model
    // does. It must consist of whole lines.
    return "Test is Physics3D.System:\n"
           "    steel is Physics.Charges.Material:\n"
           "        density: 7800\n"
           "    rubber is Physics.Charges.Material:\n"
           "        density: 1200\n"
           "    body is Physics3D.Bodies.RigidBody:\n"
           "        shell is Physics3D.Charges.Box:\n"
           "            material: steel\n"
           "        sole is Physics3D.Charges.Box:\n"
           "            material: rubber\n"
           "    contact is Physics.Interactions.SurfaceContact.Model:\n"
           "        material_1: steel\n"
           "        material_2: rubber\n" +
           lines;
}

class Contacts : public MapperFixture {
protected:
    // Maps the tree and the contact model; the contact material of the pair.
    zan::ContactMaterial* map(const std::string& lines, const char* name = "contact") {
        // The tree is mapped before the contact model so that steel and rubber are already
        // recorded with their geometries. A model mapped first would make materials of its own, as
        // the test of unrecorded materials shows, and the pair looked up here would not be the one
        // configured.
        load(contactModel(lines));
        mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
        mapper->mapSurfaceContactDefinition(get<SurfaceModel>(name));
        return contactMaterial();
    }
    // Looks the pair up afresh on every call, so a test can also use it after mapping a second
    // model by hand.
    zan::ContactMaterial* contactMaterial() const {
        return simulation->getMaterialManager()->getContactMaterial(material("steel"), material("rubber"));
    }
    // Goes through Access to the mapper's own record, so it yields the very material object the
    // geometries were given and not an equal copy.
    zan::Material* material(const char* name) const {
        return Access::materialOf(*mapper, get<Korvo::Physics::Charges::Material>(name)).get();
    }
};

// Selects both the reference line written into the model and the frame expected in the result.
// None writes no reference line.
enum class Reference { None, Body, Geometry };

// The type_info is held by reference, which is fine because typeid objects live until the program
// ends. exactCone is compared only when the model casts to the projected cone friction; in the box
// rows its value has no effect.
struct FrictionRow {
    const char* name;
    const char* friction;  // its class
    const std::type_info& model;
    Reference reference;
    bool exactCone;
    double secondary;  // the friction coefficient in the secondary direction
};

class FrictionTable : public Contacts, public ::testing::WithParamInterface<FrictionRow> {};

TEST_P(FrictionTable, GivesEachFrictionItsModel) {
    const FrictionRow& row = GetParam();
    std::string lines = std::string("        friction is ") + row.friction + ":\n            coefficient: 0.4\n";
    const std::string kind = row.friction;
    // The class name decides, not the row's Reference: DefaultBodyOrientedDryFriction also
    // contains "Oriented" and gets the direction and secondary coefficient, although its row has
    // Reference::None and so no reference line.
    if (kind.find("Oriented") != std::string::npos) {
        lines += "            primary_direction: Math.Vec3.fromXYZ(0, 1, 0)\n            secondary_coefficient: 0.2\n";
    }
    if (row.reference == Reference::Body) lines += "            reference_body: body\n";
    if (row.reference == Reference::Geometry) lines += "            reference_geometry: body.shell\n";
    zan::ContactMaterial* contact = map(lines);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(errors().empty());
    zan::FrictionModel* model = contact->getFrictionModel();
    ASSERT_NE(model, nullptr);
    // typeid of the dereferenced pointer gives the object's exact class. A dynamic_cast would also
    // accept a derived model, so an oriented cone could pass for a plain one.
    EXPECT_EQ(typeid(*model), row.model);
    // No row carries a solve type annotation, so this is the default.
    EXPECT_EQ(model->getSolveType(), zan::FrictionModel::DIRECT);
    if (auto* cone = dynamic_cast<zan::IterativeProjectedConeFriction*>(model)) {
        EXPECT_EQ(cone->getEnableDirectExactConeProjection(), row.exactCone);
    }
    if (auto* oriented = dynamic_cast<zan::OrientedFriction*>(model)) {
        // The second branch serves the geometry rows. Rows with Reference::None are expected to
        // give models that are not oriented, so they do not reach this choice.
        const zan::Frame* expected =
            row.reference == Reference::Body
                ? mapper->lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>("body"))->getFrame()
                : Access::geometryOf(*mapper, get<Korvo::Core::Object>("body.shell"))->getFrame();
        // Compares pointers: the model must refer to the mapped body's or geometry's own frame, so
        // that its primary direction turns with that object. A copy of the frame would not follow.
        EXPECT_EQ(oriented->getReferenceFrame(), expected);
        EXPECT_EQ(oriented->getPrimaryDirection(), zan::Vec3(0, 1, 0));
    }
    EXPECT_EQ(contact->getFrictionCoefficient(zan::ContactMaterial::PRIMARY_DIRECTION), 0.4);
    // A friction without a secondary coefficient uses its single one in both directions, hence 0.4
    // in the plain rows and 0.2 where the source sets it.
    EXPECT_EQ(contact->getFrictionCoefficient(zan::ContactMaterial::SECONDARY_DIRECTION), row.secondary);
}


// Cone and PlainDry give the same model class and differ in the exact projection, which only
// DryConeFriction turns on. OrientedByBodyItself falls back to the plain cone model without a
// reference frame, but still keeps its secondary coefficient of 0.2.
INSTANTIATE_TEST_SUITE_P(
    Rows, FrictionTable,
    ::testing::Values(
        FrictionRow{"BodyOrientedCone", "Physics3D.Interactions.Friction.BodyOrientedDryConeFriction",
                    typeid(zan::OrientedIterativeProjectedConeFrictionModel), Reference::Body, true, 0.2},
        FrictionRow{"GeometryOrientedCone", "Physics3D.Interactions.Friction.GeometryOrientedDryConeFriction",
                    typeid(zan::OrientedIterativeProjectedConeFrictionModel), Reference::Geometry, true, 0.2},
        FrictionRow{"BodyOrientedScaleBox", "Physics3D.Interactions.Friction.BodyOrientedDryScaleBoxFriction",
                    typeid(zan::OrientedScaleBoxFrictionModel), Reference::Body, false, 0.2},
        FrictionRow{"GeometryOrientedScaleBox", "Physics3D.Interactions.Friction.GeometryOrientedDryScaleBoxFriction",
                    typeid(zan::OrientedScaleBoxFrictionModel), Reference::Geometry, false, 0.2},
        FrictionRow{"Cone", "Physics.Interactions.Friction.DryConeFriction",
                    typeid(zan::IterativeProjectedConeFriction), Reference::None, true, 0.4},
        FrictionRow{"Box", "Physics.Interactions.Friction.DryBoxFriction", typeid(zan::BoxFrictionModel),
                    Reference::None, false, 0.4},
        FrictionRow{"ScaleBox", "Physics.Interactions.Friction.DryScaleBoxFriction", typeid(zan::ScaleBoxFrictionModel),
                    Reference::None, false, 0.4},
        FrictionRow{"PlainDry", "Physics.Interactions.Friction.DefaultDryFriction",
                    typeid(zan::IterativeProjectedConeFriction), Reference::None, false, 0.4},
        FrictionRow{"OrientedByBodyItself", "Physics3D.Interactions.Friction.DefaultBodyOrientedDryFriction",
                    typeid(zan::IterativeProjectedConeFriction), Reference::None, false, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends inside the friction's block: text appended with twelve spaces adds to the friction, text
// with eight spaces goes back to the contact model.
const char* kCone = "        friction is Physics.Interactions.Friction.DryConeFriction:\n            coefficient: 0.5\n";

TEST_F(Contacts, ARigidContactIsVeryStiffAndDampedOverTwoSteps) {
    // Set before mapping, because the damping is derived from the time step while the contact is
    // mapped: 2 * 0.01 = 0.02. A later change of the step would not be seen by the value checked
    // here.
    simulation->setTimeStep(0.01);
    zan::ContactMaterial* contact =
        map(std::string("        normal_deformation is Physics.Interactions.Deformation.RigidDeformation\n") + kCone);
    EXPECT_EQ(contact->getYoungsModulus(), 1e16);
    EXPECT_EQ(contact->getDamping(), 0.02);
}

// contactArea is the expected setting of the contact area approach, the one result in which the
// deformations of this table differ.
struct ElasticCase {
    const char* name;
    const char* deformation;
    bool contactArea;
};

class ElasticContacts : public Contacts, public ::testing::WithParamInterface<ElasticCase> {};

TEST_P(ElasticContacts, TakeTheirStiffnessAndRelaxationTime) {
    zan::ContactMaterial* contact = map(std::string("        normal_deformation is ") + GetParam().deformation +
                                        ":\n"
                                        "            stiffness: 1e7\n"
                                        "        damping is Physics.Interactions.Damping.MechanicalDamping:\n"
                                        "            damping: 1e5\n" +
                                        kCone);
    EXPECT_EQ(contact->getYoungsModulus(), 1e7);
    // Mechanical damping is turned into a relaxation time by dividing it by the stiffness: 1e5 /
    // 1e7 = 0.01. The comparison allows for the rounding of that division.
    EXPECT_DOUBLE_EQ(contact->getDamping(), 0.01);
    EXPECT_EQ(contact->getUseContactAreaApproach(), GetParam().contactArea);
    EXPECT_TRUE(errors().empty());
}

// Patch elasticity alone switches the contact area approach on; pointwise elasticity behaves like
// the plain elastic deformation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ElasticContacts,
    ::testing::Values(ElasticCase{"Elastic", "Physics.Interactions.Deformation.ElasticDeformation", false},
                      ElasticCase{"Patch", "Physics.Interactions.SurfaceContact.PatchElasticity", true},
                      ElasticCase{"Pointwise", "Physics.Interactions.SurfaceContact.PointwiseElasticity", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, AnElastoPlasticDeformationStopsAfterItsStiffness) {
    zan::ContactMaterial* plastic =
        map(std::string("        normal_deformation is Physics.Interactions.Deformation.ElastoPlasticDeformation:\n"
                        "            stiffness: 3e6\n") +
            kCone);
    // The stiffness is already written when the mapping stops, so the contact material exists but
    // has no friction model, even though kCone supplies a friction that works in the other tests.
    // The single error reports the friction, not the deformation.
    EXPECT_EQ(plastic->getYoungsModulus(), 3e6);
    EXPECT_EQ(plastic->getFrictionModel(), nullptr);
    EXPECT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::ZANKorvoError::InvalidFrictionModel});
}

TEST_F(Contacts, SolveTypeAndApproximateConeComeFromTheFrictionsAnnotations) {
    // The annotations must follow kCone directly and with twelve spaces, since they are read from
    // the friction and not from the contact model.
    zan::ContactMaterial* contact = map(std::string(kCone) +
                                        "            .zan_friction_solve_type: \"ITERATIVE\"\n"
                                        "            .zan_approximate_cone_friction: true\n");
    auto* cone = dynamic_cast<zan::IterativeProjectedConeFriction*>(contact->getFrictionModel());
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->getSolveType(), zan::FrictionModel::ITERATIVE);
    // The annotation overrides the class: the same DryConeFriction has the exact projection on in
    // the friction table.
    EXPECT_FALSE(cone->getEnableDirectExactConeProjection());
}

TEST_F(Contacts, AnUnknownSolveTypeIsDirect) {
    zan::ContactMaterial* contact = map(std::string(kCone) + "            .zan_friction_solve_type: \"direct\"\n");
    // DIRECT is also what a friction without the annotation gets, so an unusable value acts like a
    // missing one.
    EXPECT_EQ(contact->getFrictionModel()->getSolveType(), zan::FrictionModel::DIRECT);
}

// The lines are members of the contact model. The force is expected as the adhesion, and the
// slack's distance as the adhesive overlap.
struct AdhesionCase {
    const char* name;
    const char* lines;
    double force;
    double overlap;
};

class Adhesion : public Contacts, public ::testing::WithParamInterface<AdhesionCase> {};

TEST_P(Adhesion, IsSetWhenForceOrSlackIsPositive) {
    // The eight-space lines close the friction block that kCone leaves open. The restitutions are
    // added to every row, which shows that they are set whether or not there is adhesion.
    zan::ContactMaterial* contact = map(std::string(kCone) + GetParam().lines +
                                        "        tangential_restitution: 0.3\n"
                                        "        normal_restitution: 0.6\n");
    EXPECT_EQ(contact->getAdhesion(), GetParam().force);
    EXPECT_EQ(contact->getAdhesiveOverlap(), GetParam().overlap);
    // The model has one tangential restitution, and it is written to both friction directions; the
    // normal one stays separate.
    EXPECT_EQ(contact->getTangentialRestitution(zan::ContactMaterial::PRIMARY_DIRECTION), 0.3);
    EXPECT_EQ(contact->getTangentialRestitution(zan::ContactMaterial::SECONDARY_DIRECTION), 0.3);
    EXPECT_EQ(contact->getRestitution(), 0.6);
}

// Either value being positive is enough to set both: a slack of 0.5 without a force gives adhesion
// 0 and overlap 0.5. A force of -1 without slack meets neither condition, so both stay 0 and the
// negative force does not get through.
INSTANTIATE_TEST_SUITE_P(
    Table, Adhesion,
    ::testing::Values(
        AdhesionCase{"SlackWithoutForce",
                     "        slack is Physics.Interactions.Slack.ConstantDistanceSlack:\n            distance: 0.5\n", 0,
                     0.5},
        AdhesionCase{"ForceWithoutSlack",
                     "        adhesion is Physics.Interactions.Adhesion.ConstantForceAdhesion:\n            force: 2\n", 2,
                     0},
        AdhesionCase{"NegativeForceIsNone",
                     "        adhesion is Physics.Interactions.Adhesion.ConstantForceAdhesion:\n            force: -1\n",
                     0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ASecondModelOfTheSamePairReconfiguresItsContactMaterial) {
    // "again" is indented by four spaces, which makes it a sibling of "contact". It names the
    // materials in the opposite order, so the test also covers that a pair has no direction.
    load(contactModel(std::string(kCone) +
                      "    again is Physics.Interactions.SurfaceContact.Model:\n"
                      "        material_1: rubber\n"
                      "        material_2: steel\n"
                      "        friction is Physics.Interactions.Friction.DryBoxFriction:\n"
                      "            coefficient: 0.9\n"));
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    mapper->mapSurfaceContactDefinition(get<SurfaceModel>("contact"));
    // The order of these two calls decides the result: the later model wins, so the coefficient
    // ends at 0.9 and not at the 0.5 of kCone.
    mapper->mapSurfaceContactDefinition(get<SurfaceModel>("again"));
    // The duplicate is reported but not refused; the values of the second model are still applied.
    EXPECT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::ZANKorvoError::DuplicateContactMaterialPair});
    EXPECT_EQ(contactMaterial()->getFrictionCoefficient(), 0.9);
    // One contact material remains. A second one for the swapped pair would leave two competing
    // definitions of the same contact.
    EXPECT_EQ(simulation->getMaterialManager()->getContactMaterialVector().size(), 1u);
}

class ContactMapping : public MapperFixture {};

TEST_F(ContactMapping, ModelsOfUnrecordedMaterialsMakeNewMaterialsEachTimeAndRecordNone) {
    load("Test is Physics3D.System:\n"
         "    ice is Physics.Charges.Material:\n"
         "        density: 900\n"
         "    wood is Physics.Charges.Material:\n"
         "        density: 600\n"
         "    one is Physics.Interactions.SurfaceContact.Model:\n"
         "        material_1: ice\n"
         "        material_2: wood\n"
         "        friction is Physics.Interactions.Friction.DryConeFriction\n"
         "    two is Physics.Interactions.SurfaceContact.Model:\n"
         "        material_1: ice\n"
         "        material_2: wood\n"
         "        friction is Physics.Interactions.Friction.DryConeFriction\n"
         "    body is Physics3D.Bodies.RigidBody:\n"
         "        block is Physics3D.Charges.Box:\n"
         "            material: ice\n");
    // The system tree is deliberately not mapped before this, so neither ice nor wood has a
    // recorded material when the models are mapped.
    mapper->mapSurfaceContactDefinition(get<SurfaceModel>("one"));
    mapper->mapSurfaceContactDefinition(get<SurfaceModel>("two"));
    EXPECT_TRUE(errors().empty());
    auto* manager = simulation->getMaterialManager();
    // Each model makes its own two materials, so 2 * 2 = 4, and as the pairs consist of different
    // objects they give two contact materials and no duplicate error.
    EXPECT_EQ(manager->getMaterialVector().size(), 4u);
    EXPECT_EQ(manager->getContactMaterialVector().size(), 2u);
    // The new materials are not entered in the mapper's record, which is why the second model
    // could not reuse those of the first.
    EXPECT_EQ(Access::materialCount(*mapper), 0u);
    // The lookups left no empty entry behind: the material is mapped when
    // its geometry comes.
    mapper->findAndMapMaterialInGeometry(get<Korvo::Physics3D::Charges::ContactGeometry>("body.block"));
    // Runs after the material has been mapped, so the new geometry can be given it.
    auto geometries = mapper->mapObjectGeometries(*get<Korvo::Core::Object>("body"));
    // Guards the indexing of geometries[0] below, as the null check does for the material.
    ASSERT_EQ(geometries.size(), 1u);
    ASSERT_NE(geometries[0]->getMaterial(), nullptr);
    // The density identifies the material as ice: 900, not the 600 of wood.
    EXPECT_EQ(geometries[0]->getMaterial()->getBulkMaterial()->getDensity(), 900);
}

TEST_F(Contacts, ABodyOfADryContactRestsOnTheOther) {
    // A rigid, frictional contact between the body's box and a floor of the
    // other material: the box comes to rest on the floor.
    load("Test is Physics3D.System:\n"
         "    steel is Physics.Charges.Material:\n"
         "        density: 7800\n"
         "    rubber is Physics.Charges.Material:\n"
         "        density: 1200\n"
         "    floor is Physics3D.Bodies.RigidBody:\n"
         "        slab is Physics3D.Charges.Box:\n"
         "            size: Math.Vec3.fromXYZ(4, 4, 0.2)\n"
         "            material: rubber\n"
         "    block is Physics3D.Bodies.RigidBody:\n"
         "        kinematics.local_transform.position.z: 0.5\n"
         "        cube is Physics3D.Charges.Box:\n"
         "            size: Math.Vec3.fromXYZ(0.4, 0.4, 0.4)\n"
         "            material: steel\n"
         "    kinematically_controlled: [floor]\n"
         "    contact is Physics.Interactions.SurfaceContact.Model:\n"
         "        material_1: steel\n"
         "        material_2: rubber\n"
         "        normal_deformation is Physics.Interactions.Deformation.RigidDeformation\n" +
         std::string(kCone));
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    // The floor has to be under motion control before the first step. As a dynamic body it would
    // fall together with the block, and the block would have nothing to rest on.
    mapper->setMotionControl(Korvo::Core::Any(root->getObject("floor")));
    mapper->mapSurfaceContactDefinition(get<SurfaceModel>("contact"));
    // The block's underside starts at 0.5 - 0.2 = 0.3 and the floor's top is at 0.1, so it falls
    // 0.2 and needs the remaining steps to settle.
    step(120);
    zan::RigidBodyRef block = mapper->lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>("block"));
    // At rest the block's centre lies half the slab plus half the cube above the floor's centre:
    // 0.1 + 0.2 = 0.3.
    EXPECT_NEAR(block->getPosition().z(), 0.3, 0.01);
    EXPECT_NEAR(block->getVelocity().z(), 0, 0.01);
}

}  // namespace
