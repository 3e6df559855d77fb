// The engine-layer errors that bodies, geometries, connectors, contact
// models and reportErrorFromKey raise: one table of the code, line, column
// and source id of each, with what the mapping still builds.

#include <functional>

#include "korvo.error/StringParameterError.h"
#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/OrientedFriction.h"

namespace {

using KorvoZanTest::MapperFixture;
using KorvoZanTest::at;
using Mapper = KorvoZan::KorvoToZanMapper;
namespace E = KorvoZan;
namespace Bodies = Korvo::Physics3D::Bodies;
using Root = std::shared_ptr<Korvo::Core::Object>;

// The rigid body at `path` mapped on its own; `expected` its auto-generate
// mask afterwards, or no body.
std::function<void(Mapper&, const Root&)> mapBody(const char* path, std::optional<unsigned> expected) {
    // Captures by value, since the returned function runs long after this call has ended. The
    // paths are string literals, so copying the pointer is enough.
    return [=](Mapper& mapper, const Root& root) {
        zan::RigidBodyRef body = mapper.mapBody(*at<Bodies::RigidBody>(root, path));
        // A failed ASSERT in here leaves only the lambda, and the test body still goes on to check
        // the error. Once this holds, a body that exists implies a mask to compare, so the
        // dereference below has a value.
        ASSERT_EQ(bool(body), expected.has_value());
        if (body) {
            // The mask tells which mass properties the engine may still compute itself. 7 has all
            // three low bits set, so nothing was fixed by the model; 6 is 7 without bit 1, so the
            // mass was fixed and the rest was not.
            EXPECT_EQ(body->getMassProperties()->getAutoGenerateMask(), *expected);
        }
    };
}

// The geometries of the body "body"; the failed mesh "mesh" is the last of
// them and has no shape. `path` is the error's text parameter, if any.
std::function<void(Mapper&, const Root&)> mapMesh(const char* path = nullptr) {
    // Checks both halves of a failed mesh: the geometry stays in the body's list without a shape,
    // and the error carries the given text. It relies on the model having exactly one other
    // geometry, the sphere "ball".
    return [=](Mapper& mapper, const Root& root) {
        auto geometries = mapper.mapObjectGeometries(*root->getObject("body"));
        // Guards the index below. The list does not follow the text: "mesh" is written before
        // "ball" in the models, yet comes second here.
        ASSERT_EQ(geometries.size(), 2u);
        EXPECT_EQ(geometries[1]->getName().str(), "Test.body.mesh");
        EXPECT_EQ(geometries[1]->getShape(), nullptr);
        // Must hold before the first error is read, and shows that one bad mesh gives one error.
        ASSERT_EQ(mapper.getErrorReporter()->getErrorCount(), 1u);
        // The cast yields null for an error without a text parameter. The pointer is borrowed; the
        // reporter goes on owning the error.
        auto* withPath =
            dynamic_cast<const Korvo::StringParameterError*>(mapper.getErrorReporter()->getErrors()[0].get());
        // Text expected and text present must agree, so the dereference below cannot meet a null
        // pointer.
        ASSERT_EQ(withPath != nullptr, path != nullptr);
        if (path) {
            EXPECT_EQ(withPath->getStringParameter(), path);
        }
    };
}

// The contact models at the paths, mapped in order after the materials of
// the body "body".
std::function<void(Mapper&, const Root&)> mapContacts(std::vector<const char*> paths) {
    // Returns the step that maps a body's materials and then the named contact models. The list is
    // copied into the lambda, as the argument is gone when the step runs.
    return [=](Mapper& mapper, const Root& root) {
        // The contact models refer to "steel", which gets its engine material through the body's
        // box. Only contact geometries are visited, so the connector "pin" plays no part.
        for (const auto& geometry : root->getObject("body")->getValues<Korvo::Physics3D::Charges::ContactGeometry>()) {
            mapper.findAndMapMaterialInGeometry(geometry);
        }
        for (const char* path : paths) {
            mapper.mapSurfaceContactDefinition(at<Korvo::Physics::Interactions::SurfaceContact::Model>(root, path));
        }
    };
}

// One fault and the single error it must give. The step may hold further checks of its own on what
// was built in spite of the fault.
struct ErrorCase {
    const char* name;
    std::string text;  // the model text; its root is "Test"
    std::function<void(Mapper&, const Root&)> act;
    unsigned long code;
    std::size_t line;
    std::size_t column;
    // True just for the row that goes through reportErrorFromKey, which takes the source from the
    // declaration. The errors the mapping steps raise carry "model.korvo", the name the mapper was
    // given.
    bool documentSource;  // the source is the declaring document's, not the mapper's
};

// Both tables below run through this class. Their prefixes, Table and Inline, keep rows with the
// same name apart.
class ErrorReports : public MapperFixture, public ::testing::WithParamInterface<ErrorCase> {};

// Nothing is mapped between loading and the step, so a step has to prepare whatever it depends on,
// as the contact rows do with their materials.
TEST_P(ErrorReports, ArePlacedAtTheirDeclaration) {
    const ErrorCase& c = GetParam();
    load(c.text);
    c.act(*mapper, root);
    // Exactly one error: the fault is neither lost nor reported again by a later stage, and the
    // index below is valid.
    ASSERT_EQ(errors().size(), 1u);
    const Korvo::Error& error = *errors()[0];
    EXPECT_EQ(error.getErrorCode(), c.code);
    EXPECT_EQ(error.getLine(), c.line);
    EXPECT_EQ(error.getColumn(), c.column);
    // Compares the source as well as the position, since a line and column mean nothing without
    // the text they count in.
    EXPECT_EQ(error.getSourceId(), c.documentSource ? documentSourceId() : "model.korvo");
}

const std::string kMaterials =
    "Test is Physics3D.System:\n"
    "    steel is Physics.Charges.Material:\n"
    "        density: 7800\n"
    "    body is Physics3D.Bodies.RigidBody:\n"
    "        shell is Physics3D.Charges.Box:\n"
    "            material: steel\n"
    "        pin is Physics3D.Charges.MateConnector\n";
// The same material on both sides, so each model that uses this describes the one pair steel on
// steel. The eight spaces make the lines members of a contact declared in the system.
const std::string kSteelOnSteel = "        material_1: steel\n        material_2: steel\n";

// A body "body" in the system "Test" whose member "mesh" (line 3, column 5)
// is declared in the base model "Part" and whose type is "Shell".
std::string meshBody(const std::string& mesh) {
    // The argument begins right after "mesh is " and must not end in a newline, as one is added
    // here; its own properties need eight spaces. The body reaches the mesh through two types,
    // Shell and Part, so the rows show that the error goes to the declaration and not to where the
    // body is used.
    return "# meshes\n"
           "Part is Physics3D.Bodies.RigidBody:\n"
           "    mesh is " +
           mesh +
           "\n"
           "    ball is Physics3D.Charges.Sphere\n"
           "Shell is Part\n"
           "Test is Physics3D.System:\n"
           "    body is Shell\n";
}

// A body "Body" (line 2, column 1) with the given lines, in the system "Test".
std::string body(const std::string& lines) {
    // The lines need four spaces and a closing newline. The member "body" stands further down, but
    // mass errors are expected at the type Body, where the faulty values are written.
    return "# bodies\nBody is Physics3D.Bodies.RigidBody:\n" + lines + "Test is Physics3D.System:\n    body is Body\n";
}

// The faults are plain in numbers. Diagonal entries of 1 with 2 beside them give a minor of 1 - 4
// = -3, so that tensor is not positive definite. The index -1 is printed as 4294967295, its value
// as an unsigned 32-bit number. The four convex points all have z = 0 and enclose nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorReports,
    ::testing::Values(
        ErrorCase{"MissingRigidBodyConnector",
                  "Test is Physics3D.System:\n"
                  "    a is Physics3D.Charges.MateConnector\n"
                  "    hinge is Physics3D.Interactions.Hinge:\n"
                  "        charges: [a]\n",
                  [](Mapper& mapper, const Root& root) {
                      mapper.reportErrorFromKey("hinge", E::MissingRigidBodyConnector,
                                                *std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
                  },
                  E::MissingRigidBodyConnector, 3, 5, true},
        ErrorCase{"ParallelMateConnectorAxes",
                  "Test is Physics3D.Bodies.RigidBody:\n"
                  "    box is Physics3D.Charges.Box\n"
                  "    pin is Physics3D.Charges.MateConnector:\n"
                  "        normal: Math.Vec3.fromXYZ(0, 0, -2)\n",
                  [](Mapper& mapper, const Root& root) {
                      // The connector is still built. The normal (0, 0, -2) lies along the default
                      // main axis, though reversed and not of unit length, so direction and length
                      // do not keep it from counting as parallel.
                      EXPECT_TRUE(mapper.mapMateConnector(at<Korvo::Physics3D::Charges::MateConnector>(root, "pin")));
                  },
                  E::ParallelMateConnectorAxes, 3, 5, false},
        ErrorCase{"PathNotAbsolute", meshBody("Physics3D.Charges.ExternalTriMeshGeometry:\n        path: \"m/arm.obj\""),
                  mapMesh("m/arm.obj"), E::PathNotAbsolute, 3, 5, false},
        ErrorCase{"InvalidObjFile",
                  meshBody("Physics3D.Charges.ExternalTriMeshGeometry:\n        path: \"/nonexistent/korvo/arm.obj\""),
                  mapMesh("/nonexistent/korvo/arm.obj: No such file or directory"), E::InvalidObjFile, 3, 5, false},
        ErrorCase{"InvalidTriMeshWithoutTriangles", meshBody("Physics3D.Charges.TriMesh"),
                  mapMesh("Test.body.mesh: the mesh has no triangles"), E::InvalidTriMesh, 3, 5, false},
        ErrorCase{"InvalidTriMeshIndexOutOfRange",
                  meshBody("Physics3D.Charges.TriMesh:\n        vertices: [Math.Vec3.fromXYZ(0, 0, 0)]\n"
                           "        indices: [0, 0, -1]"),
                  mapMesh("Test.body.mesh: index 4294967295 at position 2 is out of range for 1 vertices"),
                  E::InvalidTriMesh, 3, 5, false},
        ErrorCase{"FlatConvexMesh",
                  meshBody("Physics3D.Charges.ConvexMesh:\n        vertices: [Math.Vec3.fromXYZ(0, 0, 0), "
                           "Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0), Math.Vec3.fromXYZ(1, 1, 0)]"),
                  mapMesh("Test.body.mesh: the points are coplanar and enclose no volume"), E::InvalidTriMesh, 3,
                  5, false},
        ErrorCase{"UnsupportedNormalDeformation",
                  "Grip is Physics.Interactions.SurfaceContact.Model:\n"
                  "    normal_deformation becomes Physics.Interactions.Deformation.ElastoPlasticDeformation\n" +
                      kMaterials + "    contact is Grip:\n" + kSteelOnSteel,
                  mapContacts({"contact"}), E::InvalidFrictionModel, 2, 5, false},
        ErrorCase{"UnsupportedFriction",
                  "Grip is Physics.Interactions.SurfaceContact.Model:\n"
                  "    normal_deformation becomes Physics.Interactions.Deformation.RigidDeformation\n"
                  "    friction becomes Physics.Interactions.Friction.DefaultViscous\n" +
                      kMaterials + "    contact is Grip:\n" + kSteelOnSteel,
                  mapContacts({"contact"}), E::InvalidFrictionModel, 3, 5, false},
        ErrorCase{"UnmappedFrictionReference",
                  "Sticky is Physics3D.Interactions.Friction.BodyOrientedDryConeFriction\n" + kMaterials +
                      "    other is Physics3D.Bodies.RigidBody\n"
                      "    contact is Physics.Interactions.SurfaceContact.Model:\n" +
                      kSteelOnSteel +
                      "        friction is Sticky:\n"
                      "            reference_body: other\n",
                  [](Mapper& mapper, const Root& root) {
                      // Builds the usual contact step and runs it at once, so that the checks
                      // below can look at what it left behind.
                      mapContacts({"contact"})(mapper, root);
                      auto steel = KorvoZanTest::Access::materialOf(
                          mapper, at<Korvo::Physics::Charges::Material>(root, "steel"));
                      // The pair is steel with itself, so the same material is passed twice. The
                      // lookup must succeed: the faulty reference does not cost the model its
                      // contact material.
                      auto* contact =
                          mapper.getSimulation()->getMaterialManager()->getContactMaterial(steel.get(), steel.get());
                      ASSERT_NE(contact, nullptr);
                      // The friction keeps its oriented type and is not swapped for a plain one;
                      // only the frame it should follow is absent, as "other" was never mapped in
                      // this row.
                      auto* model = dynamic_cast<zan::OrientedFriction*>(contact->getFrictionModel());
                      ASSERT_NE(model, nullptr);
                      EXPECT_EQ(model->getReferenceFrame(), nullptr);
                  },
                  E::MissingGeometryInstance, 1, 1, false},
        ErrorCase{"MissingMassAndInertia", body("    inertia.tensor: Math.Matrix3x3.diag(0, 0, 0)\n"),
                  mapBody("body", std::nullopt), E::MissingMassAndInertia, 2, 1, false},
        // After a mass property error no mask is set; a mass set before the
        // tensor failed stays set (bit 1 cleared) and the tensor never is.
        ErrorCase{"NegativeMass", body("    inertia.mass: -1\n    box is Physics3D.Charges.Box\n"), mapBody("body", 7),
                  E::NegativeMass, 2, 1, false},
        ErrorCase{"OffDiagonalTooLarge",
                  body("    inertia.tensor: Physics3D.Bodies.Inertia.symmetric_tensor(Math.Vec3.fromXYZ(1, 1, 1), 2, 0, "
                       "0)\n"),
                  mapBody("body", 6), E::InertiaNotPositiveDefinite, 2, 1, false},
        ErrorCase{"SingularTensor", body("    inertia.tensor: Math.Matrix3x3.diag(1, 1, 0)\n"), mapBody("body", 6),
                  E::InertiaNotPositiveDefinite, 2, 1, false},
        ErrorCase{"NaNInTheTensor", body("    inertia.tensor: Math.Matrix3x3.diag(1, Math.Functions.sqrt(-1.0), 1)\n"),
                  mapBody("body", 6), E::InertiaNotPositiveDefinite, 2, 1, false},
        ErrorCase{"DuplicateContactMaterialPair",
                  kMaterials +
                      "    contact is Physics.Interactions.SurfaceContact.Model:\n" + kSteelOnSteel +
                      "        friction is Physics.Interactions.Friction.DryConeFriction\n"
                      "    again is Physics.Interactions.SurfaceContact.Model:\n" +
                      kSteelOnSteel + "        friction is Physics.Interactions.Friction.DryConeFriction\n",
                  mapContacts({"contact", "again"}), E::DuplicateContactMaterialPair, 12, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same faults in objects declared inline under a standard type: each is
// reported where the model text writes the object (or its member), not at
// the standard type's declaration in a bundle's file.
std::string inlineBody(const std::string& lines) {
    return "Test is Physics3D.System:\n"
           "    body is Physics3D.Bodies.RigidBody:\n" +
           lines + "        ball is Physics3D.Charges.Sphere\n";
}

std::string inlineMesh(const std::string& mesh) {
    return inlineBody("        mesh is " + mesh + "\n");
}

std::string inlineContact(const std::string& lines) {
    return kMaterials + "    other is Physics3D.Bodies.RigidBody\n" +
           "    contact is Physics.Interactions.SurfaceContact.Model:\n" + kSteelOnSteel + lines;
}

INSTANTIATE_TEST_SUITE_P(
    Inline, ErrorReports,
    ::testing::Values(
        ErrorCase{"PathNotAbsolute",
                  inlineMesh("Physics3D.Charges.ExternalTriMeshGeometry:\n            path: \"m/arm.obj\""),
                  mapMesh("m/arm.obj"), E::PathNotAbsolute, 3, 9, false},
        ErrorCase{"InvalidObjFile",
                  inlineMesh("Physics3D.Charges.ExternalTriMeshGeometry:\n"
                             "            path: \"/nonexistent/korvo/arm.obj\""),
                  mapMesh("/nonexistent/korvo/arm.obj: No such file or directory"), E::InvalidObjFile, 3, 9, false},
        ErrorCase{"InvalidTriMesh", inlineMesh("Physics3D.Charges.TriMesh"),
                  mapMesh("Test.body.mesh: the mesh has no triangles"), E::InvalidTriMesh, 3, 9, false},
        ErrorCase{"UnsupportedNormalDeformation",
                  inlineContact("        normal_deformation is "
                                "Physics.Interactions.Deformation.ElastoPlasticDeformation\n"),
                  mapContacts({"contact"}), E::InvalidFrictionModel, 12, 9, false},
        ErrorCase{"UnsupportedFrictionLeftAtItsDefault",
                  inlineContact("        normal_deformation is Physics.Interactions.Deformation.RigidDeformation\n"),
                  mapContacts({"contact"}), E::InvalidFrictionModel, 9, 5, false},
        ErrorCase{"UnmappedFrictionReference",
                  inlineContact("        friction is Physics3D.Interactions.Friction.BodyOrientedDryConeFriction:\n"
                                "            reference_body: other\n"),
                  mapContacts({"contact"}), E::MissingGeometryInstance, 12, 9, false},
        ErrorCase{"MissingMassAndInertia",
                  "Test is Physics3D.System:\n"
                  "    body is Physics3D.Bodies.RigidBody:\n"
                  "        inertia.tensor: Math.Matrix3x3.diag(0, 0, 0)\n",
                  mapBody("body", std::nullopt), E::MissingMassAndInertia, 2, 5, false},
        ErrorCase{"NegativeMass", inlineBody("        inertia.mass: -1\n"), mapBody("body", 7), E::NegativeMass, 2, 5,
                  false},
        ErrorCase{"SingularTensor", inlineBody("        inertia.tensor: Math.Matrix3x3.diag(1, 1, 0)\n"),
                  mapBody("body", 6), E::InertiaNotPositiveDefinite, 2, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Separate from the table because these tests expect a source outside the loaded text, or no error
// at all, which a row cannot state.
class ErrorReportKeys : public MapperFixture {};

// The model never writes the key it asks for: "local_transform" comes from the standard system
// type that Test derives from, so the declaration is found by going up to the base model.
TEST_F(ErrorReportKeys, AKeyDeclaredInABaseModelIsReportedInItsOwnDocument) {
    load("Test is Physics3D.System:\n    hinge is Physics3D.Interactions.Hinge\n");
    auto& system = *std::dynamic_pointer_cast<Korvo::Physics3D::System>(root);
    mapper->reportErrorFromKey("local_transform", E::MissingRigidBodyConnector, system);
    ASSERT_EQ(errors().size(), 1u);
    // Declared in the Physics3D bundle's System.korvo, line 2, column 5.
    EXPECT_EQ(errors()[0]->getLine(), 2u);
    EXPECT_EQ(errors()[0]->getColumn(), 5u);
    const std::string source = errors()[0]->getSourceId();
    // A position in the bundle's file combined with the loaded text's source would point to an
    // unrelated line, so the two sources must differ.
    EXPECT_NE(source, documentSourceId());
    // Only the end of the path is compared, as the directory in front of it depends on where the
    // bundles are installed. The full source is printed on failure.
    EXPECT_NE(source.find("Physics3D/System.korvo"), std::string::npos) << source;
}

// An unknown key must not produce an error at an invented position, so the error list has to stay
// empty.
TEST_F(ErrorReportKeys, AKeyThatNamesNoMemberIsLoggedNotReported) {
    load("Test is Physics3D.System:\n    hinge is Physics3D.Interactions.Hinge\n    fn spin(x: Real) -> Real\n");
    auto& system = *std::dynamic_pointer_cast<Korvo::Physics3D::System>(root);
    // Two ways to miss: "nothing" appears nowhere in the model, while "spin" is declared in it,
    // but as a function and not as a member object with a place to report.
    mapper->reportErrorFromKey("nothing", E::MissingRigidBodyConnector, system);
    mapper->reportErrorFromKey("spin", E::MissingRigidBodyConnector, system);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
