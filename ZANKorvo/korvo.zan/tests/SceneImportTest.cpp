// The scene import plugin: the document it makes of a scene file, the
// switches of the import's annotations, the shapes it leaves in the shape
// cache, and scene files that cannot be imported.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanPlugin.h"
#include "zan/RigidBody.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;
// These two UUIDs are written into the scene text below and looked up again in the printed
// document and the cache. They have to stand before `scene`, which is built from them when the
// program starts, in order of definition.
const std::string crateMesh = "00000000-0000-4000-8000-000000000030";
const std::string rampMesh = "00000000-0000-4000-8000-000000000031";

// A body with a tetrahedron mesh and a free triangle-mesh ramp.
const std::string scene = R"({
  "materials": [{"name": "steel", "density": 7800, "youngsModulus": 2e11}],
  "assembly": {
    "name": "not used",
    "bodies": [{"name": "crate", "uuid": "00000000-0000-4000-8000-000000000020", "position": [0, 0, 1],
                "mass": 2, "inertia": [1, 0, 0, 1, 0, 1],
                "geometries": [{"name": "hull", "material": "steel", "shapes": [
                  {"kind": "trimesh", "uuid": ")" + crateMesh + R"(",
                   "vertices": [[0, 0, 0], [0.5, 0, 0], [0, 0.5, 0], [0, 0, 0.5]],
                   "indices": [0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]}]}]}],
    "geometries": [{"name": "ramp", "position": [0, 0, -1], "shapes": [
      {"kind": "trimesh", "uuid": ")" + rampMesh + R"(",
       "vertices": [[-5, -5, 0], [5, -5, 0], [0, 5, 0]], "indices": [0, 1, 2]}]}]
  }
})";

// The position 0, 0 carries no meaning for the tests; the path token that importOf makes is the
// one with a real position.
Korvo::Token identifier(const std::string& name) { return Korvo::Token(Korvo::TokenType::Identifier, name, 0, 0); }

// import "path" as <as>, with annotations of the given names and values.
Korvo::ImportPtr importOf(const std::string& path, const std::vector<std::string>& as = {},
                          const std::vector<std::pair<std::string, Korvo::Token>>& annotations = {}) {
    // Each name becomes a token of its own, so {"Foo", "Bar"} gives two segments. With no names
    // the list stays empty, and the root is then named after the file.
    std::vector<Korvo::Token> segments;
    for (const auto& segment : as) {
        segments.push_back(identifier(segment));
    }
    std::vector<Korvo::AnnotationPtr> list;
    // The order and the repeats of the annotations are kept, which is why they come as a vector of
    // pairs and not as a map: one of the cases below gives the same name twice with different
    // values.
    for (const auto& [name, value] : annotations) {
        list.push_back(Korvo::Annotation::create(identifier(name), Korvo::Constant::create(value)));
    }
    return Korvo::Import::create(Korvo::Token(Korvo::TokenType::StringLiteral, "\"" + path + "\"", 1, 8), segments,
                                 list);
}

// Values for annotations. The number `one` is there to show that a switch given something other
// than true or false is left as it was.
const Korvo::Token yes(Korvo::TokenType::True, "true", 0, 0);
const Korvo::Token no(Korvo::TokenType::False, "false", 0, 0);
const Korvo::Token one(Korvo::TokenType::Number, "1", 0, 0);

// A missing document gives an empty text, so a failed import shows up as a text that is not found
// instead of a crash.
std::string printed(const Korvo::DocPtr& document) {
    if (!document) {
        return "";
    }
    Korvo::NodeToStringVisitor printer(false);
    document->accept(printer);
    // Unbinding comes after the visit, when the printer already holds the text. Callers read what
    // else they need of the document, such as its source id or its root's name, before they pass
    // it here.
    document->unbind();
    return printer.getText();
}

// Holds a plugin together with the cache it writes to, so that a test can look at the shapes an
// import leaves behind. GoogleTest makes a new fixture for each test, so cached shapes, a changed
// precision and reported errors do not carry over to the next one.
class SceneImport : public testing::Test {
protected:
    // The import may be null, which leaves the file's path as the source of the root's name. A
    // test that imports another file than scene.zan has to pass its name here as well.
    std::string parse(const Korvo::ImportPtr& import, const std::string& file = "scene.zan") {
        return printed(plugin->parse(path(file), import, reporter));
    }
    std::string path(const std::string& file) { return (files / file).string(); }

    KorvoTest::TempTree files;
    KorvoTest::LogCapture log;
    std::shared_ptr<KorvoZan::ZanCache> cache = std::make_shared<KorvoZan::ZanCache>();
    // Members are initialized in order of declaration, so the cache has to stay above the plugin
    // that takes it.
    std::shared_ptr<KorvoZan::ZanPlugin> plugin = std::make_shared<KorvoZan::ZanPlugin>(cache);
    Korvo::ErrorReporter reporter;

    void SetUp() override {
        files.write("scene.zan", scene);
        // The same scene under a name with a dot inside, for the test that derives the root's name
        // from the file.
        files.write("robot.arm.zan", scene);
    }
};

TEST_F(SceneImport, ClaimsSceneFilesByPath) {
    // The list is compared whole and in order, so a further extension has to be added here too.
    EXPECT_EQ(plugin->extensions(), (std::vector<std::string>{".zan", ".azan"}));
    EXPECT_FALSE(plugin->keyShouldBeSource());
}

TEST_F(SceneImport, TheDocumentNamesItsRootAfterTheImportAndLeavesMeshesInTheCache) {
    // Of the two names of the import the last one, Bar, becomes the root's name; Foo appears in
    // none of the names expected below.
    auto document = plugin->parse(path("scene.zan"), importOf(path("scene.zan"), {"Foo", "Bar"}), reporter);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getSourceId(), "korvo_from_zan");
    const std::string text = printed(document);
    EXPECT_NE(text.find("Bar is Physics3D.System:\n"), std::string::npos) << text;
    // The file says 7800, a whole number, yet it is printed as a real with the ten digits of the
    // default precision.
    EXPECT_NE(text.find("const steel is Physics.Charges.ElasticMaterial:\n    density: 7800.0000000000\n"),
              std::string::npos);
    // A shape's name is put together from its body, its geometry and its index in the geometry:
    // crate, hull and 0 give crate_hull_0.
    EXPECT_NE(text.find("crate_hull_0 is Physics3D.Charges.ContactGeometry:\n    .uuid: \"" + crateMesh + "\"\n"),
              std::string::npos);
    // The ramp belongs to no body, so the root's name takes the place of the body's: Bar, ramp and
    // 0 give Bar_ramp_0.
    EXPECT_NE(text.find("Bar_ramp_0 is Physics3D.Charges.ContactGeometry:\n    .uuid: \"" + rampMesh + "\"\n"),
              std::string::npos);
    // Both meshes, the free one too, wait in the cache, out of their geometries.
    for (const std::string& uuid : {crateMesh, rampMesh}) {
        auto shape = cache->readCollisionShape(uuid);
        // A shape that is not in the cache ends the test here, before the result is dereferenced.
        ASSERT_TRUE(shape) << uuid;
        EXPECT_EQ((*shape)->getGeometry(), nullptr);
    }
    EXPECT_TRUE(reporter.getErrors().empty());
}

TEST_F(SceneImport, WithoutANameTheRootIsNamedAfterTheFile) {
    // The last extension is dropped and the dot that remains becomes an underscore, as a dot
    // cannot be part of a single name: robot.arm.zan gives robot_arm.
    EXPECT_NE(parse(importOf(path("robot.arm.zan")), "robot.arm.zan").find("robot_arm is Physics3D.System:\n"),
              std::string::npos);
    EXPECT_NE(parse(nullptr).find("scene is Physics3D.System:\n"), std::string::npos);
}

TEST_F(SceneImport, RealsHaveTenDigitsUnlessThePrecisionIsSet) {
    EXPECT_NE(parse(nullptr).find("        local_transform.position.z: 1.0000000000\n"), std::string::npos);
    plugin->setPrecision(3);
    EXPECT_NE(parse(nullptr).find("        local_transform.position.z: 1.000\n"), std::string::npos);
    // A refused value leaves the last accepted one in force: still 3 digits, not the ten of a new
    // plugin.
    plugin->setPrecision(-1);
    EXPECT_NE(parse(nullptr).find("        local_transform.position.z: 1.000\n"), std::string::npos);
    EXPECT_TRUE(log.contains("[warning] A precision of -1 digits is refused; reals keep 3 digits"));
}

// One set of annotations and what it should do to the text. `kinematics` says whether the
// kinematics blocks stay, `fresh_uuids` whether the meshes get UUIDs other than those in the file.
// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct SwitchCase {
    const char* name;
    std::vector<std::pair<std::string, Korvo::Token>> annotations;
    bool kinematics;
    bool fresh_uuids;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, next to the one from SceneImport.
class ImportSwitches : public SceneImport, public testing::WithParamInterface<SwitchCase> {};

// Replaces each occurrence of `from`, which must not be empty. The search goes on behind the
// inserted text, so a `to` that contains `from` does not make it run forever.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The text without the bodies' kinematics blocks.
std::string withoutKinematics(std::string text) {
    for (auto at = text.find("    kinematics:\n"); at != std::string::npos; at = text.find("    kinematics:\n")) {
        // A block runs from its heading to the next blank line, and the 2 takes both newlines
        // along: a heading at 100 and a blank line found at 180 erase 82 characters, 100 to 181.
        // The function counts on a blank line after each block.
        text.erase(at, text.find("\n\n", at) + 2 - at);
    }
    return text;
}

TEST_P(ImportSwitches, ChangeWhatTheySayAndNothingElse) {
    // The import without annotations is the yardstick. It is made by the same plugin from the same
    // file, so a difference between the two texts comes from the annotations.
    const std::string baseline = parse(importOf(path("scene.zan")));
    const std::string text = parse(importOf(path("scene.zan"), {}, GetParam().annotations));
    // Discarding the positions is expected to remove whole kinematics blocks and leave the rest of
    // the text as it was.
    std::string expected = GetParam().kinematics ? baseline : withoutKinematics(baseline);
    std::string actual = text;
    if (GetParam().fresh_uuids) {
        // The meshes' new UUIDs are those the cache now holds.
        for (const auto& [name, old] : {std::pair<const char*, std::string>{"crate_hull_0", crateMesh},
                                        {"scene_ramp_0", rampMesh}}) {
            // The header ends with the opening quote, so the UUID starts right behind it. The ramp
            // is called scene_ramp_0 here because these imports give no name and the root is named
            // after scene.zan.
            const std::string header = std::string(name) + " is Physics3D.Charges.ContactGeometry:\n    .uuid: \"";
            const auto at = text.find(header);
            ASSERT_NE(at, std::string::npos) << text;
            // UUIDs in text form are all 36 characters long, so the old one's length cuts out the
            // new one.
            const std::string fresh = text.substr(at + header.size(), old.size());
            EXPECT_NE(fresh, old);
            EXPECT_TRUE(cache->readCollisionShape(fresh));
            // With the old UUIDs put back, the comparison below also shows that nothing but the
            // UUIDs has changed.
            actual = replaced(actual, fresh, old);
        }
    }
    EXPECT_EQ(actual, expected);
}

// "None" checks that two plain imports print the same text, on which the other cases rest.
// "OtherAnnotationsAreIgnored" uses the beginning of a real switch's name, so a match by prefix
// would fail it.
INSTANTIATE_TEST_SUITE_P(
    SceneImport, ImportSwitches,
    testing::Values(SwitchCase{"None", {}, true, false},
                    SwitchCase{"DiscardPositions", {{"discard_rigid_body_positions", yes}}, false, false},
                    SwitchCase{"NeitherTrueNorFalseChangesNothing", {{"discard_rigid_body_positions", one}}, true, false},
                    SwitchCase{"TheLastOfANameHolds",
                               {{"discard_rigid_body_positions", yes}, {"discard_rigid_body_positions", no}},
                               true,
                               false},
                    SwitchCase{"RegenerateShapeUuids", {{"regenerate_shape_uuids", yes}}, true, true},
                    SwitchCase{"OtherAnnotationsAreIgnored", {{"discard", yes}}, true, false}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(SceneImport, WithoutACacheTheDocumentIsStillMade) {
    // The cache is optional: without one the meshes are not kept for a later mapping, but the
    // model text is made all the same.
    KorvoZan::ZanPlugin uncached(nullptr);
    EXPECT_NE(printed(uncached.parse(path("scene.zan"), nullptr, reporter)).find("scene is Physics3D.System:"),
              std::string::npos);
}

// Importing a model loaded through the loading API: the engine mapping takes
// the cached meshes back, the free one too.
TEST_F(SceneImport, AnImportingModelMapsTheCachedMeshes) {
    const auto model = files.write("world.korvo", "import \"" + path("scene.zan") + "\" as Imported\nWorld is Imported\n");
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // Two loads of the same file bring the same mesh UUIDs twice. A cache shared between them
    // would meet each UUID a second time, which the log check after the loop looks for.
    for (int load = 0; load < 2; ++load) {
        KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), model.string(), bundles);
        ASSERT_TRUE(result.errors().empty());
        // World is declared as Imported, the scene's root, so the crate is found under World and
        // not under the import's name.
        const zan::RigidBody* crate = result.assembly()->getRigidBody("World.crate");
        ASSERT_NE(crate, nullptr);
        ASSERT_EQ(crate->getGeometries().size(), 1u);
        EXPECT_EQ(crate->getGeometries()[0]->getShape()->getUuid().str(), crateMesh);
        EXPECT_EQ(crate->getGeometries()[0]->getMaterial()->getBulkMaterial()->getDensity(), 7800);
        // The crate's own geometry is not counted among the assembly's; the one found here is the
        // free ramp.
        ASSERT_EQ(result.assembly()->getGeometries().size(), 1u);
        const zanCollide::Geometry& ramp = *result.assembly()->getGeometries()[0];
        EXPECT_EQ(ramp.getShape()->getUuid().str(), rampMesh);
        EXPECT_EQ(ramp.getLocalTransform().getTranslate(), zan::Vec3(0, 0, -1));
    }
    // Each load has a cache of its own.
    EXPECT_FALSE(log.contains("Cache collision"));
}

// A scene file that cannot be imported, the error code the load should report and a text the log
// should contain as the reason.
struct BadFile {
    const char* name;
    std::string file;
    std::string text;  // not written when empty and the name is not a directory
    std::string cause;
    // Holds for a file that is there but cannot be imported, a directory included; a file that
    // does not exist overrides it.
    unsigned long code = Korvo::SyntaxError::ImportedFileUnreadable;
};

class BadSceneFiles : public SceneImport, public testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFiles, GiveAnErrorAtTheImportAndTheLoadGoesOn) {
    const BadFile& bad = GetParam();
    // The missing file is left out on purpose, while an empty text is still written, so that
    // "Missing" and "Empty" are different cases.
    if (bad.file == "folder.zan") {
        files.dir("folder.zan");
    } else if (bad.file != "missing.zan") {
        files.write(bad.file, bad.text);
    }
    const std::string imported = path(bad.file);
    // World makes no use of Imported, so the failed import is the one thing wrong with this model.
    const auto model = files.write("world.korvo", "import \"" + imported + "\" as Imported\n"
                                                  "World is Physics3D.System\n");
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // The load prints its errors to standard output. The capture is ended right after the load,
    // before an assertion can leave the test, as GoogleTest allows one capture at a time.
    testing::internal::CaptureStdout();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), model.string(), bundles);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result.errors().empty());
    const auto& error = *result.errors().front();
    EXPECT_EQ(error.getErrorCode(), bad.code);
    // The error points at the path in the import statement of the model, not at a place in the
    // scene file.
    EXPECT_EQ(error.getLine(), 1u);
    EXPECT_EQ(error.getColumn(), 8u);
    EXPECT_NE(printed.find(imported), std::string::npos) << printed;
    EXPECT_TRUE(log.contains(bad.cause)) << log.text();
}

// Well-formed JSON whose mesh lies in another file, one that no test writes, so the failure comes
// after the parsing.
const std::string brokenMesh = R"({"assembly": {"bodies": [{"name": "b", "geometries": [{"shapes": [
  {"kind": "trimesh", "file": "gone.obj"}]}]}]}})";
// Also well-formed: the bodies differ in name but share a UUID.
const std::string twins = R"({"assembly": {"bodies": [
  {"name": "a", "uuid": "00000000-0000-4000-8000-000000000001"},
  {"name": "b", "uuid": "00000000-0000-4000-8000-000000000001"}]}})";

INSTANTIATE_TEST_SUITE_P(
    SceneImport, BadSceneFiles,
    testing::Values(
        BadFile{"Missing", "missing.zan", "", "", Korvo::SyntaxError::ImportedFileNotFound},
        BadFile{"Directory", "folder.zan", "", "Cannot read scene file"},
        BadFile{"Empty", "empty.zan", "", "Cannot read scene file"},
        BadFile{"TruncatedJson", "cut.zan", scene.substr(0, scene.size() / 2), "Cannot read scene file"},
        BadFile{"MissingMesh", "mesh.zan", brokenMesh, "cannot read the mesh file"},
        BadFile{"NotANumber", "nan.zan", R"({"assembly": {"bodies": [{"name": "b", "mass": NaN}]}})",
                "Cannot read scene file"},
        BadFile{"TwoObjectsOfOneUuid", "twins.azan", twins,
                "UUID 00000000-0000-4000-8000-000000000001 used twice"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(SceneImport, AFileThatCannotBeReadGivesNoDocumentAndNamesTheFile) {
    // Asked directly, the plugin reports a missing file as unreadable. In the "Missing" case above
    // the load reports ImportedFileNotFound instead.
    EXPECT_EQ(plugin->parse(path("nowhere.zan"), importOf(path("nowhere.zan")), reporter), nullptr);
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    EXPECT_EQ(reporter.getErrors()[0]->getErrorCode(), Korvo::SyntaxError::ImportedFileUnreadable);
    EXPECT_TRUE(log.contains("[error] Scene file " + path("nowhere.zan") + " cannot be imported"));
    EXPECT_TRUE(log.contains("No such file or directory"));
}

// The scene fuzzer's seeds import, print as model text and evaluate
// cleanly, as the fuzzer demands of every input that gives a document; and
// imported by a model they map onto the engine without an error.
TEST_F(SceneImport, TheFuzzersSeedScenesLoadAsModelText) {
    for (const char* seed : {"arm.zan", "cell.zan", "rig.azan", "every-field.zan", "unused-vertices.zan"}) {
        // The seeds are read from the source tree, so the build has to define KORVO_SOURCE_DIR and
        // the tree has to be there when the test runs.
        const std::string file = std::string(KORVO_SOURCE_DIR) + "/fuzz/seeds/scene/" + seed;
        auto document = plugin->parse(file, nullptr, reporter);
        ASSERT_NE(document, nullptr) << seed;
        // The root is the document's last member. Its name is taken before printed() unbinds the
        // document.
        const std::string root = document->getMembers().back()->asModelDeclaration()->getName();
        const std::string text = printed(document);
        // The printed text is evaluated by itself, so it has to declare all that the root refers
        // to.
        const auto [object, errors] = KorvoZan::parse_and_evaluate_string(bundles, text, root);
        EXPECT_NE(object, nullptr) << seed;
        EXPECT_TRUE(errors.empty()) << seed << "\n" << text;
        // Imported by a model, the scene maps onto the engine too.
        const auto model = files.write("world.korvo", "import \"" + file + "\" as Imported\nWorld is Imported\n");
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        testing::internal::CaptureStdout();
        KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), model.string(), bundles);
        // Errors of a load are printed, so an empty output stands for a load without them.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << seed;
        EXPECT_FALSE(result.assembly()->getRigidBodies().empty()) << seed;
    }
}

}  // namespace
