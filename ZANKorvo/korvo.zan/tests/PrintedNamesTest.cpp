// A robot's mesh named with double quotes, as another tool may name it:
// the model text that parseWithPlugin prints names the same file and loads
// with its mesh, or, for a name that no string of model text can hold, the
// printing is refused with the reason. Each case runs in a process of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zanSDK/Simulation.h"

// Named, as the tests of this folder share unity sources.
namespace PrintedNames {

std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    return escaped;
}

// The robot's one link holds a tetrahedron read from the file `mesh`; the
// report says what the printed text names and how it loads.
std::string printAndLoad(const KorvoTest::TempTree& tree, const std::string& mesh) {
    tree.write(mesh, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    const std::string urdf =
        tree.write("robot.urdf", "<robot name=\"r\"><link name=\"a\"><inertial><mass value=\"1\"/><inertia ixx=\"1\" "
                                 "ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/></inertial><collision><geometry>"
                                 "<mesh filename=\"" +
                                     xmlEscaped(mesh) + "\"/></geometry></collision></link></robot>\n")
            .string();
    const std::string text =
        KorvoZan::parseWithPlugin(std::make_shared<Korvo::Plugins::Urdf::UrdfPlugin>(), urdf);
    auto [robot, errors] = KorvoZan::parse_and_evaluate_string(KorvoTest::bundles, text, "r");
    const std::string path = robot ? robot->getString("a.contact_geometry.path") : "no robot";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), text, KorvoTest::bundles, "r");
    std::string report = "names " + path + ", loads with " + std::to_string(result.errors().size()) + " errors";
    KorvoZan::ZanKorvoErrorFormatter formatter;
    for (const auto& error : result.errors()) report += "; " + formatter.format(*error);
    return report;
}

struct Case {
    const char* mesh;
    bool printable;
};

TEST(PrintedMeshNames, NameTheSameFileOrAreRefusedSayingWhy) {
    // A name that ends in a quote has no ".obj" ending, so the import skips
    // that mesh before anything prints it.
    const Case cases[] = {{"m\"x.obj", true}, {"m\"\"x.obj", true}, {"\"m.obj", true}, {"m\"\"\"x.obj", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        KorvoTest::TempTree tree;
        const KorvoTest::ChildRun run = KorvoTest::inChild([&] { return printAndLoad(tree, c.mesh); });
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        const std::string file = (tree / c.mesh).string();
        EXPECT_EQ(run.report, c.printable ? "names " + file + ", loads with 0 errors"
                                          : "threw The string " + file +
                                                " cannot be written in model text: no string holds three double "
                                                "quotes in a row or a double quote at its end, and a one-line string "
                                                "holds no double quote at all");
    }
}

}  // namespace PrintedNames
