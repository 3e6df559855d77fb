// Reading the engine's JSON scene files.

#include "TempDir.h"
#include "zan/Hinge.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zan/OrientedScaleBoxFrictionModel.h"
#include "zanCollide/Box.h"
#include "zanCollide/Trimesh.h"
#include "zanIO/ReadFile.h"
#include "zanSDK/Simulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using zan::Name;
using zan::Vec3;


// The friction model names the body arm, which stands further down in the text, so the reference
// can only be tied to a body once the assembly part has been read. The mesh is named by a relative
// path, so a test that reads the assembly has to write tri.obj beside the scene first; a mesh file
// that cannot be found makes the whole read fail. Groups and disabled pairs mix names with
// numbers, and the engine keeps these two kinds apart.
const char* const fullScene = R"({
  "materials": [{"name": "steel", "density": 7800, "youngsModulus": 2e11},
                {"name": "wood", "uuid": "12345678-1234-4234-8234-123456789abc"}],
  "contactMaterials": [{"materials": ["steel", "wood"], "friction": [0.4, 0.2], "restitution": 0.1,
                        "frictionModel": {"kind": "orientedScaleBox", "referenceBody": "arm",
                                          "primaryDirection": [0, 1, 0], "solveType": 2}}],
  "disabledGroupPairs": [["feet", "floor"], [1, 2]],
  "assembly": {
    "name": "robot", "position": [0, 0, 1],
    "bodies": [
      {"name": "base", "motionControl": "static",
       "geometries": [{"name": "base.box", "material": "steel", "groups": ["floor", 2],
                       "shapes": [{"kind": "box", "halfExtents": [1, 1, 0.1]}]}]},
      {"name": "arm", "position": [0, 0, 0.5], "mass": 3, "inertia": [1, 0, 0, 1, 0, 1],
       "geometries": [{"shapes": [{"kind": "capsule", "radius": 0.05, "height": 0.4},
                                  {"kind": "trimesh", "file": "tri.obj", "scale": [2, 2, 2]}]}]}
    ],
    "constraints": [{"kind": "hinge", "name": "elbow", "bodies": ["arm", "base"],
                     "frames": [{"position": [0, 0, -0.5]}, {}],
                     "controllers": [{"kind": "motor", "name": "drive", "speed": 1.5, "forceRange": [-10, 10]}]}],
    "observerFrames": [{"name": "tip", "body": "arm", "position": [0, 0, 0.2]}],
    "assemblies": [{"name": "tool", "bodies": [{"name": "gripper"}]}]
  }
})";

// Each object is fetched by the name it has in the file, so the checks cover the lookups as well
// as the values. A cast that yields null ends the test through ASSERT before the pointer is
// followed.
TEST(SceneFile, ReadsEveryKindOfObject) {
    zanTest::TempDir dir;
    // One triangle is enough. OBJ counts vertices from 1, so the face 1 2 3 uses all three of
    // them.
    dir.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::string path = dir.write("full.zan", fullScene);
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    zan::ref_ptr<zanSDK::Assembly> assembly = new zanSDK::Assembly();
    ASSERT_TRUE(zanIO::readFile(path, sim.get(), assembly.get(), 13));

    EXPECT_EQ(assembly->getName(), Name("robot"));
    zan::RigidBody* arm = assembly->getRigidBody("arm");
    ASSERT_TRUE(arm);
    // This is the position in the world: 1 from the assembly plus 0.5 from the body gives 1.5. A
    // reader that forgot to attach the body to its assembly would give 0.5.
    EXPECT_EQ(arm->getPosition(), Vec3(0, 0, 1.5));
    EXPECT_EQ(arm->getMassProperties()->getMass(), 3);
    // Both shapes belong to one geometry and keep the order of the file, which is why the trimesh
    // is looked for at index 1.
    EXPECT_EQ(arm->getGeometries()[0]->getShapes().size(), 2u);
    auto* mesh = dynamic_cast<zanCollide::Trimesh*>(arm->getGeometries()[0]->getShapes()[1].get());
    ASSERT_TRUE(mesh);
    // The scale is applied to the vertices themselves: (1, 0, 0) in tri.obj becomes (2, 0, 0) with
    // scale [2, 2, 2].
    EXPECT_EQ(mesh->getVertices()[1], Vec3(2, 0, 0));
    EXPECT_EQ(assembly->getRigidBody("base")->getMotionControl(), zan::RigidBody::STATIC);
    EXPECT_TRUE(assembly->getRigidBody("base")->getGeometry("base.box")->hasGroup(2u));

    auto* elbow = dynamic_cast<zan::Hinge*>(assembly->getConstraint("elbow"));
    ASSERT_TRUE(elbow);
    // The order of "bodies" decides the sides of the joint: arm is side 0 and base is side 1.
    EXPECT_EQ(elbow->getBodyAt(1), assembly->getRigidBody("base"));
    // The file gives the motor a speed and a force range but no word about enabling it, so naming
    // a controller is what turns it on.
    EXPECT_TRUE(elbow->getMotor1D()->getEnable());
    EXPECT_EQ(elbow->getMotor1D()->getSpeed(), 1.5);
    EXPECT_EQ(elbow->getSecondaryConstraintGivenName("drive"), elbow->getMotor1D());
    EXPECT_EQ(assembly->getObserverFrame("tip")->getRigidBody(), arm);
    // The gripper belongs to the nested assembly tool, so this lookup has to go below the top
    // level.
    EXPECT_TRUE(assembly->getRigidBody("gripper", true));

    zanSDK::MaterialManager* materials = sim->getMaterialManager();
    ASSERT_EQ(materials->getMaterialVector().size(), 2u);
    EXPECT_EQ(materials->getMaterial("wood")->getUuid().str(), "12345678-1234-4234-8234-123456789abc");
    // The file lists steel before wood and the lookup asks the other way round; a contact material
    // belongs to the pair, whatever its order.
    zan::ContactMaterial* contact = materials->getContactMaterial(materials->getMaterial("wood"), materials->getMaterial("steel"));
    ASSERT_TRUE(contact);
    // A friction list holds the primary direction first and the secondary second, so [0.4, 0.2]
    // gives 0.2 here.
    EXPECT_EQ(contact->getFrictionCoefficient(zan::ContactMaterial::SECONDARY_DIRECTION), 0.2);
    auto* oriented = dynamic_cast<zan::OrientedScaleBoxFrictionModel*>(contact->getFrictionModel());
    ASSERT_TRUE(oriented);
    EXPECT_EQ(oriented->getReferenceFrame(), arm->getFrame());
    EXPECT_EQ(oriented->getSolveType(), zan::FrictionModel::ITERATIVE);

    auto disabled = sim->getSpace()->findDisabledCollisionsState();
    // The pair of names and the pair of numbers are stored in separate sets, so each set holds one
    // entry and not two.
    EXPECT_EQ(disabled.getDisabledNames().size(), 1u);
    EXPECT_EQ(disabled.getDisabledIds().size(), 1u);
}

// The same scene is read with one part selected, and the parts left out must leave no trace in the
// assembly or the space.
TEST(SceneFile, SelectionTakesOnlyThePartsAskedFor) {
    zanTest::TempDir dir;
    dir.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::string path = dir.write("full.zan", fullScene);
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    zan::ref_ptr<zanSDK::Assembly> assembly = new zanSDK::Assembly();
    // The contact material still refers to arm, although no body is read with this selection. That
    // unresolved reference must not make the read fail.
    ASSERT_TRUE(zanIO::readFile(path, sim.get(), assembly.get(), zanIO::SELECT_MATERIALS));
    EXPECT_TRUE(assembly->getRigidBodies().empty());
    EXPECT_EQ(sim->getMaterialManager()->getMaterialVector().size(), 2u);
    // Disabled pairs are a part of their own and do not come along with the materials.
    EXPECT_TRUE(sim->getSpace()->findDisabledCollisionsState().getDisabledNames().empty());
}

TEST(SceneFile, FaultyFileIsRefusedAndChangesNothing) {
    zanTest::TempDir dir;
    // The name serves both as the file name and as the message that tells which case failed.
    struct Case {
        const char* name;
        const char* text;
    };
    // Some faults are only visible once values are put together: bad_mesh has one vertex but
    // indices up to 2, and the four points of flat_convex lie in the plane z = 0 and enclose no
    // volume. In huge_dof, 1e300 fits no integer type, so it has to be checked before it is
    // converted.
    const Case cases[] = {
        {"not_json.zan", "{ \"assembly\": "},
        {"unknown_shape.zan", R"({"assembly": {"bodies": [{"geometries": [{"shapes": [{"kind": "cone"}]}]}]}})"},
        {"unknown_constraint.zan", R"({"assembly": {"bodies": [{"name": "a"}], "constraints": [{"kind": "weld", "bodies": ["a"]}]}})"},
        {"unknown_body.zan", R"({"assembly": {"constraints": [{"kind": "hinge", "bodies": ["ghost"]}]}})"},
        {"unknown_material.zan", R"({"assembly": {"geometries": [{"material": "gold"}]}})"},
        {"wrong_type.zan", R"({"assembly": {"bodies": [{"geometries": [{"shapes": [{"kind": "sphere", "radius": "big"}]}]}]}})"},
        {"bad_mesh.zan", R"({"assembly": {"geometries": [{"shapes": [{"kind": "trimesh", "vertices": [[0,0,0]], "indices": [0, 1, 2]}]}]}})"},
        {"flat_convex.zan", R"({"assembly": {"geometries": [{"shapes": [{"kind": "convex", "vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]]}]}]}})"},
        {"missing_obj.zan", R"({"assembly": {"geometries": [{"shapes": [{"kind": "trimesh", "file": "nowhere.obj"}]}]}})"},
        {"bad_uuid.zan", R"({"materials": [{"name": "m", "uuid": "nope"}]})"},
        {"not_an_object.zan", "[1, 2]"},
        // Numbers that name a choice must name one that exists.
        {"unknown_solve_type.zan", R"({"assembly": {"bodies": [{"name": "a"}], "constraints": [{"kind": "hinge", "bodies": ["a"], "solveType": 8}]}})"},
        {"fractional_solve_type.zan", R"({"assembly": {"bodies": [{"name": "a"}], "constraints": [{"kind": "hinge", "bodies": ["a"], "solveType": 1.5}]}})"},
        {"unknown_friction_solve.zan", R"({"materials": [{"name": "m"}], "contactMaterials": [{"materials": ["m", "m"], "frictionModel": {"kind": "box", "solveType": -3}}]})"},
        {"huge_dof.zan", R"({"assembly": {"bodies": [{"name": "a"}], "constraints": [{"kind": "hinge", "bodies": ["a"], "controllers": [{"kind": "motor", "dof": 1e300}]}]}})"},
        {"negative_mask.zan", R"({"assembly": {"bodies": [{"name": "a", "autoGenerateMask": -1}]}})"},
        // A contact without stiffness lets every body through the ground.
        {"zero_modulus.zan", R"({"materials": [{"name": "m", "youngsModulus": 0}]})"},
        {"negative_contact_modulus.zan",
         R"({"materials": [{"name": "m"}], "contactMaterials": [{"materials": ["m", "m"], "youngsModulus": -1e9}]})"},
    };
    // New objects for each case keep the leftovers of one failed read from being blamed on the
    // next.
    for (const Case& c : cases) {
        zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
        zan::ref_ptr<zanSDK::Assembly> assembly = new zanSDK::Assembly("kept");
        EXPECT_FALSE(zanIO::readFile(dir.write(c.name, c.text), sim.get(), assembly.get(), 13)) << c.name;
        EXPECT_EQ(assembly->getName(), Name("kept")) << c.name;
        EXPECT_TRUE(assembly->getRigidBodies().empty()) << c.name;
        // Several cases have valid content ahead of the fault, such as the material m in
        // unknown_friction_solve, so an empty manager shows that a late fault leaves nothing
        // behind from the earlier part.
        EXPECT_TRUE(sim->getMaterialManager()->getMaterialVector().empty()) << c.name;
    }
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    EXPECT_FALSE(zanIO::readFile("/nonexistent/scene.zan", sim.get(), nullptr, 13));
}

// The top of the floor is at z = 0.5 and the ball has radius 0.25, so it comes to rest at 0.75.
// The fall of 1.25 takes about half a second, and 180 steps of 1/60 s cover three seconds, which
// leaves time to settle.
TEST(SceneFile, ReadSceneSimulates) {
    zanTest::TempDir dir;
    std::string path = dir.write("drop.azan", R"({"assembly": {"bodies": [
        {"name": "floor", "motionControl": 1, "geometries": [{"shapes": [{"kind": "box", "halfExtents": [5, 5, 0.5]}]}]},
        {"name": "ball", "position": [0, 0, 2], "geometries": [{"shapes": [{"kind": "sphere", "radius": 0.25}]}]}]}})");
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    zan::ref_ptr<zanSDK::Assembly> assembly = new zanSDK::Assembly();
    ASSERT_TRUE(zanIO::readFile(path, sim.get(), assembly.get()));
    // Reading fills the assembly; its bodies are stepped after it has been added to the
    // simulation.
    sim->add(assembly.get());
    for (int i = 0; i < 180; ++i) sim->stepForward();
    // The tolerance leaves room for the slight overlap of a resting contact.
    EXPECT_NEAR(assembly->getRigidBody("ball")->getPosition().z(), 0.75, 2e-3);
}

} // namespace
