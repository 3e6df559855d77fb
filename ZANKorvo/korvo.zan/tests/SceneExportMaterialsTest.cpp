// The scene export's materials, contact materials with their friction
// models, and disabled collision-group pairs with their groups.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/BoxFrictionModel.h"
#include "zan/ContactMaterial.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/Material.h"
#include "zan/OrientedIterativeProjectedConeFrictionModel.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zan/ScaleBoxFrictionModel.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Space.h"
#include "zanSDK/MaterialManager.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::fixedUuid;
using KorvoZanTest::namedAssembly;
using KorvoZanTest::namedBody;
using KorvoZanTest::namedGeometry;
using KorvoZanTest::withUuid;

// A simulation with the materials steel and wood, and a scene with one body
// a whose geometry hull has a box turned a quarter about z.
class MaterialExport : public testing::Test {
protected:
    // The in-class initialisers of simulation, assembly and a have run before this body, so
    // material() can register with the simulation's manager. The assembly is never added to the
    // simulation: bodies reach the export through the argument of assemblyToKorvo, materials and
    // disabled pairs through the simulation given to the mapper.
    MaterialExport() {
        steel = material("steel", 40);
        wood = material("wood", 41);
        auto* box = new zanCollide::Box(zan::Vec3(1, 1, 1));
        // The turn sits on the shape inside the geometry, not on the geometry or the body. It
        // makes geometry axes and shape axes differ, which the friction case oriented by a
        // geometry depends on.
        box->setLocalTransform(zan::AffineMatrix4x4::rotate(zan::Quat(M_PI / 2, zan::Vec3(0, 0, 1))));
        hull = namedGeometry("hull", box);
        a->add(hull.get());
        assembly->add(a.get());
    }

    // Registers a material under a predictable UUID: 42 gives
    // 00000000-0000-4000-8000-000000000042, so expected names can be spelled out. The returned raw
    // pointer outlives the local reference m and therefore relies on the manager holding the
    // material.
    zan::Material* material(const std::string& name, unsigned uuid) {
        zan::MaterialRef m = withUuid(new zan::Material(name), uuid);
        m->getBulkMaterial()->setDensity(1000);
        m->getBulkMaterial()->setYoungsModulus(2);
        simulation->getMaterialManager()->add(m.get());
        return m.get();
    }

    // Sets up the steel and wood pair with values that differ from one another, so a swapped field
    // shows in the exported text. A test may call it again to set the same pair up anew with
    // another friction model.
    zan::ContactMaterial* contact(unsigned uuid = 60) {
        zan::ContactMaterial* c = simulation->getMaterialManager()->getOrCreateContactMaterial(steel, wood);
        c->setUuid(fixedUuid(uuid));
        c->setYoungsModulus(100);
        // Damping is exported multiplied by the stiffness: 0.5 here and a Young's modulus of 100
        // give the 50.00 that the contact model test expects.
        c->setDamping(0.5);
        c->setRestitution(0.25);
        c->setFrictionCoefficient(0.5, zan::ContactMaterial::PRIMARY_DIRECTION);
        // Differs from the primary 0.5 on purpose. Models without a direction are expected to
        // write only coefficient 0.50, while oriented ones add secondary_coefficient 0.75.
        c->setFrictionCoefficient(0.75, zan::ContactMaterial::SECONDARY_DIRECTION);
        return c;
    }

    // The exported text, which must evaluate too.
    std::string text() {
        // The last argument is the number of decimals, hence 1000.00 and 0.25 in the expected
        // texts. A new mapper for each call keeps a test that exports twice free of names recorded
        // by the first export.
        ZanToKorvoMapper mapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 2);
        const std::string exported = mapper.assemblyToKorvo(assembly);
        KorvoZanTest::expectEvaluates(exported);
        return exported;
    }

    // Must stay declared before the members that depend on it: members are initialised in this
    // order and destroyed in reverse, so the simulation outlives the assembly, body and geometry
    // below.
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // Not owning, and without a value until the constructor body assigns it.
    zan::Material* steel;
    zan::Material* wood;
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef a = namedBody("a", 2);
    zanCollide::GeometryRef hull;
};

// Four ways a material's name or value resists plain export: a name already taken, a point in the
// name, no name, and an infinite density.
TEST_F(MaterialExport, MaterialsAreConstElasticMaterialsNamedUniquely) {
    KorvoTest::LogCapture log;
    // Shares its name with the material of UUID 40, which was registered first and keeps the plain
    // name. The infinite density has no fixed notation and is expected as the largest finite
    // double.
    material("steel", 42)->getBulkMaterial()->setDensity(std::numeric_limits<double>::infinity());
    material("cast.iron", 43);
    material("", 44);
    const std::string exported = text();
    // Position 0 demands more than presence: the materials open the text, ahead of the models that
    // refer to them.
    EXPECT_EQ(exported.find("const steel is Physics.Charges.ElasticMaterial:\n    density: 1000.00\n"
                            "    youngs_modulus: 2.00\n\n"),
              0u)
        << exported;
    // Only the leading digits of the largest double, about 1.797e308, are compared. The name needs
    // backticks because the hyphens of a UUID cannot stand in a plain identifier.
    EXPECT_NE(exported.find("const `steel_00000000-0000-4000-8000-000000000042` is Physics.Charges.ElasticMaterial:\n"
                            "    density: 1797693134862315708145274237317043567980705675258449965989174768031572607800285"),
              std::string::npos);
    EXPECT_NE(exported.find("const cast_iron is Physics.Charges.ElasticMaterial:"), std::string::npos);
    // With an empty name the UUID alone becomes the model name, with no prefix or underscore.
    EXPECT_NE(exported.find("const `00000000-0000-4000-8000-000000000044` is Physics.Charges.ElasticMaterial:"),
              std::string::npos);
    EXPECT_TRUE(log.contains("[warning] Duplicate model name detected for steel, falling back to steel_" +
                             fixedUuid(42).str()))
        << log.text();
}

TEST_F(MaterialExport, ContactGeometriesNameTheirMaterialsModel) {
    hull->setMaterial(wood);
    EXPECT_NE(text().find("    material: wood\n"), std::string::npos);
}

TEST_F(MaterialExport, AContactMaterialIsAFrictionModelASurfaceContactModelAndARootMember) {
    zan::ContactMaterial* c = contact();
    // A force with no overlap: the export must write the adhesion member.
    // AnOverlapWithoutForceIsASlackAlone covers the reverse.
    c->setAdhesion(5, 0);
    // With the contact area approach on, the normal deformation is expected as PatchElasticity,
    // its stiffness being the Young's modulus of 100.
    c->setUseContactAreaApproach(true);
    const std::string exported = text();
    const std::string uuid = fixedUuid(60).str();
    // contact() sets no friction model, yet one is expected: DefaultDryFriction, solved DIRECT. It
    // is named by its type followed by the contact material's UUID and comes before the contact
    // model whose friction member refers to it.
    EXPECT_NE(exported.find("`DefaultDryFriction" + uuid + "` is Physics.Interactions.Friction.DefaultDryFriction:\n"
                            "    .zan_friction_solve_type: \"DIRECT\"\n\n"
                            "`" + uuid + "` is Physics.Interactions.SurfaceContact.Model:\n"
                            "    material_1: steel\n    material_2: wood\n"
                            "    tangential_restitution: 0.00\n    normal_restitution: 0.25\n"
                            "    adhesion becomes Physics.Interactions.Adhesion.ConstantForceAdhesion:\n"
                            "        force: 5.00\n\n"
                            "    normal_deformation becomes Physics.Interactions.SurfaceContact.PatchElasticity:\n"
                            "        stiffness: 100.00\n\n"
                            "    damping becomes Physics.Interactions.Damping.MechanicalDamping:\n"
                            "        damping: 50.00\n\n"
                            "    friction becomes `DefaultDryFriction" + uuid + "`:\n"
                            "        coefficient: 0.50\n\n\n"),
              std::string::npos)
        << exported;
    // The models alone have no effect in the scene; the root must also hold an instance of the
    // contact model, beside the body. Both sides carry the same UUID, the member name and the
    // model name.
    EXPECT_NE(exported.find("    a is a\n    `" + uuid + "` is `" + uuid + "`\n"), std::string::npos) << exported;
}

TEST_F(MaterialExport, AnOverlapWithoutForceIsASlackAlone) {
    // The overlap 0.01 is the smallest step that two decimals can show; a finer value would be
    // rounded in the text.
    contact()->setAdhesion(0, 0.01);
    const std::string exported = text();
    EXPECT_EQ(exported.find("adhesion becomes"), std::string::npos);
    EXPECT_NE(exported.find("    slack becomes Physics.Interactions.Slack.ConstantDistanceSlack:\n        distance: 0.01\n"),
              std::string::npos)
        << exported;
}

TEST_F(MaterialExport, AContactMaterialOfMaterialsNotExportedIsLoggedAndLeftOut) {
    KorvoTest::LogCapture log;
    // Neither lead nor tin is added to the manager, so the export has no model to name for them
    // although a contact material joins them.
    zan::MaterialRef lead = withUuid(new zan::Material("lead"), 45);
    zan::MaterialRef tin = withUuid(new zan::Material("tin"), 46);
    simulation->getMaterialManager()->getOrCreateContactMaterial(lead.get(), tin.get())->setUuid(fixedUuid(61));
    // A valid contact material beside the broken one shows that the export drops only the latter
    // and carries on.
    contact();
    const std::string exported = text();
    EXPECT_EQ(exported.find(fixedUuid(61).str()), std::string::npos);
    EXPECT_NE(exported.find("`" + fixedUuid(60).str() + "` is Physics.Interactions.SurfaceContact.Model"),
              std::string::npos);
    // Both missing materials are reported, so the lookup must not stop at the first failure.
    EXPECT_TRUE(log.contains("[error] Cannot find material lead " + fixedUuid(45).str() + "\n"));
    EXPECT_TRUE(log.contains("[error] Cannot find material tin " + fixedUuid(46).str() + "\n"));
}

struct FrictionCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and use only
    // characters that GoogleTest accepts there.
    const char* name;
    // The friction model, given the body and the geometry it may refer to.
    std::function<zan::FrictionModel*(zan::RigidBody&, zanCollide::Geometry&)> model;
    // The full type path. Its last segment is also the start of the exported friction model's
    // name.
    std::string type;
    // Lines expected in the friction model itself, ending in a newline.
    std::string annotations;
    // Lines expected after the coefficient in the contact model's friction member; empty for
    // models without a direction.
    std::string members;
    // What follows the contact material's entry in the root: a bare newline, or a colon and the
    // member that binds the reference body or geometry.
    std::string root_members;
};

class FrictionModels : public MaterialExport, public testing::WithParamInterface<FrictionCase> {};

TEST_P(FrictionModels, BecomeTheirFrictionTypes) {
    const FrictionCase& f = GetParam();
    contact()->setFrictionModel(f.model(*a, *hull));
    const std::string exported = text();
    const std::string uuid = fixedUuid(60).str();
    // Keeps what follows the last point: Physics.Interactions.Friction.DryBoxFriction gives
    // DryBoxFriction. Without a point, npos + 1 wraps to 0 and the whole string is kept.
    const std::string last = f.type.substr(f.type.rfind('.') + 1);
    // The blank line after the annotations is part of the match, so an unexpected further
    // annotation fails the case too.
    EXPECT_NE(exported.find("`" + last + uuid + "` is " + f.type + ":\n" + f.annotations + "\n"), std::string::npos)
        << exported;
    EXPECT_NE(exported.find("    friction becomes `" + last + uuid + "`:\n        coefficient: 0.50\n" + f.members + "\n"),
              std::string::npos)
        << exported;
    EXPECT_NE(exported.find("    `" + uuid + "` is `" + uuid + "`" + f.root_members), std::string::npos) << exported;
}

const std::string secondary = "        secondary_coefficient: 0.75\n";
std::string direction(const char* x, const char* y, const char* z) {
    return std::string("        primary_direction.x: ") + x + "\n        primary_direction.y: " + y +
           "\n        primary_direction.z: " + z + "\n";
}
std::string solve(const char* word) { return std::string("    .zan_friction_solve_type: \"") + word + "\"\n"; }
// Expected where exact cone projection is off: the split cone turns it off, and the cone oriented
// by a body leaves it at its default.
const std::string approximate = "    .zan_approximate_cone_friction: true\n";

// Solve type and projection decide the exported type together: exact and DIRECT gives
// DryConeFriction, while exact and ITERATIVE or approximate and SPLIT gives DefaultDryFriction.
zan::FrictionModel* cone(zan::FrictionModel::SolveType type, bool exact) {
    auto* model = new zan::IterativeProjectedConeFriction(type);
    model->setEnableDirectExactConeProjection(exact);
    return model;
}

INSTANTIATE_TEST_SUITE_P(
    SceneExport, FrictionModels,
    testing::Values(
        FrictionCase{"ExactConeSolvedDirectly", [](auto&, auto&) { return cone(zan::FrictionModel::DIRECT, true); },
                     "Physics.Interactions.Friction.DryConeFriction", solve("DIRECT"), "", "\n"},
        FrictionCase{"IterativeCone", [](auto&, auto&) { return cone(zan::FrictionModel::ITERATIVE, true); },
                     "Physics.Interactions.Friction.DefaultDryFriction", solve("ITERATIVE"), "", "\n"},
        FrictionCase{"ApproximateSplitCone", [](auto&, auto&) { return cone(zan::FrictionModel::SPLIT, false); },
                     "Physics.Interactions.Friction.DefaultDryFriction", solve("SPLIT") + approximate, "", "\n"},
        FrictionCase{"Box", [](auto&, auto&) { return new zan::BoxFrictionModel(zan::FrictionModel::DIRECT_AND_ITERATIVE); },
                     "Physics.Interactions.Friction.DryBoxFriction", solve("DIRECT_AND_ITERATIVE"), "", "\n"},
        FrictionCase{"ScaledBox", [](auto&, auto&) { return new zan::ScaleBoxFrictionModel(zan::FrictionModel::DIRECT); },
                     "Physics.Interactions.Friction.DryScaleBoxFriction", solve("DIRECT"), "", "\n"},
        FrictionCase{"ConeOrientedByABody",
                     [](zan::RigidBody& body, auto&) {
                         // The direction is given in the body's own frame and comes back unchanged
                         // as 0.00, 0.00, 1.00.
                         return new zan::OrientedIterativeProjectedConeFrictionModel(body.getFrame(), zan::Vec3(0, 0, 1),
                                                                                     zan::FrictionModel::DIRECT);
                     },
                     "Physics3D.Interactions.Friction.BodyOrientedDryConeFriction", solve("DIRECT") + approximate,
                     secondary + direction("0.00", "0.00", "1.00"), ":\n        friction.reference_body: a\n"},
        FrictionCase{"ScaledBoxOrientedByAGeometryInItsShapesAxes",
                     [](auto&, zanCollide::Geometry& geometry) {
                         // Given along x of the geometry but expected along y: the reference
                         // exported is the shape a.a_hull_0, and the quarter turn about z that the
                         // fixture gives the box takes (1, 0, 0) to (0, 1, 0).
                         return new zan::OrientedScaleBoxFrictionModel(geometry.getFrame(), zan::Vec3(1, 0, 0),
                                                                       zan::FrictionModel::ITERATIVE);
                     },
                     "Physics3D.Interactions.Friction.GeometryOrientedDryScaleBoxFriction", solve("ITERATIVE"),
                     secondary + direction("0.00", "1.00", "0.00"), ":\n        friction.reference_geometry: a.a_hull_0\n"}),
    [](const testing::TestParamInfo<FrictionCase>& info) { return std::string(info.param.name); });

TEST_F(MaterialExport, AnOrientedModelWithoutAnExportedReferenceIsLoggedAndLeftOut) {
    KorvoTest::LogCapture log;
    // Never added to the assembly, so its frame belongs to a real body that the export has not
    // mapped.
    zan::RigidBodyRef elsewhere = namedBody("elsewhere", 9);
    contact()->setFrictionModel(new zan::OrientedIterativeProjectedConeFrictionModel(elsewhere->getFrame(), zan::Vec3(1, 0, 0)));
    // The UUID is part of both the friction model's name and the contact model's, so its absence
    // shows that the whole contact material is dropped, not just its friction.
    EXPECT_EQ(text().find(fixedUuid(60).str()), std::string::npos);
    EXPECT_TRUE(log.contains("[error] Can't find mapped body for oriented friction model\n")) << log.text();

    // No reference frame at all takes another path with a message of its own, so the record logged
    // by the first export cannot satisfy the last check.
    contact()->setFrictionModel(new zan::OrientedIterativeProjectedConeFrictionModel(nullptr, zan::Vec3(1, 0, 0)));
    EXPECT_EQ(text().find(fixedUuid(60).str()), std::string::npos);
    EXPECT_TRUE(log.contains("[error] Can't map oriented friction model, could not find matching body or geometry\n"));
}

// Covers number and name groups, a group shared by two pairs, a pair of one group with itself, and
// groups without members.
TEST_F(MaterialExport, DisabledPairsNameTheirGroupsWhichListTheirGeometries) {
    zanCollide::GeometryRef pair = namedGeometry("pair", new zanCollide::Sphere(1));
    // A second shape in the same geometry. Shapes are exported one by one and numbered across the
    // body: hull's box is 0 and these two are 1 and 2, so each group of this geometry lists both.
    pair->add(new zanCollide::Sphere(2));
    pair->addGroup(2);
    pair->addGroup(zan::Name("feet.left"));
    a->add(pair.get());
    hull->addGroup(1);
    zanCollide::Space* space = simulation->getSpace();
    space->setEnablePair(1, 2, false);
    space->setEnablePair(2, 3, false);
    // A group disabled against itself names collision_group_id_4 twice in its pair, but the group
    // must be written once.
    space->setEnablePair(4, 4, false);
    space->setEnablePair(zan::Name("feet.left"), zan::Name("floor"), false);
    const std::string exported = text();
    auto pairText = [](const std::string& name, const std::string& g1, const std::string& g2) {
        return "    " + name + " is Simulation.DisableCollisionPair:\n        group1: " + g1 + "\n        group2: " + g2 +
               "\n\n";
    };
    auto groupText = [](const std::string& name, const std::string& geometries) {
        return "    " + name + " is Simulation.CollisionGroup:\n        geometries: [" + geometries + "]\n\n";
    };
    // One joined string fixes order and adjacency as well as content: number pairs, name pairs,
    // then each group once. Groups 3, 4 and floor have no geometry but are still written, with an
    // empty list, because a pair refers to them.
    EXPECT_NE(exported.find(
                  pairText("disable_collisions_id_pair_1_2", "collision_group_id_1", "collision_group_id_2") +
                  pairText("disable_collisions_id_pair_2_3", "collision_group_id_2", "collision_group_id_3") +
                  pairText("disable_collisions_id_pair_4_4", "collision_group_id_4", "collision_group_id_4") +
                  pairText("disable_collisions_name_pair_feet_left_floor", "collision_group_name_feet_left",
                           "collision_group_name_floor") +
                  groupText("collision_group_id_1", "a.a_hull_0") +
                  groupText("collision_group_id_2", "a.a_pair_1, a.a_pair_2") + groupText("collision_group_id_3", "") +
                  groupText("collision_group_id_4", "") +
                  groupText("collision_group_name_feet_left", "a.a_pair_1, a.a_pair_2") +
                  groupText("collision_group_name_floor", "")),
              std::string::npos)
        << exported;
}

// Belonging to a group is not enough to export it; groups are written for the disabled pairs that
// name them.
TEST_F(MaterialExport, NoDisabledPairWritesNoGroup) {
    hull->addGroup(1);
    EXPECT_EQ(text().find("collision_group"), std::string::npos);
}

}  // namespace
