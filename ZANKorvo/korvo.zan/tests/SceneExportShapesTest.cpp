// The scene export's shapes: the geometry model each kind of shape becomes
// in each triangle-mesh mode, the members its owner gains, composite
// shapes taken apart, visual models and mesh files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/Material.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/RenderData.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::fixedUuid;
using KorvoZanTest::namedGeometry;
using KorvoZanTest::withUuid;

// Works for documents and model declarations alike, since both accept the visitor. The printer is
// made anew for each call, so nothing of an earlier print is left in the returned text.
template <typename Node>
std::string printed(const std::shared_ptr<Node>& node) {
    Korvo::NodeToStringVisitor printer(false);
    node->accept(printer);
    return printer.getText();
}

// The seven transform lines of a geometry model at precision 1, placed at
// (x, y, z) without a turn.
std::string placedAt(const std::string& x, const std::string& y, const std::string& z) {
    // The coordinates are put in as text, so a caller writes them exactly as the mapper prints
    // them: at precision 1 that is "1.0", not "1".
    return "    local_transform.position.x: " + x + "\n    local_transform.position.y: " + y +
           "\n    local_transform.position.z: " + z +
           "\n    local_transform.rotation.x: 0.0\n    local_transform.rotation.y: 0.0\n"
           "    local_transform.rotation.z: 0.0\n    local_transform.rotation.w: 1.0\n";
}
// The default placement of geometryModel below. It is defined ahead of the cases that use it
// because namespace-scope objects of one file are initialised in order.
const std::string atOrigin = placedAt("0.0", "0.0", "0.0");

// A geometry model: its header, the annotation lines, the transform and the
// remaining members, then the blank line that ends a model.
std::string geometryModel(const std::string& header, const std::string& members,
                          const std::string& annotations = "", const std::string& placement = atOrigin) {
    // The parts are joined in the order the export prints them: annotations directly under the
    // header, then the transform, then the members. The last "\n" makes the blank line, so texts
    // of several models can simply be added together to give a document.
    return header + ":\n" + annotations + placement + members + "\n";
}

// Three corners of a right triangle in the plane z = 0, shared by the mesh shape and the expected
// vertex list of the inline mesh.
zan::Vec3Vector triangle() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}; }
// A new shape on every call, with the fixed UUID 30. That UUID is what the cached mode prints, so
// it must stay in step with meshUuid below.
zanCollide::Shape* triangleMesh() { return withUuid(new zanCollide::Trimesh(triangle(), {0, 1, 2}), 30); }
zanCollide::Shape* tetrahedron() {
    // Four corners and twelve indices, which make four faces. The inline export writes a
    // ConvexMesh with its vertices alone, so the indices do not turn up in any expected text.
    return withUuid(new zanCollide::Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}),
                    31);
}

// The annotation of triangleMesh() in cached mode: the number 30 given to withUuid stands in the
// last group of the UUID.
const std::string meshUuid = "    .uuid: \"00000000-0000-4000-8000-000000000030\"\n";

// One row of the table: how to make a shape, the mode to export it in and the complete text
// expected of the document.
struct ShapeCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    // A function instead of a shape, so that the shape is made when its test runs and no two tests
    // share one that mapping could change.
    std::function<zanCollide::Shape*()> shape;
    ZanToKorvoTrimeshMode mode;
    // Compared for equality, not searched for: a model too many or a line too many fails the case.
    std::string document;
};

class ShapeKinds : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeKinds, BecomeTheirGeometryModels) {
    const ShapeCase& c = GetParam();
    // Precision 1 is why the expected numbers below have one digit after the point.
    ZanToKorvoMapper mapper(nullptr, c.mode, 1);
    // The owner is a bare declaration named "b" with no members. Its name is the prefix of the
    // generated models, as in b_hull_0, and the members it gains can be checked without any others
    // in the way.
    auto owner = Korvo::ModelDeclaration::create(Korvo::Token::None(), Korvo::Token(Korvo::TokenType::Identifier, "b", 0, 0),
                                                 Korvo::Token::None(), {}, {}, {});
    auto document = Korvo::Document::create("korvo_from_zan", {});
    // Passed by reference: mapShapes takes the number for a model's name from it and leaves it at
    // the next free one.
    std::size_t index = 0;
    mapper.mapShapes(namedGeometry("hull", c.shape()), owner, document, index);
    EXPECT_EQ(printed(document), c.document);
    // The owner gains a member with the same name as its model, so "b_hull_0 is b_hull_0" is the
    // intended form: the left side names the member, the right side the model in the document.
    EXPECT_EQ(printed(owner), "b:\n    b_hull_0 is b_hull_0\n\n");
    EXPECT_EQ(index, 1u);
    // Members know their models, and models their members.
    document->unbind();
    owner->unbind();
}

// Boxes are built from half extents and written with full sizes, so (0.5, 1, 1.5) becomes 1.0,
// 2.0, 3.0. The mode matters for meshes and convex shapes: inline they carry their points, cached
// they shrink to a ContactGeometry with nothing but a UUID and a transform. The box keeps its
// sizes in cached mode, and the cylinder its radius and height when meshes go to files.
INSTANTIATE_TEST_SUITE_P(
    SceneExport, ShapeKinds,
    testing::Values(
        ShapeCase{"Box", [] { return new zanCollide::Box(zan::Vec3(0.5, 1, 1.5)); }, ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.Box", "    size.x: 1.0\n    size.y: 2.0\n    size.z: 3.0\n")},
        ShapeCase{"CachedBoxAsAnyBox", [] { return new zanCollide::Box(zan::Vec3(0.5, 1, 1.5)); },
                  ZanToKorvoTrimeshMode::CACHED,
                  geometryModel("b_hull_0 is Physics3D.Charges.Box", "    size.x: 1.0\n    size.y: 2.0\n    size.z: 3.0\n")},
        ShapeCase{"Cylinder", [] { return new zanCollide::Cylinder(0.5, 2); }, ZanToKorvoTrimeshMode::OBJ_EXPORT,
                  geometryModel("b_hull_0 is Physics3D.Charges.Cylinder", "    radius: 0.5\n    height: 2.0\n")},
        ShapeCase{"CapsuleWithItsSize", [] { return new zanCollide::Capsule(0.3, 1.5); }, ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.Capsule", "    radius: 0.3\n    height: 1.5\n")},
        ShapeCase{"Sphere", [] { return new zanCollide::Sphere(0.5); }, ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.Sphere", "    radius: 0.5\n")},
        ShapeCase{"InlineMesh", triangleMesh, ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.TriMesh",
                                "    indices: [0, 1, 2]\n    vertices: [Math.Vec3.fromXYZ(0.0, 0.0, 0.0), "
                                "Math.Vec3.fromXYZ(1.0, 0.0, 0.0), Math.Vec3.fromXYZ(0.0, 1.0, 0.0)]\n")},
        ShapeCase{"CachedMeshByUuidAlone", triangleMesh, ZanToKorvoTrimeshMode::CACHED,
                  geometryModel("b_hull_0 is Physics3D.Charges.ContactGeometry", "", meshUuid)},
        ShapeCase{"InlineConvexAsConvexMesh", tetrahedron, ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.ConvexMesh",
                                "    vertices: [Math.Vec3.fromXYZ(0.0, 0.0, 0.0), Math.Vec3.fromXYZ(1.0, 0.0, 0.0), "
                                "Math.Vec3.fromXYZ(0.0, 1.0, 0.0), Math.Vec3.fromXYZ(0.0, 0.0, 1.0)]\n")},
        ShapeCase{"CachedConvexByUuidAlone", tetrahedron, ZanToKorvoTrimeshMode::CACHED,
                  geometryModel("b_hull_0 is Physics3D.Charges.ContactGeometry", "",
                                "    .uuid: \"00000000-0000-4000-8000-000000000031\"\n")},
        ShapeCase{"ShapeOffsetInItsGeometry",
                  [] {
                      auto* box = new zanCollide::Box(zan::Vec3(0.5, 0.5, 0.5));
                      // The offset is set on the shape, not on the geometry around it. The model
                      // has a single local_transform, so the shape's offset must show up there, as
                      // x = 1.0.
                      box->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(1, 0, 0)));
                      return box;
                  },
                  ZanToKorvoTrimeshMode::INLINE,
                  geometryModel("b_hull_0 is Physics3D.Charges.Box", "    size.x: 1.0\n    size.y: 1.0\n    size.z: 1.0\n",
                                "", placedAt("1.0", "0.0", "0.0"))}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Shared setup for tests that need more than one shape or look at the index and the owner
// afterwards. The framework builds a new fixture for each test, so every test starts with an empty
// document and an owner "robot" without members.
class ShapeExport : public testing::Test {
protected:
    // Runs even when a test stops at a fatal failure, so the cycle between models and members is
    // broken in that case as well.
    void TearDown() override {
        document->unbind();
        owner->unbind();
    }

    // Maps the geometry and prints the whole document. The index starts again at first_index, but
    // the document is not emptied: a second call in one test returns the models of both calls.
    std::string exported(const zanCollide::GeometryRef& geometry, std::size_t first_index = 0) {
        // Kept in the fixture instead of a local, so that a test can check where the numbering
        // stopped.
        index = first_index;
        mapper.mapShapes(geometry, owner, document, index);
        return printed(document);
    }

    ZanToKorvoMapper mapper{nullptr, ZanToKorvoTrimeshMode::INLINE, 1};
    Korvo::ModelDeclPtr owner = Korvo::ModelDeclaration::create(
        Korvo::Token::None(), Korvo::Token(Korvo::TokenType::Identifier, "robot", 0, 0), Korvo::Token::None(), {}, {}, {});
    Korvo::DocPtr document = Korvo::Document::create("korvo_from_zan", {});
    std::size_t index = 0;
};

TEST_F(ShapeExport, ACompositeGivesOneModelPerChildWithTheIndexRunningOn) {
    // The point in the name cannot stay in a plain identifier: "arm.link" turns into arm_link in
    // the model names.
    zanCollide::GeometryRef geometry = namedGeometry("arm.link", new zanCollide::Sphere(0.5));
    // Further shapes in the same geometry, each with its own placement; the first sphere has none
    // and so sits at the geometry's origin.
    geometry->add(new zanCollide::Sphere(1), zan::AffineMatrix4x4::translate(zan::Vec3(0, 1, 0)));
    geometry->add(new zanCollide::Sphere(1.5), zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 2)));
    // The geometry's placement applies to all three children: the second sphere ends at (1, 0, 0)
    // + (0, 1, 0) = (1, 1, 0), the third at (1, 0, 2).
    geometry->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(1, 0, 0)));
    // Starting at 4 shows that the numbering goes on from the caller's index instead of from zero:
    // three children take 4, 5 and 6.
    EXPECT_EQ(exported(geometry, 4),
              geometryModel("robot_arm_link_4 is Physics3D.Charges.Sphere", "    radius: 0.5\n", "",
                            placedAt("1.0", "0.0", "0.0")) +
                  geometryModel("robot_arm_link_5 is Physics3D.Charges.Sphere", "    radius: 1.0\n", "",
                                placedAt("1.0", "1.0", "0.0")) +
                  geometryModel("robot_arm_link_6 is Physics3D.Charges.Sphere", "    radius: 1.5\n", "",
                                placedAt("1.0", "0.0", "2.0")));
    // Three models were numbered from 4, so the next free index is 4 + 3 = 7.
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(printed(owner),
              "robot:\n    robot_arm_link_4 is robot_arm_link_4\n    robot_arm_link_5 is robot_arm_link_5\n"
              "    robot_arm_link_6 is robot_arm_link_6\n\n");
}

TEST_F(ShapeExport, ANestedOrPlacedCompositePlacesItsChildrenAsTheEngineDoes) {
    // Held by reference-counting pointers here, since both composites are filled and placed before
    // a geometry takes the outer one.
    zan::ref_ptr<zanCollide::CompositeShape> outer = new zanCollide::CompositeShape();
    zan::ref_ptr<zanCollide::CompositeShape> inner = new zanCollide::CompositeShape();
    // Three translations on different axes, so a level that gets lost shows as a zero: (0, 0, 1)
    // in the inner, (0, 2, 0) for the inner in the outer and (3, 0, 0) for the outer give (3, 2,
    // 1).
    inner->add(new zanCollide::Sphere(1), zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 1)));
    outer->add(inner.get(), zan::AffineMatrix4x4::translate(zan::Vec3(0, 2, 0)));
    outer->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(3, 0, 0)));
    // The composites leave no models of their own and use up no index: the one sphere inside both
    // is number 0.
    EXPECT_EQ(exported(namedGeometry("g", outer.get())),
              geometryModel("robot_g_0 is Physics3D.Charges.Sphere", "    radius: 1.0\n", "", placedAt("3.0", "2.0", "1.0")));
}

TEST_F(ShapeExport, AnUnnamedGeometryIsNamedByTheShapesUuidWhileTheIndexAdvances) {
    // The UUID is the shape's, not the geometry's, and no index is appended to it. The name is
    // printed in backquotes because a UUID has hyphens, which a plain identifier cannot hold.
    EXPECT_EQ(exported(new zanCollide::Geometry(withUuid(new zanCollide::Sphere(1), 9))),
              geometryModel("`robot_00000000-0000-4000-8000-000000000009` is Physics3D.Charges.Sphere",
                            "    radius: 1.0\n"));
    // The index moves on although the name did not use it, so a named shape that follows is
    // numbered by its position.
    EXPECT_EQ(index, 1u);
}

TEST_F(ShapeExport, MaterialAndCollisionSwitchComeBeforeTheSize) {
    zan::MaterialRef steel = withUuid(new zan::Material("steel"), 40);
    // This material is deliberately not mapped, to see what the export writes for a material that
    // has no model in the document.
    zan::MaterialRef unexported = new zan::Material("lead");
    // Must come before the shapes are mapped: the material line needs the identifier that the
    // material gets here.
    mapper.mapMaterial(steel.get(), document);
    zanCollide::GeometryRef geometry = namedGeometry("hull", new zanCollide::Sphere(1));
    geometry->setMaterial(steel.get());
    geometry->setEnableCollisions(false);
    zanCollide::GeometryRef other = namedGeometry("other", new zanCollide::Sphere(2));
    other->setMaterial(unexported.get());
    // The document also holds the model of the steel material, so the geometry's text is searched
    // for instead of compared with the whole.
    const std::string text = exported(geometry);
    EXPECT_NE(text.find(geometryModel("robot_hull_0 is Physics3D.Charges.Sphere",
                                      "    material: steel\n    enable_collisions: false\n    radius: 1.0\n")),
              std::string::npos)
        << text;
    // The index starts at 0 again, hence robot_other_0. The searched text runs from the header to
    // the closing blank line, so a material line for the unmapped lead or a line for the collision
    // switch left at its default would break the match.
    EXPECT_NE(exported(other).find(geometryModel("robot_other_0 is Physics3D.Charges.Sphere", "    radius: 2.0\n")),
              std::string::npos);
}

TEST_F(ShapeExport, ShapesWithRenderDataGetAVisualModelAtTheGeometrysPlacement) {
    // Two different offsets are used, x = 1 on the shape and z = 2 on the geometry, so that the
    // expected text shows which of them reaches which model.
    auto* box = new zanCollide::Box(zan::Vec3(0.5, 0.5, 0.5));
    box->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(1, 0, 0)));
    // Empty render data is enough: its presence decides that a visual model is written, not its
    // contents.
    box->setRenderData(new zanCollide::RenderData());
    // Sets the UUID on the box in place, so the return value is not needed. The number 8 comes
    // back in the cached part below.
    withUuid(box, 8);
    zanCollide::GeometryRef geometry = namedGeometry("hull", box);
    geometry->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 2)));
    // The word "visual" goes between the owner's and the geometry's name, and the visual model
    // shares the index of its shape.
    const std::string visual = "robot_visual_hull_0 is Visuals.Geometries.Geometry";
    // The box model combines both offsets to (1, 0, 2), while the visual model takes the
    // geometry's placement alone, (0, 0, 2). Inline, the visual model has no UUID line.
    EXPECT_EQ(exported(geometry),
              geometryModel("robot_hull_0 is Physics3D.Charges.Box", "    size.x: 1.0\n    size.y: 1.0\n    size.z: 1.0\n",
                            "", placedAt("1.0", "0.0", "2.0")) +
                  geometryModel(visual, "", "", placedAt("0.0", "0.0", "2.0")));
    // Has to be checked before the second mapping below, which adds its members to the same owner.
    EXPECT_EQ(printed(owner), "robot:\n    robot_hull_0 is robot_hull_0\n    robot_visual_hull_0 is robot_visual_hull_0\n\n");

    // Cached, the visual model names the shape too.
    ZanToKorvoMapper cached(nullptr, ZanToKorvoTrimeshMode::CACHED, 1);
    // A document of its own, so that the search cannot find the visual model of the inline export.
    Korvo::DocPtr document2 = Korvo::Document::create("korvo_from_zan", {});
    std::size_t index2 = 0;
    cached.mapShapes(geometry, owner, document2, index2);
    EXPECT_NE(printed(document2).find(geometryModel(visual, "", "    .uuid: \"00000000-0000-4000-8000-000000000008\"\n",
                                                    placedAt("0.0", "0.0", "2.0"))),
              std::string::npos)
        << printed(document2);
    // TearDown unbinds the fixture's document and owner but does not know this one.
    document2->unbind();
}

TEST(SceneExportShapes, CachedShapesCanBeGivenFreshUuids) {
    // The last argument asks for fresh UUIDs. The same arguments are used with the inline mode
    // further down, so the mode is the only difference between the two mappers.
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::CACHED, 1, false, true);
    auto owner = Korvo::ModelDeclaration::create(Korvo::Token::None(), Korvo::Token(Korvo::TokenType::Identifier, "b", 0, 0),
                                                 Korvo::Token::None(), {}, {}, {});
    auto document = Korvo::Document::create("korvo_from_zan", {});
    // Kept in a reference of the test's own, because the UUID is read from the shape after the
    // mapping.
    zanCollide::ShapeRef mesh = triangleMesh();
    std::size_t index = 0;
    mapper.mapShapes(new zanCollide::Geometry(mesh.get()), owner, document, index);
    // Read after the mapping, since the mapping changes the UUID on the engine's shape itself and
    // not just in the text.
    const std::string uuid = mesh->getUuid().str();
    EXPECT_NE(uuid, fixedUuid(30).str());
    // The new UUID has to appear twice, in the model's name, as the geometry has none, and in the
    // annotation; if the two differed, the name would refer to a UUID the shape no longer has.
    EXPECT_NE(printed(document).find("`b_" + uuid + "` is Physics3D.Charges.ContactGeometry:\n    .uuid: \"" + uuid + "\""),
              std::string::npos)
        << printed(document);

    // Other modes keep the UUID.
    ZanToKorvoMapper inline_mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1, false, true);
    // A second mesh, again with UUID 30, as the first one has been given another by now.
    zanCollide::ShapeRef kept = triangleMesh();
    inline_mapper.mapShapes(new zanCollide::Geometry(kept.get()), owner, document, index);
    EXPECT_EQ(kept->getUuid(), fixedUuid(30));
    document->unbind();
    owner->unbind();
}

TEST(SceneExportShapes, MeshFilesAreWrittenIntoTheExportFolder) {
    KorvoTest::TempTree folder;
    zanSDK::AssemblyRef assembly = KorvoZanTest::namedAssembly("scene");
    zan::RigidBodyRef body = KorvoZanTest::namedBody("b", 2);
    body->add(namedGeometry("hull", triangleMesh()).get());
    assembly->add(body.get());

    // With true the path is written relative, as @"b_hull_0.obj"; with false, further down, it is
    // an absolute path in a plain string.
    ZanToKorvoMapper relative(folder.root.string(), true, 1);
    // The file is named after its geometry model with ".obj" added, so names that are unique among
    // the models also keep the files apart.
    EXPECT_NE(relative.assemblyToKorvo(assembly).find("b_hull_0 is Physics3D.Charges.ExternalTriMeshGeometry:\n" +
                                                      atOrigin + "    path: @\"b_hull_0.obj\"\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "b_hull_0.obj"));

    ZanToKorvoMapper absolute((folder / "meshes").string(), false, 1);
    // The folder must exist by the time of the export, not when the mapper is made. The export
    // does not create it, as the missing folder case at the end shows.
    std::filesystem::create_directories(folder / "meshes");
    const std::string path = std::filesystem::absolute(folder / "meshes" / "b_hull_0.obj").string();
    // The same assembly is exported a second time by another mapper, and the model is b_hull_0
    // again: the first export does not influence the numbering of the second.
    EXPECT_NE(absolute.assemblyToKorvo(assembly).find("    path: \"" + path + "\"\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace

namespace {

// A mesh whose file cannot be written whole ends the export with an error
// that names the file, in a process of its own; the export never hands out
// text that names a file cut short.
TEST(SceneExportShapes, AMeshFileThatCannotBeWrittenEndsTheExportNamingTheFile) {
    struct Case {
        const char* name;
        // The export folder, prepared in the tree.
        std::function<std::filesystem::path(const KorvoTest::TempTree&)> folder;
        // The system's own text for the error, which the exception's message ends with.
        const char* reason;
    };
    const Case cases[] = {
        {"missing folder", [](const KorvoTest::TempTree& tree) { return tree / "gone"; }, "No such file or directory"},
        {"full disk",
         [](const KorvoTest::TempTree& tree) {
             // The link bears the very name the mesh file will get. Opening it succeeds, and the
             // writes then go to the Linux device /dev/full, which answers them with "no space
             // left", so the failure comes after the opening and not at it.
             std::filesystem::create_symlink("/dev/full", tree.dir("full") / "b_hull_0.obj");
             return tree / "full";
         },
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that the link of one case cannot be met by another.
        KorvoTest::TempTree tree;
        const std::filesystem::path folder = c.folder(tree);
        // The child's outcome comes back as text in run.report: an exception arrives as "threw "
        // and its message.
        const KorvoTest::ChildRun run = KorvoTest::inChild([&] {
            // Enough triangles to fill more than one buffer of the file.
            zan::Vec3Vector vertices;
            zan::UInt32Vector indices;
            // Builds a strip: from the third vertex on, each vertex closes a triangle with the two
            // before it, so i = 2 adds 0, 1, 2 and 3000 vertices give 2998 triangles.
            for (zan::UInt32 i = 0; i < 3000; ++i) {
                // The y coordinate alternates between 0 and 0.5, without which all points would
                // lie on one line and the triangles would have no area.
                vertices.push_back({0.001 * i, 0.5 * (i % 2), 1});
                // The bound also keeps i - 2 from wrapping around, as the index type is unsigned.
                if (i >= 2) indices.insert(indices.end(), {i - 2, i - 1, i});
            }
            zanSDK::AssemblyRef assembly = KorvoZanTest::namedAssembly("scene");
            zan::RigidBodyRef body = KorvoZanTest::namedBody("b", 2);
            body->add(namedGeometry("hull", new zanCollide::Trimesh(vertices, indices)).get());
            assembly->add(body.get());
            return ZanToKorvoMapper(folder.string(), false, 3).assemblyToKorvo(assembly);
        });
        // The failure has to be an ordinary exception: a crash of the child would be reported here
        // with the way it ended.
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        // The complete message is compared, with the full path of the file, so a text that leaves
        // out the path or the reason fails.
        EXPECT_EQ(run.report, "threw The mesh file " + (folder / "b_hull_0.obj").string() +
                                  " cannot be written: " + c.reason);
    }
}

}  // namespace
