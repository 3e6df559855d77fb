// The generator refuses a bundle it cannot turn into classes, with a message
// that names the fault: the loading context's diagnostics for faulty model
// text, and its own words for what the generated scheme cannot hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BundleFacts.h"
#include "BundleLoader.h"
#include "BundleWalker.h"
#include "korvo.bundle/tests/TempTree.h"

namespace {

using namespace Korvo::BundleGen;

// The fault text only labels a failing case in the output. What is compared is the message, and a
// fragment of it is enough for expected.
struct Case {
    const char* fault;
    std::string modelText;  // Test/Model.korvo
    std::string facts;      // Test/bundlegen.txt
    std::string expected;   // part of the message
};

// Loads and walks a small bundle Test beside a valid bundle Base, and returns the message of the
// exception this raises. A bundle that is accepted gives an empty string, in which no expected
// fragment is found, so the case then fails.
std::string refusal(const Case& c) {
    KorvoTest::TempTree tree;
    tree.write("Test/config.korvo", "config is BundleConfig:\n    name: \"Test\"\n    dependencies: [\"Base\"]\n");
    tree.write("Test/Model.korvo", c.modelText);
    tree.write("Test/bundlegen.txt", c.facts);
    // Base is a dependency of Test, so that a model there can extend or return Base.Root. Its
    // member size is what the re-declared scalar case changes from Real to Int.
    tree.write("Base/config.korvo", "config is BundleConfig:\n    name: \"Base\"\n");
    tree.write("Base/Root.korvo", "Root:\n    size is Real\n");
    try {
        // Loading, reading the facts and walking share one try, because the faults surface at
        // different stages and the caller only wants the message.
        BundleLoader loaded(tree.root, "Test");
        BundleWalker::walk(loaded, BundleFacts::read(tree.root / "Test/bundlegen.txt"));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(BundleGenerator, RefusesBundlesItCannotGenerateAndSaysWhy) {
    // Positions in the messages count lines and columns from 1: in "    x is Nowhere" nine
    // characters stand before the type, hence 2:10, and a member behind four spaces on the third
    // line gives 3:5.
    const std::vector<Case> cases{
        {"syntax error", "A:\n    x is\n", "", "Model.korvo:2:"},
        {"unknown type", "A:\n    x is Nowhere\n", "", "Model.korvo:2:10 Type not found"},
        {"base cycle", "A is B\nB is A\n", "", "Circular dependency between models found"},
        {"member twice", "A:\n    x is Real\n    x is Int\n", "", "Model.korvo:3:5 Symbol \"x\" already defined"},
        {"re-declared scalar", "A is Base.Root:\n    size becomes Int\n", "", "no narrower model type"},
        {"hook of no class", "A:\n    x is Real\n", "on-init Test::B\n", "on-init Test::B: no class of the bundle"},
        {"misspelt exception", "A:\n    static fn make() -> A\n", "require-objects\naccept-empty Test::A::mk\n",
         "accept-empty Test::A::mk: no method of the bundle"},
        {"stored argument without member", "A:\n    x is Real\n    static fn make(y: Real) -> A\n",
         "stores-arguments Test::A::make\n", "parameter y is no member of that type"},
        {"stored argument of another type", "A:\n    x is Real\n    static fn make(x: Int) -> A\n",
         "stores-arguments Test::A::make\n", "parameter x is no member of that type"},
        {"storing method of another class", "A:\n    x is Real\n    static fn make(x: Real) -> Base.Root\n",
         "stores-arguments Test::A::make\n", "not a static method that returns its own class"},
        {"unknown fact", "A:\n    x is Real\n", "on-exit Test::A\n", "bundlegen.txt:1: not a fact"},
    };
    for (const auto& c : cases) {
        auto message = refusal(c);
        // EXPECT rather than ASSERT, so that one wrong message does not hide the results of the
        // cases after it.
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.fault << ": " << message;
    }
}

TEST(BundleGenerator, RefusesADependencyThatIsNotOnTheBundlePath) {
    KorvoTest::TempTree tree;
    // No directory Gone is written, so the dependency can only be missing, while the model itself
    // is valid.
    tree.write("Test/config.korvo", "config is BundleConfig:\n    name: \"Test\"\n    dependencies: [\"Gone\"]\n");
    tree.write("Test/Model.korvo", "A:\n    x is Real\n");
    try {
        BundleLoader loaded(tree.root, "Test");
        // ADD_FAILURE records the failure without throwing, so the catch below does not swallow
        // it.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("depends on Gone, which is not in"), std::string::npos)
            << error.what();
    }
}

}  // namespace
