// Runs the example program on bad environments: each ends with a message
// that names the cause, never with an abort.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "tests/FileContents.h"

namespace fs = std::filesystem;
using KorvoExamplesTest::contentsOf;
using KorvoTest::TempTree;

namespace {

// Evaluates to {"v":1}, the text the test looks for when a load is expected to go on.
const char* const validModel = "M:\n    v is Int: 1\n";

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Keeps the shell from splitting or expanding a path. The text must not hold a single quote
// itself, as nothing here escapes one.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

ProgramRun runExample(const TempTree& tree, const fs::path& model, const std::string& bundlePath) {
    const fs::path out = tree / "stdout.txt";
    const fs::path err = tree / "stderr.txt";
    // The empty second argument holds the place of the model name, so that the bundle path stays
    // third; korvo_evaluate takes an empty name as none given.
    const std::string command = quoted(KORVO_EVALUATE_PROGRAM) + " " + quoted(model.string()) + " '' " +
                                quoted(bundlePath) + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which has to be decoded. A death by signal becomes 128
    // plus its number, the shell's own convention, so an abort (signal 6) reads as 134 and cannot
    // pass for an expected 0 or 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contentsOf(out), contentsOf(err)};
}

// Where a case puts the model and what it gives as bundle path.
struct Placement {
    fs::path model;
    std::string bundlePath;
};

struct Case {
    const char* name;
    // Fills the fresh tree and has to run before the program and before expected, which builds its
    // text from paths in the same tree.
    std::function<Placement(const TempTree&)> prepare;
    // Also selects the checks: 0 looks for the expected text on standard output, another value on
    // standard error.
    int status;
    // Found in the one line on standard error, or in the output when the
    // load goes on.
    std::string (*expected)(const TempTree&);
};

// The sound starting point that most cases then spoil in one place. The bundle path is the parent
// directory of Good, so further bundles written beside it are found as well.
Placement validModelWithBundles(const TempTree& tree) {
    tree.bundle("bundles/Good", "Good");
    tree.write("bundles/Good/Part.korvo", "Part:\n    w is Real: 1.0\n");
    return {tree.write("model.korvo", validModel), (tree / "bundles").string()};
}

// A link at the given place in the tree that points to itself.
fs::path selfLink(const TempTree& tree, const char* place) {
    // The target comes first and the link second; a link may be made before its target exists,
    // which lets both be the same path.
    fs::create_symlink(tree / place, tree / place);
    return tree / place;
}

// The warning of a link that the load skips.
std::string skipped(const TempTree& tree, const char* place) {
    // Only the start of the warning; a case that also checks the reason appends it in parentheses.
    return "Ignoring " + (tree / place).string() + ": the link cannot be resolved";
}

const Case cases[] = {
    {"bundle path entry that is a regular file",
     [](const TempTree& tree) {
         return Placement{tree.write("model.korvo", validModel), tree.write("plain.txt", "").string()};
     },
     1, [](const TempTree& tree) { return "Not a directory [" + (tree / "plain.txt").string() + "]"; }},
    {"malformed config.korvo of a bundle the model does not use",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // Broken lies under the same bundle path entry as Good, so the load meets its
         // configuration although the model names neither bundle.
         tree.write("bundles/Broken/config.korvo", "");
         return setup;
     },
     1, [](const TempTree& tree) {
         return (tree / "bundles/Broken/config.korvo").string() + ":1:1 Missing \"config is BundleConfig:\"";
     }},
    {"bundle directory given as the model file",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // Only the bundle path of the setup is kept; the directory takes the place of its model
         // file.
         return Placement{tree / "bundles/Good", setup.bundlePath};
     },
     1, [](const TempTree& tree) { return (tree / "bundles/Good").string() + " is a directory, not a model file"; }},
    {"plain directory given as the model file",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         return Placement{tree.dir("models"), setup.bundlePath};
     },
     1, [](const TempTree& tree) { return (tree / "models").string() + " is a directory, not a model file"; }},
    {"model file that is a link to itself",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         return Placement{selfLink(tree, "self.korvo"), setup.bundlePath};
     },
     1, [](const TempTree&) { return std::string("Too many levels of symbolic links"); }},
    {"links that loop inside a bundle",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // The two links point at each other, a to b and b to a, so neither ever resolves. The
         // case looks for the warning about a only.
         fs::create_directory_symlink(tree / "bundles/Good/b", tree / "bundles/Good/a");
         fs::create_directory_symlink(tree / "bundles/Good/a", tree / "bundles/Good/b");
         return setup;
     },
     0, [](const TempTree& tree) { return skipped(tree, "bundles/Good/a") + " (Too many levels of symbolic links)"; }},
    {"model file link inside a bundle that points to itself",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         selfLink(tree, "bundles/Good/self.korvo");
         return setup;
     },
     0, [](const TempTree& tree) { return skipped(tree, "bundles/Good/self.korvo"); }},
    {"bundle path entry that is a looping link",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         fs::create_directory_symlink(tree / "loop", tree / "loop");
         // The bad entry stands before the good one, so the load has to get past it to reach the
         // bundles.
         return Placement{setup.model, (tree / "loop").string() + ":" + setup.bundlePath};
     },
     0, [](const TempTree& tree) { return skipped(tree, "loop"); }},
    {"config.korvo that is a looping link",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // The directory must exist before a link can be made in it.
         tree.dir("bundles/Looped");
         selfLink(tree, "bundles/Looped/config.korvo");
         return setup;
     },
     0, [](const TempTree& tree) { return skipped(tree, "bundles/Looped/config.korvo"); }},
    {"model file of another extension inside a bundle",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // This case expects no warning, so its expected text is the evaluated JSON itself.
         return Placement{tree.write("bundles/Good/model.txt", validModel), setup.bundlePath};
     },
     0, [](const TempTree&) { return std::string("{\"v\":1}"); }},
    {"configuration file of a bundle inside a bundle given as the model file",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         return Placement{tree.bundle("bundles/Good/sub", "Sub"), setup.bundlePath};
     },
     1, [](const TempTree& tree) {
         return (tree / "bundles/Good/sub/config.korvo").string() +
                " is the configuration file of bundle Sub, not a model file";
     }},
    {"bundle path entry that is a link to nowhere",
     [](const TempTree& tree) {
         auto setup = validModelWithBundles(tree);
         // Nothing creates "gone", so this link ends at a missing target instead of looping, and
         // the reason in the warning differs.
         fs::create_directory_symlink(tree / "gone", tree / "dangling");
         return Placement{setup.model, (tree / "dangling").string() + ":" + setup.bundlePath};
     },
     0, [](const TempTree& tree) { return skipped(tree, "dangling") + " (its target does not exist)"; }},
};

} // namespace

TEST(EvaluateProgram, BadEnvironmentsEndWithAOneLineMessageNamingTheCause) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps the files and links of one from reaching the next.
        TempTree tree;
        const Placement setup = c.prepare(tree);
        const ProgramRun run = runExample(tree, setup.model, setup.bundlePath);
        const std::string expected = c.expected(tree);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        if (c.status == 0) {
            EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
            // The warning alone is not enough: the JSON shows that the model was still evaluated
            // after the bad link was skipped.
            EXPECT_NE(run.out.find("{\"v\":1}"), std::string::npos) << run.out;
        } else {
            // Status 1 also follows from diagnostics that load prints on standard output. This
            // prefix comes from runReportingFailure, so it shows that the fault arrived there as
            // an exception.
            EXPECT_EQ(run.err.rfind("korvo_evaluate: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
            // The first line break must be the last character, which allows exactly one line. With
            // nothing on standard error both sides wrap to the same value, so it is the prefix
            // check above that rejects an empty message.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
    }
}
