// Scene files as other people's tools may send them, hostile or faulty,
// imported each in a process of its own so that a crash, a hang or a
// runaway allocation shows as a failed case: each ends by itself within
// seconds, with the error at the import that says what is wrong and where,
// and nothing of the file in the simulation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/export/ZanPlugin.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zanSDK/Simulation.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using KorvoTest::ChildRun;
using KorvoTest::inChild;

void expectEndedCleanly(const ChildRun& run, long peakKilobytes = 1024 * 1024) {
    EXPECT_TRUE(run.exitedCleanly()) << run.how();
    EXPECT_LT(run.peakKilobytes, KorvoTest::residentBound(peakKilobytes)) << "kilobytes at most";
}

// The lines a child reports of one load: each error as it is printed, then
// the bodies and materials the simulation holds, then whether it stepped.
std::string loadAndStep(const std::string& model) {
    // A relative mesh name must not resolve against where the program runs.
    if (::chdir("/") != 0) return "no chdir";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), model, KorvoTest::bundles);
    std::ostringstream out;
    KorvoZan::ZanKorvoErrorFormatter formatter;
    for (const auto& error : result.errors()) out << "error " << formatter.format(*error) << "\n";
    simulation->add(result.assembly());
    out << "bodies " << simulation->getRigidBodies().size() << "\n";
    out << "materials " << simulation->getMaterialManager()->getMaterialVector().size() << "\n";
    out << "stepped " << simulation->stepForward() << "\n";
    return out.str();
}

// Text nested `depth` levels deep: open, the innermost, then close, each
// repeated.
std::string nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// A static body, so that a flat mesh, which gives no mass, loads without one.
std::string assemblyWithShape(const std::string& shape) {
    return R"({"bodies": [{"name": "b", "motionControl": "static", "geometries": [{"shapes": [)" + shape + "]}]}]}";
}

std::string bodyWithShape(const std::string& shape) {
    return R"({"assembly": )" + assemblyWithShape(shape) + "}";
}

std::string meshFromFile(const std::string& file) {
    return bodyWithShape(R"({"kind": "trimesh", "file": ")" + file + R"("})");
}

const std::string box = R"({"kind": "box", "halfExtents": [0.5, 0.5, 0.5]})";
const std::string sharedUuid = "6f1c0e2a-3b4d-4e5f-8a9b-0c1d2e3f4a5b";

std::string boxOfUuid(const std::string& uuid) {
    return R"({"kind": "box", "halfExtents": [0.5, 0.5, 0.5], "uuid": ")" + uuid + "\"}";
}

// Two static bodies with a triangle mesh each, of one size and another, both
// meshes under one UUID.
std::string twoMeshBodies(const std::string& a, const std::string& b, const std::string& uuid) {
    const auto mesh = [&](const std::string& name, double size) {
        const std::string s = std::to_string(size);
        return R"({"name": ")" + name + R"(", "motionControl": "static", "geometries": [{"shapes": [{"kind": "trimesh", "uuid": ")" +
               uuid + R"(", "vertices": [[0, 0, 0], [)" + s + R"(, 0, 0], [0, )" + s + R"(, 0]], "indices": [0, 1, 2]}]}]})";
    };
    return mesh(a, 1) + ", " + mesh(b, 2);
}
const std::string boxBodies = R"("bodies": [{"geometries": [{"shapes": [)" + box + "]}]}]";
const std::string steel = R"({"name": "steel", "density": 7800})";

struct HostileFile {
    const char* name;
    // Makes the files in the tree and returns the path the model imports.
    std::function<std::string(const KorvoTest::TempTree&)> make;
    // Empty for a file that imports.
    std::string fault;
    // The most the importing process may take, in KiB.
    long peakKilobytes = 1024 * 1024;
};

// A scene file of that text, cell.zan.
std::function<std::string(const KorvoTest::TempTree&)> scene(const std::string& text) {
    return [text](const KorvoTest::TempTree& tree) { return tree.write("cell.zan", text).string(); };
}

// A scene file, cell.zan, of the text that `text` makes with `depth` when
// the case runs: the deepest texts take megabytes, which every start of
// the test program would otherwise build.
std::function<std::string(const KorvoTest::TempTree&)> scene(std::string (*text)(std::size_t), std::size_t depth) {
    return [text, depth](const KorvoTest::TempTree& tree) { return tree.write("cell.zan", text(depth)).string(); };
}

std::string compositesNested(std::size_t depth) {
    return nested(depth, R"({"kind": "composite", "shapes": [)", box, "]}");
}

std::string assembliesNested(std::size_t depth) {
    return R"({"assembly": )" + nested(depth, "{" + boxBodies + R"(, "assemblies": [)", "{}", "]}") + "}";
}

// Assemblies `depth` deep, the innermost with composite shapes one deeper.
std::string assembliesAndCompositesNested(std::size_t depth) {
    return R"({"assembly": )" +
           nested(depth, "{" + boxBodies + R"(, "assemblies": [)", assemblyWithShape(compositesNested(depth + 1)),
                  "]}") +
           "}";
}

std::string bodyWithCompositesNested(std::size_t depth) {
    return bodyWithShape(compositesNested(depth));
}

// A file of that name that is a link to /dev/zero.
std::function<std::string(const KorvoTest::TempTree&)> linkToZero(const std::string& name) {
    return [name](const KorvoTest::TempTree& tree) {
        fs::create_symlink("/dev/zero", tree / name);
        return (tree / name).string();
    };
}

std::function<std::string(const KorvoTest::TempTree&)> pipeNamed(const std::string& name) {
    return [name](const KorvoTest::TempTree& tree) {
        ::mkfifo((tree / name).c_str(), 0600);
        return (tree / name).string();
    };
}

// A scene with one mesh read from `file`, which `make` makes in the tree.
std::function<std::string(const KorvoTest::TempTree&)> meshScene(
    const std::string& file, const std::function<void(const KorvoTest::TempTree&)>& make = {}) {
    return [file, make](const KorvoTest::TempTree& tree) {
        if (make) make(tree);
        return tree.write("cell.zan", meshFromFile(file)).string();
    };
}

class HostileSceneFiles : public testing::TestWithParam<HostileFile> {};

TEST_P(HostileSceneFiles, EndWithTheirFaultAtTheImportAndLeaveNothingImported) {
    const HostileFile& c = GetParam();
    KorvoTest::TempTree tree;
    const std::string imported = c.make(tree);
    const std::string model = tree.write("world.korvo", "import \"" + imported + "\" as Imported\n"
                                                        "World is Physics3D.System:\n"
                                                        "    cell is Imported\n")
                                  .string();
    const ChildRun run = inChild([&] { return loadAndStep(model); });
    expectEndedCleanly(run, c.peakKilobytes);
    if (c.fault.empty()) {
        EXPECT_THAT(run.report, testing::Not(testing::HasSubstr("error ")));
        EXPECT_THAT(run.report, testing::HasSubstr("stepped 1\n"));
        EXPECT_THAT(run.report, testing::Not(testing::HasSubstr("bodies 0\n")));
        return;
    }
    EXPECT_THAT(run.report, testing::StartsWith("error " + model + ":1:8 Imported file \"" + imported +
                                                "\" could not be read: "));
    EXPECT_THAT(run.report, testing::HasSubstr(c.fault));
    EXPECT_THAT(run.report, testing::HasSubstr("bodies 0\nmaterials 0\nstepped 1\n"));
}

INSTANTIATE_TEST_SUITE_P(
    SceneImport, HostileSceneFiles,
    testing::Values(
        HostileFile{"AReferenceBodyOfNull",
                    scene(R"({"materials": [)" + steel + R"(], "contactMaterials": [{"materials": ["steel", "steel"],
                              "frictionModel": {"kind": "orientedCone", "referenceBody": null}}]})"),
                    "/contactMaterials/0/frictionModel: referenceBody must be the name of a body, not null"},
        // Deeper than the reader takes, but not so deep that the parser
        // refuses the file first.
        HostileFile{"CompositeShapesNested1500Deep",
                    scene(bodyWithCompositesNested, 1500),
                    "composite shapes nest deeper than 1000 levels"},
        HostileFile{"CompositeShapesNested100000Deep",
                    scene(bodyWithCompositesNested, 100000),
                    "its lists and objects nest more than 4100 levels deep"},
        HostileFile{"CompositeShapesNestedAsDeepAsTaken",
                    scene(bodyWithCompositesNested, 1000), ""},
        HostileFile{"AssembliesNested1500Deep",
                    scene(assembliesNested, 1500),
                    "assemblies nest deeper than 1000 levels"},
        HostileFile{"AssembliesNested100000Deep",
                    scene(assembliesNested, 100000),
                    "its lists and objects nest more than 4100 levels deep"},
        HostileFile{"AssembliesAndCompositeShapesEachNestedAsDeepAsTaken",
                    scene(assembliesAndCompositesNested, 999),
                    ""},
        // 64 MiB of "[": refused as it is parsed, in a few times the room
        // of the file.
        HostileFile{"ListsNested64MiBDeep",
                    [](const KorvoTest::TempTree& tree) {
                        return tree.write("cell.zan", std::string(std::size_t(64) << 20, '[')).string();
                    },
                    "its lists and objects nest more than 4100 levels deep", 4 * 64 * 1024},
        HostileFile{"AssembliesNestedAsDeepAsTaken",
                    scene(assembliesNested, 1000),
                    ""},
        HostileFile{"AMeshFileThatIsDevZero", meshScene("/dev/zero"),
                    "cannot read the mesh file /dev/zero: it is not a regular file"},
        HostileFile{"AMeshFileThatLinksToDevZero", meshScene("zero.obj", [](const KorvoTest::TempTree& tree) {
                        fs::create_symlink("/dev/zero", tree / "zero.obj");
                    }),
                    "zero.obj: it is not a regular file"},
        HostileFile{"AMeshFileThatIsAPipe",
                    meshScene("pipe.obj", [](const KorvoTest::TempTree& tree) {
                        ::mkfifo((tree / "pipe.obj").c_str(), 0600);
                    }),
                    "pipe.obj: it is not a regular file"},
        HostileFile{"AMeshFileThatIsAFolder",
                    meshScene("folder.obj", [](const KorvoTest::TempTree& tree) { tree.dir("folder.obj"); }),
                    "folder.obj: it is not a regular file"},
        HostileFile{"AMeshFileLargerThan256MiB",
                    meshScene("huge.obj",
                              [](const KorvoTest::TempTree& tree) {
                                  // Sparse: it takes no room on the disk.
                                  fs::resize_file(tree.write("huge.obj", ""), (std::uintmax_t(256) << 20) + 1);
                              }),
                    "huge.obj: it is larger than 256 MiB"},
        HostileFile{"AMeshNamedRelativeToTheSceneFolder",
                    [](const KorvoTest::TempTree& tree) {
                        tree.write("scenes/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
                        return tree.write("scenes/cell.zan", meshFromFile("tri.obj")).string();
                    },
                    ""},
        HostileFile{"AnIndexOf2To32Plus1",
                    scene(bodyWithShape(R"({"kind": "trimesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                            "indices": [0, 4294967297, 2]})")),
                    "/indices/1: an index must be a whole number from 0 to 4294967295, not 4294967297"},
        HostileFile{"AGroupIdOf2To32Plus1",
                    scene(R"({"assembly": {"geometries": [{"groups": [4294967297]}]}})"),
                    "/groups/0: a collision group must be a whole number from 0 to 4294967295, not 4294967297"},
        HostileFile{"AMotionControlOf2To32Plus1", scene(R"({"assembly": {"bodies": [{"motionControl": 4294967297}]}})"),
                    "/assembly/bodies/0: motionControl must be a whole number from 1 to 3, not 4294967297"},
        HostileFile{"AZeroRotation", scene(R"({"assembly": {"bodies": [{"rotation": [0, 0, 0, 0]}]}})"),
                    "/assembly/bodies/0: rotation (0, 0, 0, 0) must be a quaternion of length above 0"},
        HostileFile{"ASphereOfRadiusMinus1", scene(bodyWithShape(R"({"kind": "sphere", "radius": -1})")),
                    "/shapes/0: radius -1 must be above 0 and at most 1e+06"},
        HostileFile{"AMeshOf13VerticesAndOneTriangle",
                    scene(bodyWithShape(R"({"kind": "trimesh", "indices": [0, 1, 2], "vertices": [
                        [0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 0], [1, 0, 1], [0, 1, 1],
                        [1, 1, 1], [2, 0, 0], [0, 2, 0], [0, 0, 2], [2, 2, 0], [2, 0, 2]]})")),
                    ""},
        HostileFile{"TwoShapesOfOneUuid",
                    scene(R"({"assembly": {"bodies": [)" + twoMeshBodies("a", "b", sharedUuid) + "]}}"),
                    "/assembly/bodies/1/geometries/0/shapes/0: uuid \"" + sharedUuid +
                        "\" is the uuid of the shape at /assembly/bodies/0/geometries/0/shapes/0 already"},
        HostileFile{"TwoShapesOfOneUuidInOneComposite",
                    scene(bodyWithShape(R"({"kind": "composite", "shapes": [)" + boxOfUuid(sharedUuid) + ", " +
                                        boxOfUuid(sharedUuid) + "]}")),
                    "/shapes/0/shapes/1: uuid \"" + sharedUuid + "\" is the uuid of the shape at "
                    "/assembly/bodies/0/geometries/0/shapes/0/shapes/0 already"},
        HostileFile{"TwoMaterialsOfOneName",
                    scene(R"({"materials": [{"name": "steel", "density": 1000}, {"name": "steel", "density": 2000}]})"),
                    "/materials/1: a material named \"steel\" is defined twice"},
        HostileFile{"ATruncatedFile", scene(R"({"assembly": {"bodies": [{"name": "b", "position": [0, 0)"),
                    "it is not valid JSON"},
        HostileFile{"ASceneFileThatLinksToDevZero", linkToZero("zero.zan"), "it is not a regular file"},
        HostileFile{"ASceneFileBehindALoopOfLinks",
                    [](const KorvoTest::TempTree& tree) {
                        fs::create_symlink(tree / "b.zan", tree / "a.zan");
                        fs::create_symlink(tree / "a.zan", tree / "b.zan");
                        return (tree / "a.zan").string();
                    },
                    "Too many levels of symbolic links"},
        HostileFile{"ASceneFileThatIsAPipe", pipeNamed("pipe.zan"), "it is not a regular file"},
        // Files that a plugin reads as text are read by name alike.
        HostileFile{"ARobotFileThatLinksToDevZero", linkToZero("zero.urdf"), "zero.urdf\": it is not a regular file"},
        HostileFile{"ARobotFileThatIsAPipe", pipeNamed("pipe.urdf"), "pipe.urdf\": it is not a regular file"}),
    [](const testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

// A valid scene whose names the importing model would take: a body named
// like a primitive type, or like a model of the importing text, is renamed
// with a warning, and the scene loads.
TEST(SceneNames, ThatTheImportingModelTakesAreRenamedWithAWarning) {
    const std::string uuid = "2c5e8a1f-7b3d-4c6e-9f0a-1b2c3d4e5f60";
    for (const std::string name : {"Real", "Int", "Bool", "String", "World"}) {
        SCOPED_TRACE(name);
        KorvoTest::TempTree tree;
        const std::string cell =
            tree.write("cell.zan", R"({"assembly": {"bodies": [{"name": ")" + name + R"(", "uuid": ")" + uuid +
                                       R"(", "geometries": [{"shapes": [)" + box + "]}]}]}}")
                .string();
        const std::string model = tree.write("world.korvo", "import \"" + cell + "\" as Imported\n"
                                                            "World is Physics3D.System:\n"
                                                            "    cell is Imported\n")
                                      .string();
        const ChildRun run = inChild([&] {
            KorvoTest::LogCapture log;
            const std::string report = loadAndStep(model);
            const std::string warning = "[warning] Rigid body " + name + " renamed to " + name + "_" + uuid + "\n";
            return report + (log.contains(warning) ? "warned\n" : "not warned\n");
        });
        expectEndedCleanly(run);
        EXPECT_EQ(run.report, "bodies 1\nmaterials 0\nstepped 1\nwarned\n");
    }
}

// The errors of an imported scene stand at its import: two scenes that each
// hold a body named box.
TEST(SceneNames, ErrorsOfAnImportedSceneStandAtItsImport) {
    KorvoTest::TempTree tree;
    const std::string scene = R"({"assembly": {"bodies": [{"name": "box", "geometries": [{"shapes": [)" + box + "]}]}]}}";
    const std::string a = tree.write("a.zan", scene).string();
    const std::string b = tree.write("b.zan", scene).string();
    const std::string model = tree.write("world.korvo", "import \"" + a + "\" as A\n"
                                                        "import \"" + b + "\" as B\n"
                                                        "World is Physics3D.System:\n"
                                                        "    a is A\n"
                                                        "    b is B\n")
                                  .string();
    const ChildRun run = inChild([&] { return loadAndStep(model); });
    expectEndedCleanly(run);
    EXPECT_THAT(run.report, testing::StartsWith("error " + model + ":1:8 Symbol \"box\" already defined\n"
                                                "error " + model + ":2:8 Symbol \"box\" already defined\n"));
}

// Meshes that model text names are read by name alike: a device, a pipe or a
// link to a device is refused at once, at the geometry that names it.
TEST(HostileMeshFiles, NamedByModelTextAreRefusedAtTheirGeometry) {
    KorvoTest::TempTree tree;
    fs::create_symlink("/dev/zero", tree / "zero.obj");
    ::mkfifo((tree / "pipe.obj").c_str(), 0600);
    for (const std::string& path : {std::string("/dev/zero"), (tree / "zero.obj").string(), (tree / "pipe.obj").string()}) {
        SCOPED_TRACE(path);
        const std::string model = tree.write("mesh.korvo", "World is Physics3D.System:\n"
                                                           "    part is Physics3D.Bodies.RigidBody:\n"
                                                           "        mesh is Physics3D.Charges.ExternalTriMeshGeometry:\n"
                                                           "            path: \"" + path + "\"\n")
                                      .string();
        const ChildRun run = inChild([&] { return loadAndStep(model); });
        expectEndedCleanly(run);
        EXPECT_THAT(run.report, testing::StartsWith("error " + model + ":3:9 Invalid .obj file " + path +
                                                    ": it is not a regular file\n"));
    }
}

// A scene with every kind of object and every field the format has.
const char* const everyField = R"({
  "materials": [{"name": "steel", "uuid": "00000000-0000-4000-8000-000000000101", "density": 7800,
                 "youngsModulus": 2e11},
                {"name": "wood", "density": 700}],
  "contactMaterials": [{"name": "grip", "materials": ["steel", "wood"], "friction": [0.4, 0.2],
                        "youngsModulus": 1e9, "damping": 0.03, "restitution": 0.1,
                        "tangentialRestitution": [0, 0], "adhesion": [0, 0], "useContactAreaApproach": false,
                        "frictionModel": {"kind": "orientedCone", "solveType": 1, "exactConeProjection": true,
                                          "primaryDirection": [1, 0, 0], "referenceBody": "arm"}},
                       {"materials": ["wood", "wood"], "friction": 0.5,
                        "frictionModel": {"kind": "orientedScaleBox", "referenceGeometry": "floor"}}],
  "disabledGroupPairs": [["feet", "floor"], [1, 2]],
  "assembly": {
    "name": "robot", "uuid": "00000000-0000-4000-8000-000000000102", "position": [0, 0, 0],
    "rotation": [0, 0, 0, 1],
    "bodies": [
      {"name": "arm", "position": [0, 0, 1], "rotation": [0, 0, 0, 1], "motionControl": "dynamic",
       "velocity": [0, 0, 0], "angularVelocity": [0, 0, 0], "mass": 2, "inertia": [1, 0, 0, 1, 0, 1],
       "autoGenerateMask": 2, "centerOfMass": {"position": [0, 0, 0], "rotation": [0, 0, 0, 1]},
       "geometries": [
         {"name": "hull", "material": "steel", "groups": ["arm", 3], "enableCollisions": true, "sensor": false,
          "position": [0, 0, 0], "rotation": [0, 0, 0, 1],
          "shapes": [{"kind": "box", "halfExtents": [0.1, 0.1, 0.5], "position": [0, 0, 0],
                      "rotation": [0, 0, 0, 1]}]},
         {"name": "round", "shapes": [{"kind": "sphere", "radius": 0.1},
                                      {"kind": "cylinder", "radius": 0.1, "height": 0.2},
                                      {"kind": "capsule", "radius": 0.1, "height": 0.2}]},
         {"name": "meshes", "shapes": [
           {"kind": "convex", "vertices": [[0, 0, 0], [0.2, 0, 0], [0, 0.2, 0], [0, 0, 0.2]]},
           {"kind": "trimesh", "vertices": [[0, 0, 0], [0.2, 0, 0], [0, 0.2, 0], [0, 0, 0.2]],
            "indices": [0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]},
           {"kind": "trimesh", "file": "tri.obj", "scale": [2, 2, 2]},
           {"kind": "composite", "shapes": [{"kind": "box", "halfExtents": [0.1, 0.1, 0.1]}]}]}]},
      {"name": "base", "motionControl": 1,
       "geometries": [{"shapes": [{"kind": "box", "halfExtents": [1, 1, 0.1]}]}]}],
    "geometries": [{"name": "floor", "position": [0, 0, -1],
                    "shapes": [{"kind": "box", "halfExtents": [5, 5, 0.1]}]}],
    "constraints": [{"kind": "hinge", "name": "elbow", "bodies": ["arm", "base"],
                     "frames": [{"position": [0, 0, -0.5], "rotation": [0, 0, 0, 1]}, {}], "enabled": true,
                     "solveType": 1, "compliance": 1e-8, "damping": 0.01,
                     "controllers": [
                       {"kind": "motor", "dof": 0, "name": "drive", "enabled": true, "speed": 1,
                        "lockedAtZeroSpeed": false, "forceRange": [-10, 10], "compliance": 1e-8, "damping": 0.01},
                       {"kind": "range", "range": [-1, 1]},
                       {"kind": "lock", "position": 0.5, "enabled": false},
                       {"kind": "friction", "coefficient": 0.1, "minimumStaticFrictionRange": [-1, 1]}]}],
    "observerFrames": [{"name": "tip", "body": "arm", "position": [0, 0, 0.5], "rotation": [0, 0, 0, 1]}],
    "assemblies": [{"name": "tool", "bodies": [{"name": "gripper", "geometries": [{"shapes": [
                     {"kind": "sphere", "radius": 0.05}]}]}]}]
  }
})";

// One value of the scene changed.
struct Variant {
    std::string pointer;
    json value;     // the new value, or discarded to drop a list's last item
    std::string what;
};

// The keys a value of that pointer is under, innermost last.
std::string keyOf(const std::string& pointer) {
    std::string key;
    for (const auto& step : Korvo::Internal::split(pointer, "/")) {
        if (!step.empty() && !std::isdigit(static_cast<unsigned char>(step[0]))) key = step;
    }
    return key;
}

bool takesInfinity(const std::string& key) {
    for (const char* open : {"compliance", "damping", "forceRange", "range", "minimumStaticFrictionRange",
                             "youngsModulus", "friction", "coefficient"}) {
        if (key == open) return true;
    }
    return false;
}

// Null, a value of another kind and, for a number, an infinity, in place of
// every value; every fixed-length list of numbers one short. What the format
// takes (null for the world, a name or a number for a group, infinities where
// they mean "none") is left out.
void variantsOf(const json& value, const std::string& pointer, std::vector<Variant>& variants) {
    const std::string key = keyOf(pointer);
    const bool world = (key == "bodies" && value.is_string()) || key == "body";
    if (!world) variants.push_back({pointer, nullptr, "null"});
    if (key != "groups") {
        const json other = value.is_number()   ? json("x")
                           : value.is_string() ? json(7)
                           : value.is_boolean() ? json("yes")
                           : value.is_array()  ? json::object()
                                               : json::array();
        variants.push_back({pointer, other, "another kind"});
    }
    if (value.is_number() && !takesInfinity(key) && key != "groups") variants.push_back({pointer, "inf", "infinity"});
    if (value.is_array()) {
        bool numbers = value.size() >= 2 && value.size() <= 6;
        for (const json& e : value) numbers = numbers && e.is_number();
        if (numbers) variants.push_back({pointer, json(json::value_t::discarded), "one number short"});
    }
    if (value.is_array()) {
        // The items of a list of values take one path through the reader:
        // the first stands for all.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i == 0 || value[i].is_object()) variantsOf(value[i], pointer + "/" + std::to_string(i), variants);
        }
    } else if (value.is_object()) {
        for (const auto& [name, member] : value.items()) variantsOf(member, pointer + "/" + name, variants);
    }
}

// The deepest object above the value at `pointer`: where, at the least, its
// fault is to be named.
std::string objectAbove(const json& scene, std::string pointer) {
    while (!pointer.empty()) {
        pointer.erase(pointer.rfind('/'));
        if (scene.at(json::json_pointer(pointer)).is_object()) return pointer;
    }
    return pointer;
}

// The parts of the scene whose values one case changes: each value goes to
// the part of the longest pointer above it.
const std::vector<std::pair<const char*, std::string>> parts = {
    {"Materials", "/materials"},
    {"ContactMaterials", "/contactMaterials"},
    {"DisabledGroupPairs", "/disabledGroupPairs"},
    {"Assembly", "/assembly"},
    {"Bodies", "/assembly/bodies"},
    {"Shapes", "/assembly/bodies/0/geometries"},
    {"Constraints", "/assembly/constraints"},
};

std::string partOf(const std::string& pointer) {
    std::string part;
    std::size_t longest = 0;
    for (const auto& [name, prefix] : parts) {
        if (pointer.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
            part = name;
            longest = prefix.size();
        }
    }
    return part;
}

class FaultyValues : public testing::TestWithParam<std::pair<const char*, std::string>> {
protected:
    void SetUp() override { tree.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); }

    // The plugin's import of the text, in a child process: "document" and
    // each error's code, place and reason, a line each.
    ChildRun import(const std::string& text) {
        const std::string file = tree.write("scene.zan", text).string();
        return inChild([&] {
            KorvoZan::ZanPlugin plugin(std::make_shared<KorvoZan::ZanCache>());
            Korvo::ErrorReporter reporter;
            const Korvo::Token path(Korvo::TokenType::StringLiteral, "\"" + file + "\"", 3, 8);
            const auto import =
                Korvo::Import::create(path, {Korvo::Token(Korvo::TokenType::Identifier, "Cell", 0, 0)}, {});
            auto document = plugin.parse(file, import, reporter);
            std::string report = document ? "document\n" : "";
            if (document) document->unbind();
            for (const auto& error : reporter.getErrors()) {
                auto* record = dynamic_cast<const Korvo::StringParameterError*>(error.get());
                report += std::to_string(error->getErrorCode()) + " " + std::to_string(error->getLine()) + ":" +
                          std::to_string(error->getColumn()) + " " + (record ? record->getReason() : "") + "\n";
            }
            return report;
        });
    }

    KorvoTest::TempTree tree;
};

// Each faulty value of each field gives the error at the import, naming the
// place of the value, and no document.
TEST_P(FaultyValues, AreErrorsAtTheirPlace) {
    const json scene = json::parse(everyField);
    ASSERT_EQ(import(scene.dump()).report, "document\n");
    std::vector<Variant> variants;
    variantsOf(scene, "", variants);
    for (const Variant& v : variants) {
        if (v.pointer.empty() || partOf(v.pointer) != GetParam().first) continue;
        SCOPED_TRACE(v.pointer + " " + v.what);
        json changed = scene;
        json& at = changed.at(json::json_pointer(v.pointer));
        if (v.value.is_discarded()) {
            at.erase(at.size() - 1);
        } else {
            at = v.value;
        }
        const ChildRun run = import(changed.dump());
        expectEndedCleanly(run);
        const std::string prefix = "10025 3:8 ";
        ASSERT_THAT(run.report, testing::StartsWith(prefix));
        ASSERT_EQ(std::count(run.report.begin(), run.report.end(), '\n'), 1) << run.report;
        const std::string reason = run.report.substr(prefix.size());
        const std::string place = reason[0] == '/' ? reason.substr(0, reason.find(": ")) : "";
        EXPECT_EQ(v.pointer.compare(0, place.size(), place), 0) << reason;
        EXPECT_GE(place.size(), objectAbove(scene, v.pointer).size()) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(SceneImport, FaultyValues, testing::ValuesIn(parts),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
