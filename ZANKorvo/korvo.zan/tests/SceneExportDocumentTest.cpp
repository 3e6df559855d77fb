// The scene export's document: the root system model, the body models with
// their placement, inertia and shapes, observer frames as connectors, the
// order of the document's models, and what each export starts from.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.nodes/Document.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/ContactMaterial.h"
#include "zan/Hinge.h"
#include "zan/Material.h"
#include "zan/ObserverFrame.h"
#include "zan/RangeController.h"
#include "zanCollide/Sphere.h"
#include "zanSDK/MaterialManager.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::fixedUuid;
using KorvoZanTest::namedAssembly;
using KorvoZanTest::namedBody;
using KorvoZanTest::namedGeometry;
using KorvoZanTest::withUuid;

// The seven entries of a transform at precision 1 and the given indent.
std::string transformLines(const std::string& indent, const std::string& prefix, const std::string& x = "0.0",
                           const std::string& y = "0.0", const std::string& z = "0.0") {
    // Builds the expected text for a placement whose rotation is the identity quaternion; only the
    // position can be set. With the prefix "local_transform" and x "1.0", the first line is the
    // indent followed by "local_transform.position.x: 1.0".
    std::string text;
    // The order of this table is the order the export writes the entries in, and the byte-for-byte
    // comparisons depend on it.
    const std::pair<const char*, std::string> entries[] = {
        {"position.x", x},   {"position.y", y},   {"position.z", z},  {"rotation.x", "0.0"},
        {"rotation.y", "0.0"}, {"rotation.z", "0.0"}, {"rotation.w", "1.0"}};
    for (const auto& [name, value] : entries) {
        text += indent + prefix + "." + name + ": " + value + "\n";
    }
    return text;
}

// The lines of the document's model headers, in document order.
std::vector<std::string> modelHeaders(const std::string& text) {
    // The text is evaluated first, so each test that compares headers also checks that the export
    // is a valid model.
    KorvoZanTest::expectEvaluates(text);
    std::vector<std::string> headers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Members are indented and models are not, so a line that is neither empty nor starts with
        // a space is a model header.
        if (!line.empty() && line[0] != ' ') {
            headers.push_back(line);
        }
    }
    return headers;
}

// The dot in the assembly's name becomes an underscore in the model's name. The placement is that
// of the assembly's own frame, and it is written even when the assembly holds nothing.
TEST(SceneExportDocument, AnEmptyAssemblyIsTheRootAlone) {
    // The mapper takes the simulation, the way meshes are written and the number of decimals. The
    // simulation may be null, in which case no materials are there to export.
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("empty.scene");
    assembly->getFrame()->setLocalTranslate(zan::Vec3(0, 0, 1));
    EXPECT_EQ(mapper.assemblyToKorvo(assembly),
              "empty_scene is Physics3D.System:\n" + transformLines("    ", "local_transform", "0.0", "0.0", "1.0") + "\n");
    // The same mapper exports the same assembly a second time, now as a document and not as text.
    Korvo::DocPtr document = mapper.assemblyToDocument(assembly);
    EXPECT_EQ(document->getSourceId(), "korvo_from_zan");
    document->unbind();
}

// Compares the complete text of one body with two shapes, so a change in the order, the
// indentation or the blank lines of the export shows up here first.
TEST(SceneExportDocument, ABodyWritesItsPlacementInertiaMassAndShapes) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef body = namedBody("crate", 2);
    body->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(1, 2, 3)));
    // The six values are the upper triangle row by row: e00 1, e01 0.5, e02 0, e11 2, e12 0, e22
    // 3. They replace the diagonal inertia set by namedBody. The export writes all nine entries,
    // so 0.5 appears under both e10 and e01.
    body->getMassProperties()->setInertiaTensor(zan::SPDMatrix3x3(1, 0.5, 0, 2, 0, 3));
    body->add(namedGeometry("hull", new zanCollide::Sphere(0.5)).get());
    // The radius 0.25 is exact in binary and so lies halfway between two values of one decimal. It
    // is rounded to the even digit, which is why the expected text has 0.2 and not 0.3.
    body->add(namedGeometry("lid", new zanCollide::Sphere(0.25)).get());
    // A static body is listed under kinematically_controlled in the root; the list is missing for
    // a dynamic body, as the next test shows.
    body->setMotionControl(zan::RigidBody::STATIC);
    assembly->add(body.get());
    const std::string text = mapper.assemblyToKorvo(assembly);
    KorvoZanTest::expectEvaluates(text);
    // Each shape becomes a model named after its body, its own name and its index in the body,
    // such as crate_lid_1. The body holds a member for each shape, and the root, written last,
    // holds one for the body.
    EXPECT_EQ(text,
              "crate is Physics3D.Bodies.RigidBody:\n"
              "    .uuid: \"00000000-0000-4000-8000-000000000002\"\n"
              "    kinematics:\n" +
                  transformLines("        ", "local_transform", "1.0", "2.0", "3.0") +
                  transformLines("        ", "local_cm_transform") +
                  "\n"
                  "    inertia.tensor.e00: 1.0\n    inertia.tensor.e10: 0.5\n    inertia.tensor.e20: 0.0\n"
                  "    inertia.tensor.e11: 2.0\n    inertia.tensor.e01: 0.5\n    inertia.tensor.e02: 0.0\n"
                  "    inertia.tensor.e22: 3.0\n    inertia.tensor.e12: 0.0\n    inertia.tensor.e21: 0.0\n"
                  "    inertia.mass: 2.0\n"
                  "    crate_hull_0 is crate_hull_0\n"
                  "    crate_lid_1 is crate_lid_1\n\n"
                  "crate_hull_0 is Physics3D.Charges.Sphere:\n" +
                  transformLines("    ", "local_transform") + "    radius: 0.5\n\n" +
                  "crate_lid_1 is Physics3D.Charges.Sphere:\n" + transformLines("    ", "local_transform") +
                  "    radius: 0.2\n\n" + "scene is Physics3D.System:\n" + transformLines("    ", "local_transform") +
                  "    crate is crate\n"
                  "    kinematically_controlled: [crate]\n\n");
}

TEST(SceneExportDocument, DiscardedPositionsLeaveTheBodiesWithoutKinematics) {
    // The last argument discards positions. The mass properties and the UUID are still written, so
    // the inertia follows directly on the UUID line where the kinematics block would otherwise
    // stand.
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1, true);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    assembly->add(namedBody("crate", 2).get());
    const std::string text = mapper.assemblyToKorvo(assembly);
    KorvoZanTest::expectEvaluates(text);
    // "kinematically_controlled" does not contain "kinematics", so this search and the one at the
    // end of the test check two separate things.
    EXPECT_EQ(text.find("kinematics"), std::string::npos);
    EXPECT_NE(text.find("    .uuid: \"00000000-0000-4000-8000-000000000002\"\n    inertia.tensor.e00: 1.0\n"),
              std::string::npos);
    // A dynamic body is not kinematically controlled.
    EXPECT_EQ(text.find("kinematically_controlled"), std::string::npos);
}

// The scene has one object of each kind the order is about: a material, a contact material, a
// shape held by the assembly itself, bodies with and without a shape, and a joint with an enabled
// controller.
TEST(SceneExportDocument, ModelsComeInTheirFixedOrderWithTheRootLast) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zan::MaterialRef steel = withUuid(new zan::Material("steel"), 40);
    simulation->getMaterialManager()->add(steel.get());
    // The contact material is named by its UUID in the export. Without a fixed one the expected
    // headers would differ from run to run.
    simulation->getMaterialManager()->getOrCreateContactMaterial(steel.get(), steel.get())->setUuid(fixedUuid(41));
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    assembly->add(namedGeometry("floor", new zanCollide::Sphere(1)).get());
    zan::RigidBodyRef a = namedBody("a", 2);
    a->add(namedGeometry("hull", new zanCollide::Sphere(1)).get());
    zan::RigidBodyRef b = namedBody("b", 3);
    assembly->add(a.get());
    assembly->add(b.get());
    zan::HingeRef hinge = new zan::Hinge(a.get(), new zan::Frame(), b.get(), new zan::Frame());
    hinge->setName("h");
    // Only enabled controllers are exported, so without this line there would be no h_range model
    // ahead of the hinge.
    hinge->getRange1D()->setEnable(true);
    assembly->add(hinge.get());
    // This mapper is given the simulation because the materials are read from its material manager
    // and not from the assembly.
    ZanToKorvoMapper mapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 1);
    // A body is followed by its own shapes before the next body starts. The contact material gives
    // two models, its friction ahead of the contact that goes with it, and the joint comes after
    // its range. The root refers to the others and closes the document.
    EXPECT_EQ(modelHeaders(mapper.assemblyToKorvo(assembly)),
              (std::vector<std::string>{
                  "const steel is Physics.Charges.ElasticMaterial:", "scene_floor_0 is Physics3D.Charges.Sphere:",
                  "a is Physics3D.Bodies.RigidBody:", "a_hull_0 is Physics3D.Charges.Sphere:",
                  "b is Physics3D.Bodies.RigidBody:",
                  "`DefaultDryFriction00000000-0000-4000-8000-000000000041` is "
                  "Physics.Interactions.Friction.DefaultDryFriction:",
                  "`00000000-0000-4000-8000-000000000041` is Physics.Interactions.SurfaceContact.Model:",
                  "h_range is Physics3D.Interactions.RotationalRange:", "h is Physics3D.Interactions.Hinge:",
                  "scene is Physics3D.System:"}));
}

// A frame attached to a body is written inside that body's model and one without a body inside the
// root. Its translation becomes the position, and its unrotated z and x axes become main_axis and
// normal.
TEST(SceneExportDocument, ObserverFramesBecomeConnectorsOfTheirBodyOrOfTheRoot) {
    KorvoTest::LogCapture log;
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef body = namedBody("arm", 2);
    assembly->add(body.get());
    zan::ObserverFrameRef tip = new zan::ObserverFrame("tip.0", body.get(),
                                                       zan::AffineMatrix4x4::translate(zan::Vec3(1, 2, 3)));
    assembly->add(tip.get());
    // This frame has neither a name nor a body, so it is known by its UUID, in backquotes because
    // of the hyphens.
    assembly->add(withUuid(new zan::ObserverFrame(), 5));
    const std::string text = mapper.assemblyToKorvo(assembly);
    KorvoZanTest::expectEvaluates(text);
    EXPECT_NE(text.find("    inertia.mass: 2.0\n"
                        "    tip_0 is Physics3D.Charges.MateConnector:\n"
                        "        position.x: 1.0\n        position.y: 2.0\n        position.z: 3.0\n"
                        "        main_axis.x: 0.0\n        main_axis.y: 0.0\n        main_axis.z: 1.0\n"
                        "        normal.x: 1.0\n        normal.y: 0.0\n        normal.z: 0.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    arm is arm\n    `00000000-0000-4000-8000-000000000005` is Physics3D.Charges.MateConnector:\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(log.contains("[warning] Observer frame tip.0 renamed to tip_0")) << log.text();
    // Taking the UUID in place of an empty name does not count as a rename and gives no warning,
    // unlike the dot replaced in "tip.0".
    EXPECT_EQ(log.text().find("renamed to 0000"), std::string::npos);
}

// Objects are looked up by UUID in a map of names that covers only what the export visits. Two
// cases break this: a reference to a body that was not visited, and two bodies that share an
// entry.
TEST(SceneExportDocument, ObjectsOutsideTheAssemblyEndTheExport) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zanSDK::AssemblyRef inner = new zanSDK::Assembly("inner");
    assembly->add(inner.get());
    zan::RigidBodyRef hidden = namedBody("hidden", 7);
    inner->add(hidden.get());
    // The frame itself belongs to the exported assembly, but its body sits in the inner one, which
    // is not visited. The lookup of UUID 7 therefore fails.
    assembly->add(new zan::ObserverFrame("eye", hidden.get(), zan::AffineMatrix4x4()));
    try {
        mapper.assemblyToKorvo(assembly);
        // Reached only when nothing was thrown. The exception is caught by hand because its
        // message is compared, which EXPECT_THROW does not offer.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "UUID " + fixedUuid(7).str() + " not found in names map");
    }
    // Two objects of one UUID.
    zanSDK::AssemblyRef twice = namedAssembly("scene");
    twice->add(namedBody("a", 3).get());
    twice->add(namedBody("b", 3).get());
    EXPECT_THROW(mapper.assemblyToKorvo(twice), std::runtime_error);
}

// A joint kind the export does not know.
class Weld : public zan::Constraint {
public:
    // The second body is null, which ties the joint to the world.
    Weld(zan::RigidBody* body) : zan::Constraint(body, new zan::Frame(), nullptr, new zan::Frame()) {}

protected:
    dxJoint* createOdeJoint(dxWorld*, dxBody*, dxBody*, const zan::AffineMatrix4x4&,
                            const zan::AffineMatrix4x4&) override {
        // The test exports the assembly without putting it into a simulation, so no joint has to
        // be built for a solver and null is enough.
        return nullptr;
    }
};

TEST(SceneExportDocument, AJointOfAnotherKindLeavesNoModelButTakesItsName) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef body = namedBody("a", 2);
    assembly->add(body.get());
    // The unknown joint is added before the hinge so that it claims the name "j" first.
    zan::ref_ptr<Weld> weld = new Weld(body.get());
    weld->setName("j");
    assembly->add(weld.get());
    zan::HingeRef hinge = new zan::Hinge(body.get(), new zan::Frame());
    hinge->setName("j");
    // The UUID becomes part of the hinge's name once "j" is taken, so it is fixed to make the
    // expected header predictable.
    hinge->setUuid(fixedUuid(9));
    assembly->add(hinge.get());
    const std::vector<std::string> headers = modelHeaders(mapper.assemblyToKorvo(assembly));
    // The hinge is renamed although no model called "j" appears: names are given out before it
    // matters whether a joint can be written.
    EXPECT_EQ(headers, (std::vector<std::string>{"a is Physics3D.Bodies.RigidBody:",
                                                 "`j_00000000-0000-4000-8000-000000000009` is "
                                                 "Physics3D.Interactions.Hinge:",
                                                 "scene is Physics3D.System:"}));
}

// Neither the inner assembly nor its body and geometry leave a model. The root's header is the
// only one, and no error is raised because nothing in the outer assembly refers to them.
TEST(SceneExportDocument, SubAssembliesAreNotExported) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zanSDK::AssemblyRef inner = new zanSDK::Assembly("inner");
    inner->add(namedBody("hidden", 7).get());
    inner->add(namedGeometry("g", new zanCollide::Sphere(1)).get());
    assembly->add(inner.get());
    EXPECT_EQ(modelHeaders(mapper.assemblyToKorvo(assembly)), (std::vector<std::string>{"scene is Physics3D.System:"}));
}

}  // namespace
