// The loading API: bundle paths, the load result with its errors, what is
// printed, validation, parsing without the engine, plugins and log levels.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Simulation.h"

namespace {

namespace fs = std::filesystem;
using KorvoTest::TempTree;

using KorvoTest::bundles;

// A model whose evaluation reports an error: `speed` names nothing.
const char* const brokenModel =
    "Broken is Physics3D.System:\n"
    "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
    "        desired_speed: speed\n";

// Each test gets its own instance, and so its own Simulation, log capture and empty `printed`.
// Tests that load a file rather than a text open and close the stdout capture themselves, as
// loadString only takes a string.
class LoadingApi : public testing::Test {
protected:
    // Captures stdout around the load alone, so that `printed` holds what this one load wrote; the
    // next call overwrites it. Google Test allows one stdout capture at a time, so a test must not
    // call this while a capture of its own is open.
    KorvoZan::Result loadString(const std::string& text) {
        testing::internal::CaptureStdout();
        auto result = KorvoZan::load_korvo_string(simulation.get(), text, bundles);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    // Counts overlapping matches too, since the search goes on one character after each hit: "aa"
    // is found twice in "aaa".
    static std::size_t count(const std::string& text, const std::string& piece) {
        std::size_t found = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
            ++found;
        }
        return found;
    }

    // Declared before the simulation, so it is constructed first and destroyed last, and is there
    // for the simulation's whole life.
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::string printed;
};

// Tries a missing entry alone and one after a good entry. In both cases the message names just the
// missing entry, in its relative form, and not the whole list.
TEST(BundlePath, MissingEntryThrowsNamingItAsWritten) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    for (const std::string& path : {std::string("no/such/bundles"), bundles + ":no/such/bundles"}) {
        try {
            KorvoZan::load_korvo_string(simulation.get(), "M:\n", path);
            // Records the failure without leaving the loop, so the other path is still tried.
            ADD_FAILURE() << "no exception for " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "No such file or directory \"no/such/bundles\" ");
        }
    }
}

TEST(BundlePath, EmptyEntryFailsNamingThePathEvenWhenEveryNamedDirectoryExists) {
    // The gap stands between two good entries, makes up the whole path, comes last, or comes
    // first. An empty path thus counts as one empty entry and not as a list of none.
    for (const std::string& path : {bundles + "::" + bundles, std::string(), bundles + ":", ":" + bundles}) {
        try {
            KorvoZan::Internal::resolve_bundle_paths(path);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const std::runtime_error& error) {
            // Here the message quotes the whole path, as an empty entry has no name of its own to
            // show.
            EXPECT_EQ(std::string(error.what()), "The bundle path \"" + path +
                                                     "\" has an empty entry: it lists bundle directories separated "
                                                     "by \":\"");
        }
    }
}

TEST(BundlePath, RelativeAndLinkedEntriesBecomeCanonical) {
    TempTree scratch;
    const fs::path link = scratch / "linked";
    // A relative link target is resolved from the link's own directory, so `bundles` has to be
    // absolute for this link to lead to it.
    fs::create_directory_symlink(bundles, link);
    const std::string canonical = fs::canonical(bundles).generic_string();
    // Goes from the working directory to the bundles, up one level and back down, which works only
    // while the last part of `bundles` is itself called "bundles".
    const std::string relative = fs::relative(bundles, fs::current_path()).string() + "/../bundles";
    // Three spellings of one directory give three equal entries: order is kept and duplicates are
    // not merged.
    EXPECT_THAT(KorvoZan::Internal::resolve_bundle_paths(link.string() + ":" + relative + ":" + bundles),
                testing::ElementsAre(canonical, canonical, canonical));
}

// The reported place 3:24 counts from 1: on the model's third line, eight spaces, the 13
// characters of `desired_speed`, a colon and a space come before `speed`, which puts it at column
// 24.
TEST_F(LoadingApi, ModelErrorsArePrintedAndGiveTheEmptyResult) {
    auto result = loadString(brokenModel);
    ASSERT_FALSE(result.errors().empty());
    // One bold red line per error.
    EXPECT_THAT(printed, testing::HasSubstr("\x1b[1m\x1b[38;2;255;000;000m<no file>:3:24 Variable \"speed\" not found\n"));
    // The colour sequence opens each error line, so equal counts mean that no error is left out or
    // printed twice.
    EXPECT_EQ(count(printed, "\x1b[1m\x1b[38;2;255;000;000m"), result.errors().size());
    EXPECT_TRUE(log.contains("Errors found - ignoring input."));
    // The evaluated object is dropped for a fresh one without type or name.
    ASSERT_NE(result.korvo_object(), nullptr);
    EXPECT_EQ(result.korvo_object()->getType(), nullptr);
    EXPECT_EQ(result.korvo_object()->getName(), "");
    ASSERT_NE(result.assembly(), nullptr);
    EXPECT_TRUE(result.assembly()->getRigidBodies().empty());
    // Even the empty result holds one nested assembly, so code that looks for an empty load can't
    // go by getAssemblies() being empty. The assertion also guards the index below.
    ASSERT_EQ(result.assembly()->getAssemblies().size(), 1u);
    EXPECT_EQ(result.assembly()->getAssemblies()[0]->getName().str(), "KorvoPowerLine");
    EXPECT_NE(result.korvo_to_zan_mapper(), nullptr);
}

TEST_F(LoadingApi, EngineErrorsFollowTheModelsWithTheLoadsSourceId) {
    // A root of no mappable class is the mapping's error 1, at its name.
    auto result = loadString("Plain is Physics3D.Charges.MateConnector\n");
    ASSERT_EQ(result.errors().size(), 1u);
    EXPECT_EQ(result.errors()[0]->getErrorCode(), 1u);
    // A mapping error from a string load carries "<unknown>", whereas the model's own errors print
    // "<no file>".
    EXPECT_EQ(result.errors()[0]->getSourceId(), "<unknown>");
    EXPECT_EQ(result.errors()[0]->getLine(), 1u);
    // Compares the whole output, which also fixes the end: the colour is reset once, after the
    // line feed.
    EXPECT_EQ(printed, "\x1b[1m\x1b[38;2;255;000;000m<unknown>:1:1 Expected Model to inherit one of Body, Geometry or "
                       "System\n\x1b[0m");

    TempTree scratch;
    const std::string file = scratch.write("plain.korvo", "Plain is Physics3D.Charges.MateConnector\n");
    testing::internal::CaptureStdout();
    auto fromFile = KorvoZan::load_korvo_file(simulation.get(), file, bundles);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(fromFile.errors().size(), 1u);
    // For a file load the source id is the path just as the caller passed it.
    EXPECT_EQ(fromFile.errors()[0]->getSourceId(), file);
}

TEST_F(LoadingApi, ResultCopiesShareTheAssembly) {
    auto result = loadString("Arm is Physics3D.System\n");
    ASSERT_TRUE(result.errors().empty());
    // Counts are compared with this starting value, since the assembly may have other holders than
    // the result.
    const int before = result.assembly()->getReferenceCount();
    {
        // The copy is shallow: it points to the same assembly and object and adds one reference,
        // which the end of this block gives back.
        KorvoZan::Result copy = result;
        EXPECT_EQ(copy.assembly(), result.assembly());
        EXPECT_EQ(copy.korvo_object(), result.korvo_object());
        EXPECT_EQ(result.assembly()->getReferenceCount(), before + 1);
    }
    EXPECT_EQ(result.assembly()->getReferenceCount(), before);
    EXPECT_EQ(result.assembly()->getName().str(), "Arm");
}

TEST_F(LoadingApi, ValidationTellsWhetherTheFileLoadsWithoutErrors) {
    TempTree scratch;
    const std::string good = scratch.write("good.korvo", "Arm is Physics3D.System\n");
    const std::string broken = scratch.write("broken.korvo", brokenModel);
    // One capture spans the four calls, as validating a broken file may print its errors.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(KorvoZan::validate_korvofile(simulation.get(), good, bundles));
    EXPECT_FALSE(KorvoZan::validate_korvofile(simulation.get(), broken, bundles));
    // A missing file and an unknown model name are answered with false, like errors in the model.
    // Only the bad bundle path further down throws, so callers have to handle both outcomes.
    EXPECT_FALSE(KorvoZan::validate_korvofile(simulation.get(), scratch.root.string() + "/missing.korvo", bundles));
    EXPECT_FALSE(KorvoZan::validate_korvofile(simulation.get(), good, bundles, "NoSuchModel"));
    testing::internal::GetCapturedStdout();
    EXPECT_THROW(KorvoZan::validate_korvofile(simulation.get(), good, "no/such/bundles"), std::runtime_error);
}

// Neither arm.korvo nor robot.urdf is created here. Getting std::invalid_argument, and not a
// complaint about the file, shows that the null check comes before the file is touched.
TEST_F(LoadingApi, NoSimulationOrPluginIsRefusedBeforeAnythingLoads) {
    const std::string model = "Arm is Physics3D.System\n";
    EXPECT_THROW(KorvoZan::load_korvo_string(nullptr, model, bundles), std::invalid_argument);
    EXPECT_THROW(KorvoZan::load_korvo_file(nullptr, "arm.korvo", bundles), std::invalid_argument);
    EXPECT_THROW(KorvoZan::validate_korvofile(nullptr, "arm.korvo", bundles), std::invalid_argument);
    EXPECT_THROW(KorvoZan::parseWithPlugin(nullptr, "robot.urdf"), std::invalid_argument);
}

TEST_F(LoadingApi, ParseAndEvaluateKeepsTheObjectAndPrintsNothing) {
    testing::internal::CaptureStdout();
    // The model name picks A although B follows it in the document. The second call passes an
    // empty name and gets the document's one model.
    auto [object, errors] = KorvoZan::parse_and_evaluate_string(bundles, "A is Physics3D.System\nB is A\n", "A");
    auto [brokenObject, brokenErrors] = KorvoZan::parse_and_evaluate_string(bundles, brokenModel, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.contains("Loading model tree from string"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getName(), "A");
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(brokenErrors.empty());
    // An object evaluated with errors is handed back as it is.
    ASSERT_NE(brokenObject, nullptr);
    // This differs from load_korvo_string, which swaps an object evaluated with errors for a blank
    // one; callers here must look at the errors before using the object.
    EXPECT_EQ(brokenObject->getName(), "Broken");
}

// A plugin that records the key it is given and makes a one-model document.
class RecordingPlugin : public Korvo::Plugin {
public:
    explicit RecordingPlugin(bool source) : source(source) {}
    std::shared_ptr<Korvo::Document> parse(const std::string& key, std::shared_ptr<Korvo::Import> importNode,
                                           Korvo::ErrorReporter& reporter) override {
        given = key;
        importPath = importNode->getPath();
        // Reports an error and still returns a document. The test expects the printed text all the
        // same, so a reported error alone does not stop the conversion.
        reporter.reportError(Korvo::Error::create(1, 0, 0, "plugin"));
        return Korvo::Parser::parseDocument("Imported is Physics3D.System:\n    speed: 2.5\n", "plugin", reporter);
    }
    std::vector<std::string> extensions() override { return {".rec"}; }
    void setPrecision(int) override {}
    // Decides what parse receives as its key: the file's text when true, the file's path when
    // false.
    bool keyShouldBeSource() override { return source; }

    bool source;
    std::string given;
    std::string importPath;
};

TEST(PluginConversion, HandsTheKeyOrTheFilesTextAndPrintsTheDocument) {
    TempTree scratch;
    // The text starts with a UTF-8 byte order mark, which must be gone when the plugin gets the
    // text: `given` is expected to be "robot text" alone.
    const std::string file = scratch.write("robot.rec", "\xEF\xBB\xBFrobot text");
    auto byPath = std::make_shared<RecordingPlugin>(false);
    auto bySource = std::make_shared<RecordingPlugin>(true);
    const std::string text = KorvoZan::parseWithPlugin(byPath, file);
    KorvoZan::parseWithPlugin(bySource, file);
    EXPECT_EQ(byPath->given, file);
    EXPECT_EQ(bySource->given, "robot text");
    // The import node carries the file's path.
    EXPECT_EQ(byPath->importPath, file);
    // The printed document ends with one line feed more than the text the plugin parsed.
    EXPECT_EQ(text, "Imported is Physics3D.System:\n    speed: 2.5\n\n");
    // Uses the plugin that wants the text, for which the file has to be read before parse can be
    // called.
    EXPECT_THROW(KorvoZan::parseWithPlugin(bySource, scratch.root.string() + "/missing.rec"), std::runtime_error);
}

TEST(LogLevel, AcceptsExactlyTheSevenNames) {
    // The level is global to the process, so it is saved here and put back at the end to keep
    // other tests unaffected.
    const auto before = spdlog::get_level();
    for (const std::string name : {"trace", "debug", "info", "warn", "error", "critical", "off"}) {
        EXPECT_NO_THROW(KorvoZan::set_log_level(name));
        EXPECT_EQ(spdlog::get_level(), spdlog::level::from_str(name)) << name;
    }
    // The loop above ends at "off". Starting again from "info" gives the refused names a known
    // level that they must leave alone.
    KorvoZan::set_log_level("info");
    // spdlog's own from_str takes "warning" and "err" and turns unknown names into off, so these
    // refusals have to come from set_log_level itself. Upper case is refused as well.
    for (const std::string name : {"warning", "err", "WARN", "Info", ""}) {
        try {
            KorvoZan::set_log_level(name);
            ADD_FAILURE() << "accepted " << name;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), name + " is not a valid loglevel");
        }
        EXPECT_EQ(spdlog::get_level(), spdlog::level::info);
    }
    spdlog::set_level(before);
}

}  // namespace
