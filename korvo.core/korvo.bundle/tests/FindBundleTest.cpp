/*
 * Builds small trees of bundles in temporary directories and checks which configurations
 * FindBundle returns for them: by listing search entries, by walking up from a path, or by name
 * along the entries. The TempTree is declared first in a test, so it outlives a WorkingDirectory
 * or LogCapture made after it, and the working directory is restored before the tree is removed. A
 * LogCapture has to exist before the call whose records are checked.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "korvo.bundle/FindBundle.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.bundle/tests/WorkingDirectory.h"

namespace fs = std::filesystem;
using Korvo::Bundle::BundleConfig;
using Korvo::Bundle::FindBundle;
using KorvoTest::LogCapture;
using KorvoTest::TempTree;
using KorvoTest::WorkingDirectory;

namespace {

// Keeps order and duplicates, so one comparison with a list checks the count, the order and the
// names together.
std::vector<std::string> names(const std::vector<BundleConfig>& bundles) {
    std::vector<std::string> result;
    for (const auto& bundle : bundles) {
        result.push_back(bundle.name);
    }
    return result;
}

} // namespace

TEST(ResolveBundles, EntryThatIsABundleGivesOnlyThatBundle) {
    TempTree tree;
    tree.bundle("Top", "Top");
    // Inner lies below a directory that is itself a bundle; a search that went on downwards would
    // give two names.
    tree.bundle("Top/Inner", "Inner");
    auto bundles = FindBundle::resolveBundleConfigFromPaths({(tree / "Top").string()});
    EXPECT_EQ(names(bundles), (std::vector<std::string>{"Top"}));
    EXPECT_EQ(bundles[0].configPath, tree / "Top/config.korvo");
}

TEST(ResolveBundles, EntryHoldingBundlesGivesItsImmediateBundlesSorted) {
    TempTree tree;
    tree.bundle("lib/zeta", "Zeta");
    tree.bundle("lib/alpha", "Alpha");
    // lib/plain has no config.korvo of its own, so this bundle lies two levels below the entry and
    // has to stay out.
    tree.bundle("lib/plain/deep", "TooDeep");
    tree.write("lib/loose.korvo", "model M:\n");
    // Shares the name Alpha with lib/alpha but has another path. Both are expected, so bundles are
    // not merged by name, and sorting stays within an entry: sorting the whole result would give
    // Alpha, Alpha, Zeta.
    tree.bundle("other/Twin", "Alpha");
    LogCapture log;
    auto bundles = FindBundle::resolveBundleConfigFromPaths({(tree / "lib").string(), (tree / "other").string()});
    EXPECT_EQ(names(bundles), (std::vector<std::string>{"Alpha", "Zeta", "Alpha"}));
    EXPECT_TRUE(log.contains("[trace] Iterating " + (tree / "lib/loose.korvo").string()));
}

TEST(ResolveBundles, MissingEntryIsLoggedAndSkipped) {
    TempTree tree;
    tree.bundle("lib/A", "A");
    LogCapture log;
    auto missing = (tree / "nowhere").string();
    // The good entry comes last, which shows that neither the missing directory nor the empty
    // string ends the search.
    auto bundles = FindBundle::resolveBundleConfigFromPaths({missing, "", (tree / "lib").string()});
    EXPECT_EQ(names(bundles), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log.contains("[debug] Directory not found " + missing + ", ignoring...")) << log.text();
}

TEST(ResolveBundles, OneBundleIsListedOnceHoweverItsPathIsSpelled) {
    TempTree tree;
    tree.bundle("lib/A", "A");
    fs::create_directory_symlink(tree / "lib", tree / "link");
    // The relative entries "lib" and "./lib/A" resolve only while the tree's root is the working
    // directory.
    WorkingDirectory cwd(tree.root);
    auto bundles = FindBundle::resolveBundleConfigFromPaths(
        {"lib", (tree / "lib").string(), "./lib/A", (tree / "lib/../lib/A").string(), (tree / "link").string()});
    EXPECT_EQ(names(bundles), (std::vector<std::string>{"A"}));
    // The first spelling wins and is kept as given: "lib" comes first, so the path stays relative
    // although later entries are absolute.
    EXPECT_EQ(bundles[0].configPath, fs::path("lib/A/config.korvo"));
}

TEST(ResolveBundles, MalformedConfigurationEndsTheWholeResolution) {
    TempTree tree;
    tree.bundle("lib/A", "A");
    // An empty file lacks the configuration block. The valid bundle A beside it does not help, as
    // the exception leaves the caller without a partial list.
    tree.write("lib/B/config.korvo", "");
    EXPECT_THROW(FindBundle::resolveBundleConfigFromPaths({(tree / "lib").string()}), std::runtime_error);
}

TEST(ResolveBundles, EntryThatIsAFileThrowsTheFileSystemError) {
    TempTree tree;
    auto file = tree.write("file.txt", "");
    // Unlike a missing entry, which is skipped, an entry that exists but is no directory raises an
    // error.
    EXPECT_THROW(FindBundle::resolveBundleConfigFromPaths({file.string()}), fs::filesystem_error);
}

TEST(FindBundleFrom, FindsTheNearestConfigurationAtOrAbovePath) {
    TempTree tree;
    tree.bundle("Outer", "Outer");
    tree.bundle("Outer/Inner", "Inner");
    auto deep = tree.write("Outer/sub/dir/m.korvo", "");
    auto inner = tree.write("Outer/Inner/x/m.korvo", "");
    struct Case {
        fs::path path;
        const char* bundle;
    };
    // The second path lies below both bundles, and the nearer one wins. A configuration file
    // belongs to its own bundle, and the last path does not exist, so the walk upwards must not
    // depend on the file being there.
    const Case cases[] = {
        {deep, "Outer"},
        {inner, "Inner"},
        {tree / "Outer/sub", "Outer"},
        {tree / "Outer/Inner/config.korvo", "Inner"},
        {tree / "Outer/sub/not-there.korvo", "Outer"},
    };
    for (const auto& c : cases) {
        auto bundle = FindBundle::findBundleFrom(c.path);
        ASSERT_TRUE(bundle.has_value()) << c.path;
        EXPECT_EQ(bundle->name, c.bundle) << c.path;
    }
}

TEST(FindBundleFrom, PathOutsideEveryBundleHasNone) {
    TempTree tree;
    auto file = tree.write("free/m.korvo", "");
    EXPECT_FALSE(FindBundle::findBundleFrom(file).has_value());
    // Relative paths have few or no parents of their own to climb, and a/b does not exist here;
    // both must still end without a bundle. The test relies on no config.korvo lying in a
    // directory above the temporary tree.
    WorkingDirectory cwd(tree / "free");
    EXPECT_FALSE(FindBundle::findBundleFrom("m.korvo").has_value());
    EXPECT_FALSE(FindBundle::findBundleFrom("a/b/c.korvo").has_value());
}

TEST(FindBundleByName, FirstBundleWithTheNameAlongTheEntries) {
    TempTree tree;
    tree.bundle("one/X", "Wanted");
    tree.bundle("two/Wanted", "Other");
    tree.bundle("two/Y", "Wanted");
    // The order of the entries decides: "two" is given before "one", so two/Y is found and one/X
    // is not. The directory two/Wanted is passed over because the name in the configuration
    // counts, not that of the directory.
    auto found = FindBundle::findBundle("Wanted", {(tree / "missing").string(), (tree / "two").string(),
                                                    (tree / "one").string()});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->configPath, tree / "two/Y/config.korvo");
    // Names are compared with case, so "wanted" does not match "Wanted".
    EXPECT_FALSE(FindBundle::findBundle("wanted", {(tree / "two").string()}).has_value());
}

TEST(FindBundleByName, EntryThatIsABundleHidesItsSubDirectories) {
    TempTree tree;
    tree.bundle("root", "Root");
    tree.bundle("root/Wanted", "Wanted");
    EXPECT_FALSE(FindBundle::findBundle("Wanted", {(tree / "root").string()}).has_value());
}

TEST(ResolveBundles, LinksThatCannotBeResolvedHoldNoBundleAndAreSkippedWithAWarning) {
    TempTree tree;
    tree.bundle("lib/A", "A");
    tree.write("lib/A/m.korvo", "");
    // Creating a symbolic link does not check its target, so this one can be made before "there"
    // exists.
    fs::create_directory_symlink(tree / "lib/A/there", tree / "lib/A/back");    // a -> b -> a
    fs::create_directory_symlink(tree / "lib/A/back", tree / "lib/A/there");
    fs::create_symlink(tree / "lib/A/self.korvo", tree / "lib/A/self.korvo");  // a link to itself
    fs::create_symlink(tree / "lib/A/gone.korvo", tree / "lib/A/dangling.korvo");
    tree.dir("lib/Looped");
    // Here the configuration itself is the loop, so lib/Looped counts as a directory without a
    // bundle instead of failing the resolution as a malformed configuration does.
    fs::create_symlink(tree / "lib/Looped/config.korvo", tree / "lib/Looped/config.korvo");
    fs::create_directory_symlink(tree / "lib/sub", tree / "lib/sub");
    fs::create_directory_symlink(tree / "entry", tree / "entry");
    LogCapture log;
    auto bundles = FindBundle::resolveBundleConfigFromPaths({(tree / "entry").string(), (tree / "lib").string()});
    // An assertion, because the next line indexes the first bundle.
    ASSERT_EQ(names(bundles), (std::vector<std::string>{"A"}));
    EXPECT_EQ(bundles[0].files, (std::vector<fs::path>{tree / "lib/A/m.korvo"}));
    // The text in brackets is the system's message for ELOOP, so the expectation depends on the
    // platform's wording.
    const std::string loop = ": the link cannot be resolved (Too many levels of symbolic links)";
    for (const std::string& warning :
         {"Ignoring " + (tree / "entry").string() + loop, "Ignoring " + (tree / "lib/A/back").string() + loop,
          "Ignoring " + (tree / "lib/A/there").string() + loop, "Ignoring " + (tree / "lib/A/self.korvo").string() + loop,
          "Ignoring " + (tree / "lib/A/dangling.korvo").string() +
              ": the link cannot be resolved (its target does not exist)",
          "Ignoring " + (tree / "lib/Looped/config.korvo").string() + loop,
          "Ignoring " + (tree / "lib/sub").string() + loop}) {
        EXPECT_TRUE(log.contains("[warning] " + warning)) << warning << "\n" << log.text();
    }
    // A looping link inside a bundle belongs to the bundle around it.
    auto owner = FindBundle::findBundleFrom(tree / "lib/A/back");
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->name, "A");
}
