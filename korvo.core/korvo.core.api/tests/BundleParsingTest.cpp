#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.bundle/tests/WorkingDirectory.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.core.api/tests/FormattedErrors.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"

namespace fs = std::filesystem;
using Korvo::Core::Api::KorvoContext;
using KorvoTest::LogCapture;
using KorvoTest::TempTree;
using KorvoTest::WorkingDirectory;
using KorvoTest::formatted;

namespace {

// Hands the imported file's text to the Korvo parser, remembering each call.
class TextPlugin : public Korvo::Plugin {
public:
    std::shared_ptr<Korvo::Document> parse(const std::string& key, std::shared_ptr<Korvo::Import> importNode,
                                           Korvo::ErrorReporter& reporter) override {
        keys.push_back(key);
        imports.push_back(importNode);
        return Korvo::Parser::parseDocument(key, "plugin:" + importNode->getPath(), reporter);
    }
    std::vector<std::string> extensions() override { return {".fake"}; }
    void setPrecision(int) override {}
    bool keyShouldBeSource() override { return true; }

    std::vector<std::string> keys;
    std::vector<std::shared_ptr<Korvo::Import>> imports;
};

std::string describe(const Korvo::DocumentContext& context, const fs::path& root) {
    std::string path = context.path.is_absolute() ? context.path.lexically_relative(root).generic_string()
                                                  : context.path.generic_string();
    std::string ns;
    for (const auto& segment : context.document->getNamespace()) {
        ns += "/" + segment;
    }
    return context.bundle->name + " " + path + " [" + ns + "]";
}

std::vector<std::string> describeAll(KorvoContext& ctx, const fs::path& root) {
    std::vector<std::string> result;
    for (const auto& context : ctx.internal->documents()) {
        result.push_back(describe(*context, root));
    }
    return result;
}

std::vector<unsigned long> codes(KorvoContext& ctx) {
    std::vector<unsigned long> result;
    for (const auto& error : ctx.getErrors()) {
        result.push_back(error->getErrorCode());
    }
    return result;
}

} // namespace

TEST(BundleParsing, NamespacesComeFromTheBundleNameAndSubDirectories) {
    TempTree tree;
    tree.bundle("b/P3", "Physics3D");
    tree.write("b/P3/Base.korvo", "Base:\n    v is Int: 1\n");
    tree.write("b/P3/Bodies/Rigid/Body.korvo", "Body:\n    v is Int: 1\n");
    tree.bundle("b/Anon", "");
    tree.write("b/Anon/sub/x.korvo", "X:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    ctx.internal->parseString("Model:\n    v is Int: 1\n");
    EXPECT_EQ(describeAll(ctx, tree.root), (std::vector<std::string>{
                                               "<default> <no file> []",
                                               " b/Anon/sub/x.korvo [//sub]",
                                               "Physics3D b/P3/Base.korvo [/Physics3D]",
                                               "Physics3D b/P3/Bodies/Rigid/Body.korvo [/Physics3D/Bodies/Rigid]",
                                           }));
    EXPECT_EQ(formatted(ctx), "");
}

// A bundle's documents build on the bundles it names, so those come along
// too, however deep, a cycle of dependencies included; a bundle nothing
// leads to stays out.
TEST(BundleParsing, FileInABundleLoadsTheBundlesItsDependenciesBuildOn) {
    TempTree tree;
    tree.bundle("b/A", "A", "\"B\", \"Missing\"");
    tree.bundle("b/B", "B", "\"C\"");
    tree.bundle("b/C", "C", "\"A\"");
    tree.bundle("b/D", "D");
    tree.write("b/A/app.korvo", "App is B.BModel:\n    v is Int: 1\n");
    tree.write("b/B/b.korvo", "BModel is C.CModel:\n    u is Int: 2\n");
    tree.write("b/C/c.korvo", "CModel:\n    w is Int: 3\n");
    tree.write("b/D/d.korvo", "DModel:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    auto root = Korvo::Core::Api::loadModelFromFile(tree / "b/A/app.korvo", std::nullopt, ctx);
    EXPECT_EQ(formatted(ctx), "");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->toJson(), "{\"w\":3,\"u\":2,\"v\":1}");
    EXPECT_EQ(describeAll(ctx, tree.root),
              (std::vector<std::string>{"A b/A/app.korvo [/A]", "B b/B/b.korvo [/B]", "C b/C/c.korvo [/C]"}));
}

TEST(BundleParsing, FileOutsideEveryBundleSeesEveryBundleUnderTheDefaultConfiguration) {
    TempTree tree;
    tree.bundle("b/A", "A");
    tree.bundle("b/B", "B");
    tree.write("b/A/a.korvo", "AModel:\n    v is Int: 1\n");
    tree.write("b/B/b.korvo", "BModel:\n    v is Int: 1\n");
    auto model = tree.write("free/m.korvo", "M:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    auto document = ctx.internal->parseFile(model);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(describeAll(ctx, tree.root), (std::vector<std::string>{
                                               "<default> free/m.korvo []",
                                               "A b/A/a.korvo [/A]",
                                               "B b/B/b.korvo [/B]",
                                           }));
    auto& modelContext = *ctx.internal->documents()[0];
    EXPECT_EQ(modelContext.bundle->dependencies, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(modelContext.bundle->configPath.empty());
}

TEST(BundleParsing, BundleReachedThroughTwoSpellingsLoadsOnce) {
    TempTree tree;
    tree.bundle("B", "B");
    tree.write("B/m.korvo", "M:\n    v is Int: 1\n");
    tree.write("B/other.korvo", "Other:\n    v is Int: 1\n");
    WorkingDirectory cwd(tree.root);
    KorvoContext ctx({"."});
    auto document = ctx.internal->parseFile("./B/m.korvo");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(describeAll(ctx, tree.root), (std::vector<std::string>{"B ./B/m.korvo [/B]", "B ./B/other.korvo [/B]"}));
}

// The bundle path names the bundle's own directory and the model file is
// named through a link to it: the bundle is read once, under the path of the
// bundle path, and the model file is its document all the same.
TEST(BundleParsing, ModelFileNamedThroughALinkIsTheBundlesDocument) {
    TempTree tree;
    tree.bundle("B", "B");
    tree.write("B/m.korvo", "M:\n    v is Int: 1\n");
    tree.write("B/sub/other.korvo", "Other:\n    v is Int: 1\n");
    fs::create_directory_symlink(tree / "B", tree / "L");
    KorvoContext ctx({(tree / "B").string()});
    auto document = ctx.internal->parseFile(tree / "L/m.korvo");
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->findFirstMember("M"), nullptr);
    EXPECT_EQ(describeAll(ctx, tree.root),
              (std::vector<std::string>{"B B/m.korvo [/B]", "B B/sub/other.korvo [/B/sub]"}));
}

TEST(BundleParsing, MissingModelFileIsErrorThirtyThousandNineAlone) {
    TempTree tree;
    KorvoContext ctx(std::vector<std::string>{});
    auto missing = tree / "nowhere.korvo";
    EXPECT_EQ(Korvo::Core::Api::loadModelFromFile(missing, std::nullopt, ctx), nullptr);
    ASSERT_EQ(ctx.getErrors().size(), 1u);
    const auto& error = *ctx.getErrors()[0];
    EXPECT_EQ(error.getErrorCode(), Korvo::SemanticError::FileNotFound);
    EXPECT_EQ(error.getLine(), 0u);
    EXPECT_EQ(error.getColumn(), 0u);
    EXPECT_EQ(error.getSourceId(), missing.string());
    EXPECT_EQ(Korvo::Core::Api::parseFromFile(missing, ctx).first, nullptr);
}

TEST(BundleParsing, FileInABundleThatTheBundleDoesNotListIsReadAsOneOfItsFiles) {
    TempTree tree;
    tree.bundle("B", "B");
    tree.write("B/Part.korvo", "Part:\n    w is Int: 2\n");
    auto text = tree.write("B/notes.txt", "M:\n    p is Part\n    v is Int: 1\n");
    KorvoContext ctx(std::vector<std::string>{});
    auto root = Korvo::Core::Api::loadModelFromFile(text, std::nullopt, ctx);
    EXPECT_EQ(formatted(ctx), "");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->toJson(), "{\"v\":1,\"p\":{\"w\":2}}") << "it sees the models of its bundle";
    EXPECT_EQ(describeAll(ctx, tree.root), (std::vector<std::string>{"B B/notes.txt [/B]", "B B/Part.korvo [/B]"}));
}

TEST(BundleParsing, ABundlesConfigurationGivenAsTheModelFileIsRefusedInPlainWords) {
    TempTree tree;
    tree.bundle("B", "B");
    tree.bundle("B/sub", "S");
    const std::pair<fs::path, const char*> cases[] = {{tree / "B/config.korvo", "B"},
                                                      {tree / "B/sub/config.korvo", "S"}};
    for (const auto& [file, bundle] : cases) {
        KorvoContext ctx(std::vector<std::string>{});
        try {
            Korvo::Core::Api::loadModelFromFile(file, std::nullopt, ctx);
            ADD_FAILURE() << "no exception for " << file;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      file.string() + " is the configuration file of bundle " + bundle + ", not a model file");
        }
    }
}

TEST(BundleParsing, DirectoryGivenAsTheModelFileIsRefusedAsADirectory) {
    TempTree tree;
    tree.bundle("B", "B");
    tree.write("B/m.korvo", "M:\n    v is Int: 1\n");
    tree.write("plain/m.korvo", "M:\n    v is Int: 1\n");
    for (const fs::path& directory : {tree / "B", tree / "plain"}) {
        KorvoContext ctx(std::vector<std::string>{});
        try {
            Korvo::Core::Api::loadModelFromFile(directory, std::nullopt, ctx);
            ADD_FAILURE() << "no exception for " << directory;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), directory.string() + " is a directory, not a model file");
        }
        EXPECT_EQ(formatted(ctx), "") << directory;
    }
}

TEST(BundleParsing, ImportsGoToThePluginOfTheirExtension) {
    TempTree tree;
    tree.bundle("b/A", "A");
    auto robot = tree.write("robot.fake", "Robot:\n    v is Int: 1\n");
    tree.write("b/A/sub/uses.korvo", "import \"" + robot.string() + "\" as Parts.Arm.Robot\nUser:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    auto plugin = std::make_shared<TextPlugin>();
    Korvo::Core::Api::registerPlugin(plugin, ctx);
    LogCapture log;
    ctx.internal->parseString("Model:\n    v is Int: 1\n");
    EXPECT_EQ(describeAll(ctx, tree.root), (std::vector<std::string>{
                                               "<default> <no file> []",
                                               "A b/A/sub/uses.korvo [/A/sub]",
                                               "<default> robot.fake [/A/sub/Parts/Arm]",
                                           }));
    EXPECT_EQ(plugin->keys, (std::vector<std::string>{"Robot:\n    v is Int: 1\n"}));
    auto& imported = *ctx.internal->documents()[2];
    EXPECT_EQ(imported.source, "Robot:\n    v is Int: 1\n");
    EXPECT_EQ(imported.path, robot);
    EXPECT_EQ(plugin->imports[0]->getOwningDocument(), ctx.internal->documents()[1]->document);
    EXPECT_TRUE(log.contains("[debug] Parsing imported document " + robot.string()));
    EXPECT_EQ(formatted(ctx), "");
}

TEST(BundleParsing, UnhandledAndMissingImportsAreReported) {
    TempTree tree;
    auto model = tree.write("other.korvo", "Other:\n    v is Int: 1\n");
    auto bare = tree.write("noextension", "");
    auto missing = tree / "absent.fake";
    const std::string text = "import \"" + model.string() + "\" as O\n" +
                             "import \"" + bare.string() + "\" as N\n" +
                             "import \"" + missing.string() + "\" as M\n" + "Model:\n    v is Int: 1\n";
    KorvoContext ctx(std::vector<std::string>{});
    Korvo::Core::Api::registerPlugin(std::make_shared<TextPlugin>(), ctx);
    LogCapture log;
    ctx.internal->parseString(text);
    EXPECT_EQ(codes(ctx), (std::vector<unsigned long>{Korvo::SyntaxError::NoPluginForImport,
                                                      Korvo::SyntaxError::NoPluginForImport,
                                                      Korvo::SyntaxError::ImportedFileNotFound}));
    const auto& errors = ctx.getErrors();
    EXPECT_EQ(errors[0]->getLine(), 1u);
    EXPECT_EQ(errors[0]->getColumn(), 8u);
    EXPECT_EQ(errors[0]->getSourceId(), "<no file>");
    EXPECT_EQ(errors[2]->getLine(), 3u);
    auto notFound = std::dynamic_pointer_cast<Korvo::StringParameterError>(errors[2]);
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->getStringParameter(), missing.string());
    EXPECT_FALSE(log.contains("Parsing imported document " + missing.string()));
    EXPECT_EQ(ctx.internal->documents().size(), 1u);
}

TEST(BundleParsing, DocumentHandedInIsAddedAfterTheParse) {
    TempTree tree;
    tree.bundle("b/A", "A");
    tree.write("b/A/a.korvo", "AModel:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    Korvo::ErrorReporter reporter;
    auto given = Korvo::Parser::parseDocument("Given:\n    v is Int: 1\n", "mine", reporter);
    EXPECT_EQ(ctx.internal->parseBundlesWithDocument(given), given);
    auto& documents = ctx.internal->documents();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1]->document, given);
    EXPECT_EQ(documents[1]->path, "<document>");
    EXPECT_EQ(documents[1]->source, "<no file>");
    EXPECT_EQ(documents[1]->bundle->dependencies, (std::vector<std::string>{"A"}));
}

TEST(BundleParsing, ParseEntryPointsListEveryDocumentOfTheContext) {
    TempTree tree;
    tree.bundle("b/A", "A");
    tree.write("b/A/a.korvo", "AModel:\n    v is Int: 1\n");
    KorvoContext ctx({(tree / "b").string()});
    auto [document, all] = Korvo::Core::Api::parseFromString("Text:\n    v is Int: 1\n", ctx);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], document);
    EXPECT_EQ(document->getSourceId(), "<no file>");

    auto bundleOf = ctx.internal->parseBundle(tree / "b/A/a.korvo");
    ASSERT_TRUE(bundleOf.has_value());
    EXPECT_EQ(bundleOf->name, "A");
    EXPECT_FALSE(ctx.internal->parseBundle(tree.root).has_value());
}

namespace {

// Files that may be there but cannot be reached: behind a loop of links, or
// in a folder the user may not enter (closed in the child process, which
// gives up a test runner's right to enter it anyway).
struct UnreachableFile {
    const char* name;
    std::function<fs::path(const TempTree&)> make;  // the unreachable file
    std::string folderToClose;                      // relative to the tree
    std::string why;
};

const UnreachableFile unreachableFiles[] = {
    {"BehindALoopOfLinks",
     [](const TempTree& tree) {
         fs::create_symlink(tree / "b.fake", tree / "a.fake");
         fs::create_symlink(tree / "a.fake", tree / "b.fake");
         return tree / "a.fake";
     },
     "", "Too many levels of symbolic links"},
    {"InAFolderClosedToTheUser",
     [](const TempTree& tree) { return tree.write("closed/robot.fake", "Robot:\n    v is Int: 1\n"); }, "closed",
     "Permission denied"},
};

class UnreachableFiles : public testing::TestWithParam<UnreachableFile> {
protected:
    // What `work` reports from a child process in which the folder is closed.
    std::string reportOf(const std::function<std::string()>& work) {
        const UnreachableFile& c = GetParam();
        const KorvoTest::ChildRun run = KorvoTest::inChild([&] {
            if (!c.folderToClose.empty() &&
                (!KorvoTest::loseFileAccessOverride() || ::chmod((tree / c.folderToClose).c_str(), 0) != 0)) {
                return std::string("cannot close the folder");
            }
            return work();
        });
        if (!c.folderToClose.empty()) {
            fs::permissions(tree / c.folderToClose, fs::perms::owner_all);
        }
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        return run.report;
    }

    TempTree tree;
    const fs::path file = GetParam().make(tree);
};

TEST_P(UnreachableFiles, AreUnreadableAtTheirImport) {
    const std::string report = reportOf([&] {
        KorvoContext ctx(std::vector<std::string>{});
        Korvo::Core::Api::registerPlugin(std::make_shared<TextPlugin>(), ctx);
        ctx.internal->parseString("Model:\n    v is Int: 1\nimport \"" + file.string() + "\" as Robot\n");
        return formatted(ctx);
    });
    EXPECT_EQ(report, "<no file>:3:8 Imported file \"" + file.string() + "\" could not be read: " + GetParam().why +
                          "\n");
}

TEST_P(UnreachableFiles, AsTheModelFileCannotBeOpened) {
    const fs::path model = file.parent_path() / "model.korvo";
    if (!GetParam().folderToClose.empty()) {
        tree.write(GetParam().folderToClose + "/model.korvo", "M:\n    v is Int: 1\n");
    }
    const std::string report = reportOf([&] {
        KorvoContext ctx(std::vector<std::string>{});
        try {
            Korvo::Core::Api::loadModelFromFile(GetParam().folderToClose.empty() ? file : model, std::nullopt, ctx);
        } catch (const std::runtime_error& error) {
            return error.what() + std::string("\n") + formatted(ctx);
        }
        return "no exception\n" + formatted(ctx);
    });
    const fs::path opened = GetParam().folderToClose.empty() ? file : model;
    EXPECT_EQ(report, "Failed to open file \"" + opened.string() + "\": " + GetParam().why + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, UnreachableFiles, testing::ValuesIn(unreachableFiles),
                         [](const testing::TestParamInfo<UnreachableFile>& info) { return info.param.name; });

}  // namespace
