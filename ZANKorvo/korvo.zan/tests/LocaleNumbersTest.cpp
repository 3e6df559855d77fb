// Numbers read and written by every reader and writer of the system in a
// process whose locale writes a decimal comma and groups thousands (as GUI
// programs and many scripts choose with setlocale(LC_ALL, "")): each gives
// the same numbers as in the "C" locale. Each case runs in a child process
// of its own, which alone enters the locale.

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/DecimalCommaLocale.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Trimesh.h"
#include "zanIO/ReadFile.h"
#include "zanIO/WriteFile.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"
#include "zanUtil/TrimeshReaderWriter.h"

// Named, as the tests of this folder share unity sources.
namespace LocaleNumbers {

namespace fs = std::filesystem;

// A number as the "C" locale writes it, shortest form.
std::string text(double value) {
    // std::to_chars ignores the locale, so the report itself can't bring in a comma. The shortest
    // form of a double needs at most 24 characters. No terminating zero is written, hence the
    // string is built from the two pointers.
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Gives an empty string if the file can't be opened. The content is copied as characters and no
// number is parsed, so the locale has no say in it.
std::string fileText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The lines of `text` that hold `piece`, each ended by a line feed.
std::string linesWith(const std::string& text, const std::string& piece) {
    // A last line without a line feed gets one too, and a line that holds `piece` several times is
    // taken once.
    std::istringstream in(text);
    std::string found;
    for (std::string line; std::getline(in, line);) {
        if (line.find(piece) != std::string::npos) found += line + "\n";
    }
    return found;
}

// A body at (0.25, 0, 1500) with a box 0.5 wide, in an assembly.
zanSDK::AssemblyRef sceneWithABody() {
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly("scene");
    zan::RigidBodyRef body = new zan::RigidBody("b");
    // 0.25 would show a decimal comma and 1500 a thousands separator, so one position tests both.
    body->setPosition(0.25, 0, 1500);
    // The box takes half extents: 0.25 here is the 0.5 that the export prints as size.x.
    body->add(new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(0.25, 0.25, 0.25))));
    assembly->add(body.get());
    return assembly;
}

std::string modelText(const KorvoTest::TempTree&) {
    auto [object, errors] = KorvoZan::parse_and_evaluate_string(
        KorvoTest::bundles, "M:\n    r is Real: 0.25\n    e is Real: 1.5e3\n    n is Int: 1234567\n", "M");
    // Puts the error count first and allows for a null object, so a failed parse shows up as
    // readable text in the comparison instead of ending the child.
    return std::to_string(errors.size()) + " errors " + (object ? object->toJson() : "no object");
}

std::string robotDescription(const KorvoTest::TempTree& tree) {
    const fs::path urdf = tree.write(
        "robot.urdf",
        "<robot name=\"r\"><link name=\"a\"><inertial><mass value=\"0.25\"/><inertia ixx=\"0.5\" ixy=\"0\" ixz=\"0\" "
        "iyy=\"0.5\" iyz=\"0\" izz=\"0.5\"/></inertial></link><link name=\"b\"/><joint name=\"j\" type=\"revolute\">"
        "<origin xyz=\"0.25 0 1.5e3\"/><parent link=\"a\"/><child link=\"b\"/><axis xyz=\"0 0 1\"/>"
        "<limit lower=\"-0.25\" upper=\"0.75\" effort=\"2.5\" velocity=\"1.5\"/></joint></robot>\n");
    const std::string printed =
        KorvoZan::parseWithPlugin(std::make_shared<Korvo::Plugins::Urdf::UrdfPlugin>(), urdf.string());
    // Lines come grouped by piece, masses first, then positions, then ranges, whatever their order
    // in the document. The expected text follows this grouping.
    return linesWith(printed, "inertia.mass") + linesWith(printed, "end.position") + linesWith(printed, "range.");
}

// Writing and reading happen in the same locale, so a comma written and read back as a comma would
// still give the right position. Looking for "0.25" in the file's text catches that: the report
// would end in "written 0".
std::string sceneFile(const KorvoTest::TempTree& tree) {
    const std::string file = (tree / "scene.zan").string();
    if (!zanIO::writeFile(file, nullptr, sceneWithABody().get())) return "not written";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zanSDK::AssemblyRef read = new zanSDK::Assembly();
    std::string error;
    if (!zanIO::readFile(file, simulation.get(), read.get(), zanIO::SELECT_ALL, error)) return "not read: " + error;
    const zan::Vec3 at = read->getRigidBodies().at(0)->getPosition();
    return "read at " + text(at[0]) + " " + text(at[1]) + " " + text(at[2]) + ", written " +
           std::to_string(fileText(file).find("0.25") != std::string::npos);
}

// A fan of 1,001 triangles, so that the faces name vertex numbers past 1,000.
std::string meshFile(const KorvoTest::TempTree& tree) {
    zan::Vec3Vector vertices = {{0.25, 0, 1500}};
    zan::UInt32Vector indices;
    // Vertex 0 is the hub and the loop adds 1002 more, 1003 in all. A triangle needs the previous
    // rim vertex, so they start at i = 2, which makes 1001.
    for (zan::UInt32 i = 1; i <= 1002; ++i) {
        vertices.push_back({double(i), 0.5 * (i % 2), 0});
        if (i >= 2) indices.insert(indices.end(), {0, i - 1, i});
    }
    zan::ref_ptr<zanCollide::Trimesh> mesh = new zanCollide::Trimesh(vertices, indices);
    const std::string file = (tree / "fan.obj").string();
    if (!zanUtil::TrimeshReaderWriter::exportTrimesh(mesh.get(), file)) return "not written";
    const std::string written = fileText(file);
    std::string error;
    auto read = zanUtil::TrimeshReaderWriter::createTrimesh(file, 0, zan::Matrix3x3(), zan::Vec3(), &error);
    // Adds the file's first line to the message, which shows how its numbers were written.
    if (!read) return written.substr(0, written.find('\n')) + " not read: " + error;
    const zan::Vec3& first = read->getVertices().at(0);
    // The last triangle is (0, 1001, 1002) and OBJ counts vertices from 1, so it reads "f 1 1002
    // 1003". The piece cut out runs to the end of the file and brings its own line feed, which is
    // why "read" starts a new line.
    return "first line " + written.substr(0, written.find('\n')) + ", last face " +
           written.substr(written.rfind("f ")) + "read " + std::to_string(read->getVertices().size()) +
           " vertices, the first at " + text(first[0]) + " " + text(first[1]) + " " + text(first[2]);
}

std::string exportedText(const KorvoTest::TempTree&) {
    // The 3 appears in the expected lines as three decimals, as in 0.250.
    const std::string exported = KorvoZan::ZanToKorvoMapper(nullptr, KorvoZan::ZanToKorvoTrimeshMode::INLINE, 3)
                                     .assemblyToKorvo(sceneWithABody());
    // A grouped "1,500" or a "0,250" would not match these pieces, so a wrongly written number
    // shows as a missing line.
    return linesWith(exported, "0.250") + linesWith(exported, "1500") + linesWith(exported, "size.x");
}

// `work` returns its findings as one string, because it runs in a child process and the parent
// compares only that report.
struct Case {
    const char* name;
    std::function<std::string(const KorvoTest::TempTree&)> work;
    std::string expected;
};

// The expected texts are fixed, so both runs are checked against known numbers and not just
// against each other, where a shared mistake would pass.
const Case cases[] = {
    {"ModelTextAndTheObjectsJson", modelText, "0 errors {\"n\":1234567,\"e\":1500,\"r\":0.25}"},
    {"RobotDescriptionAndItsPrintedDocument", robotDescription,
     "    b.inertia.mass: 0.0000025000\n"
     "    inertia.mass: 0.2500000000\n"
     "    end.position.x: 0.2500000000\n"
     "    end.position.y: 0.0000000000\n"
     "    end.position.z: 1500.0000000000\n"
     "    j.range.start: -0.2500000000\n"
     "    j.range.end: 0.7500000000\n"},
    {"SceneFileWrittenAndRead", sceneFile, "read at 0.25 0 1500, written 1"},
    {"MeshFileWrittenAndRead", meshFile,
     "first line v 0.25 0 1500, last face f 1 1002 1003\nread 1003 vertices, the first at 0.25 0 1500"},
    {"ExportedText", exportedText,
     "        local_transform.position.x: 0.250\n"
     "        local_transform.position.z: 1500.000\n"
     "    size.x: 0.500\n"},
};

// Google Test finds this by argument-dependent lookup and shows the case's name; without it, it
// would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EveryReaderAndWriter : public testing::TestWithParam<Case> {
protected:
    // Built once: localedef takes about a second.
    static void SetUpTestSuite() { decimalComma = std::make_unique<KorvoTest::DecimalCommaLocale>(); }
    // Frees the locale when the suite's last test is done, and not at the static's destruction
    // when the program exits.
    static void TearDownTestSuite() { decimalComma.reset(); }
    static std::unique_ptr<KorvoTest::DecimalCommaLocale> decimalComma;
};

std::unique_ptr<KorvoTest::DecimalCommaLocale> EveryReaderAndWriter::decimalComma;

TEST_P(EveryReaderAndWriter, GivesTheSameNumbersWhenTheLocaleWritesADecimalComma) {
    ASSERT_NE(decimalComma, nullptr) << "the locale was not built";
    // Both children work in this one tree, one after the other, so the second run writes its files
    // over those of the first.
    KorvoTest::TempTree tree;
    const auto& c = GetParam();
    const KorvoTest::ChildRun inC = KorvoTest::inChild([&] { return c.work(tree); });
    const KorvoTest::ChildRun inDecimalComma = KorvoTest::inChild([&] {
        // Has to come before the work, so that each number is written and read under the comma
        // locale. The parent never enters it, which keeps later tests in this process unaffected.
        decimalComma->enter();
        return c.work(tree);
    });
    // Expectations rather than assertions, so that a crash in one child does not hide the other's
    // report.
    EXPECT_TRUE(inC.exitedCleanly()) << inC.how();
    EXPECT_TRUE(inDecimalComma.exitedCleanly()) << inDecimalComma.how();
    EXPECT_EQ(inC.report, c.expected);
    EXPECT_EQ(inDecimalComma.report, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Locale, EveryReaderAndWriter, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LocaleNumbers
