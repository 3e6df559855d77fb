/*
 * Writes config.korvo texts into temporary trees and checks what readKorvoConfig makes of them: an
 * exception whose text carries path, line and column, or a BundleConfig with name, dependencies
 * and model files. The model files come from the directory around the configuration, so those
 * tests lay out a tree there and compare paths relative to the bundle's root. A syntax error need
 * not end the reading; it can show up as a logged warning instead.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "korvo.bundle/KorvoConfigReader.h"
#include "korvo.bundle/tests/TempTree.h"

namespace fs = std::filesystem;
using Korvo::Bundle::BundleConfig;
using Korvo::Bundle::readKorvoConfig;
using KorvoTest::LogCapture;
using KorvoTest::TempTree;

namespace {

// Returns the message so that it can be compared whole. If nothing is thrown, the placeholder
// makes the comparison fail with a readable text. Errors of std::filesystem are caught too, since
// they derive from std::runtime_error.
std::string failureOf(const fs::path& config) {
    try {
        readKorvoConfig(config);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<no failure>";
}

// Works on the text of the paths without asking the disk, so a file reached through a link keeps
// the link's name, which the link tests depend on.
std::vector<std::string> relativeFiles(const BundleConfig& config, const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& file : config.files) {
        files.push_back(file.lexically_relative(root).generic_string());
    }
    return files;
}

} // namespace

TEST(KorvoConfigReader, MalformedConfigurationsFailWithTheirExactTexts) {
    struct Case {
        const char* text;
        const char* message; // after "<path>:"
    };
    // Lines and columns count from 1. The leading newline in the fifth case moves the block to
    // 2:1. In the last, four spaces, the twelve letters of "dependencies", a colon and a space put
    // the value at column 19.
    const Case cases[] = {
        {"", "1:1 Missing \"config is BundleConfig:\""},
        {"# only a comment\n", "1:1 Missing \"config is BundleConfig:\""},
        {"name is String: \"A\"\n", "1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own"},
        {"import \"x.urdf\" as X\nconfig is BundleConfig:\n    name: \"A\"\n",
         "1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own"},
        {"\nconfig is BundleConfig:\n    dependencies: []\n", "2:1 BundleConfig must contain a name"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: \"B\"\n", "3:19 Dependencies must be array"},
    };
    for (const auto& c : cases) {
        TempTree tree;
        auto config = tree.write("A/config.korvo", c.text);
        EXPECT_EQ(failureOf(config), config.string() + ":" + c.message) << c.text;
    }
}

TEST(KorvoConfigReader, ValuesThatAreNoConstantsAreRejectedAtTheirPosition) {
    TempTree tree;
    auto name = tree.write("A/config.korvo", "config is BundleConfig:\n    name: other.name\n");
    EXPECT_EQ(failureOf(name), name.string() + ":2:11 BundleConfig name must be a constant");
    auto dependency = tree.write("B/config.korvo", "config is BundleConfig:\n    name: \"B\"\n    dependencies: [\"A\", x.y]\n");
    // The position is that of the offending element, not of the array: the bracket is at column
    // 19, "A" with its quotes takes 20 to 22, and x.y starts at 25.
    EXPECT_EQ(failureOf(dependency), dependency.string() + ":3:25 Dependency must be a constant");
}

TEST(KorvoConfigReader, ReadsNameAndDependenciesAndIgnoresTheRest) {
    TempTree tree;
    // Starts with a UTF-8 byte order mark, which must not disturb the parse. The block is accepted
    // although it is called "settings" and has another type, and a triple-quoted string gives the
    // same value as a plain one.
    auto config = tree.write("A/config.korvo",
                             "\xEF\xBB\xBF"
                             "settings is Something:\n"
                             "    .note: \"ignored\"\n"
                             "    other: 3\n"
                             "    name: \"Alpha\"\n"
                             "    dependencies: [\"Math\", \"\"\"Physics\"\"\"]\n"
                             "Ignored:\n");
    auto bundle = readKorvoConfig(config);
    EXPECT_EQ(bundle.name, "Alpha");
    EXPECT_EQ(bundle.configPath, config);
    EXPECT_EQ(bundle.dependencies, (std::vector<std::string>{"Math", "Physics"}));
    // The configuration is the one file in the directory, and it is not listed among the model
    // files.
    EXPECT_TRUE(bundle.files.empty());
}

TEST(KorvoConfigReader, NumberNameGivesEmptyNameAndEmptyArrayNoDependencies) {
    TempTree tree;
    auto bundle = readKorvoConfig(tree.write("A/config.korvo", "config is BundleConfig:\n    name: 42\n    dependencies: []\n"));
    // 42 passes as a constant, unlike other.name above, but it is no string, so the name is left
    // empty and no error is thrown.
    EXPECT_EQ(bundle.name, "");
    EXPECT_TRUE(bundle.dependencies.empty());
}

TEST(KorvoConfigReader, SyntaxErrorsAreLoggedAsWarningsWithTheirPosition) {
    TempTree tree;
    auto config = tree.write("A/config.korvo", "config is BundleConfig:\n    name: \"A\"\n    broken: = =\n");
    LogCapture log;
    auto bundle = readKorvoConfig(config);
    EXPECT_EQ(bundle.name, "A");
    // Matches up to the line number, leaving the column and the parser's wording open.
    EXPECT_TRUE(log.contains("[warning] " + config.string() + ":3:")) << log.text();
}

TEST(KorvoConfigReader, CollectsModelFilesDepthFirstInSortedOrder) {
    TempTree tree;
    auto config = tree.bundle("A", "A");
    // The order here is deliberately not the expected one. ".korvo" is left out because
    // std::filesystem sees a name with a leading dot and no extension, and "upper.KORVO" because
    // case counts. A config.korvo in a sub-directory is collected like other model files.
    for (const char* file : {"z.korvo", "b/y.korvo", "b/c/x.korvo", "a.korvo", "sub/config.korvo", ".korvo",
                             "upper.KORVO", "backup.korvo.bak", "notes.txt", ".hidden.korvo", "dir.korvo/inner.korvo"}) {
        tree.write(std::string("A/") + file, "");
    }
    auto bundle = readKorvoConfig(config);
    EXPECT_EQ(relativeFiles(bundle, tree / "A"),
              (std::vector<std::string>{".hidden.korvo", "a.korvo", "b/c/x.korvo", "b/y.korvo", "dir.korvo/inner.korvo",
                                        "sub/config.korvo", "z.korvo"}));
}

TEST(KorvoConfigReader, SymbolicLinkCyclesAreWalkedOnce) {
    TempTree tree;
    auto config = tree.bundle("A", "A");
    tree.write("A/m.korvo", "");
    tree.write("A/sub/n.korvo", "");
    fs::create_directory_symlink(tree / "A", tree / "A/sub/loop");
    fs::create_directory_symlink(tree / "A/sub", tree / "A/sub2");
    auto bundle = readKorvoConfig(config);
    // Walking a directory again would add paths such as sub/loop/m.korvo or sub2/n.korvo. The name
    // "sub" sorts before "sub2", so n.korvo is listed under the real directory.
    EXPECT_EQ(relativeFiles(bundle, tree / "A"), (std::vector<std::string>{"m.korvo", "sub/n.korvo"}));
}

// A file reached through a link is collected once, under the first path in
// sorted order; a link to the configuration is no model file; a link out of
// the bundle is walked like a directory of it.
TEST(KorvoConfigReader, LinkedFilesAreCollectedOnceAndLinkedDirectoriesWalked) {
    TempTree tree;
    auto config = tree.bundle("A", "A");
    tree.write("A/m.korvo", "");
    tree.write("outside/x.korvo", "");
    fs::create_symlink(tree / "A/m.korvo", tree / "A/alias.korvo");
    fs::create_symlink(tree / "A/config.korvo", tree / "A/settings.korvo");
    fs::create_directory_symlink(tree / "outside", tree / "A/ext");
    auto bundle = readKorvoConfig(config);
    // "alias.korvo" sorts before "m.korvo", so the link's path is kept and the real file's is
    // dropped.
    EXPECT_EQ(relativeFiles(bundle, tree / "A"), (std::vector<std::string>{"alias.korvo", "ext/x.korvo"}));
}

TEST(KorvoConfigReader, UnreadableConfigurationThrowsTheFileError) {
    TempTree tree;
    EXPECT_THROW(readKorvoConfig(tree / "missing/config.korvo"), std::runtime_error);
}
