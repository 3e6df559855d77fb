// The process-wide bundle cache: a load shares what the last load along the
// same bundle path found and analysed, sees a bundle file changed, added or
// removed since, keeps two bundle paths apart, and gives exactly what a load
// without the cache gives.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvo.bundle/BundleCache.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/tests/FormattedErrors.h"
#include "korvo.core.api/tests/FreshProcessState.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/Object.h"

namespace fs = std::filesystem;
using Korvo::Bundle::BundleCache;
using Korvo::Core::Api::KorvoContext;
using KorvoTest::TempTree;
using KorvoTest::WithoutBundleCache;

namespace {

// Files written this instant are too new to trust their times; tests make
// their trees an hour old, as files on a disk usually are.
void age(const fs::path& root) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::last_write_time(entry.path(), old);
    }
    fs::last_write_time(root, old);
}

struct Loaded {
    std::shared_ptr<Korvo::Core::Object> root;
    std::string result;  // the tree as JSON text, then the errors
    std::weak_ptr<Korvo::Document> document;  // the model text's
    // The declaration of the base model of the loaded root while the load's
    // context lived: the same node when the load shared the analysed bundle
    // documents with the one before.
    const Korvo::ModelDeclaration* base = nullptr;
};

Loaded load(const std::vector<std::string>& paths, const std::string& text) {
    KorvoContext context(paths);
    Loaded loaded;
    loaded.root = Korvo::Core::Api::loadModelFromString(text, std::nullopt, context);
    loaded.document = context.internal->documents().front()->document;
    loaded.result = (loaded.root ? loaded.root->toJson() : std::string("null")) + "\n" + KorvoTest::formatted(context);
    auto type = loaded.root ? loaded.root->getType() : nullptr;
    loaded.base = type ? type->getExtends().get() : nullptr;
    return loaded;
}

Loaded loadUncached(const std::vector<std::string>& paths, const std::string& text) {
    WithoutBundleCache off;
    return load(paths, text);
}

std::string loadWithoutCache(const std::vector<std::string>& paths, const std::string& text) {
    return loadUncached(paths, text).result;
}

const Korvo::ModelDeclaration* baseOf(const Loaded& loaded) { return loaded.base; }

class BundleCacheTest : public KorvoTest::FreshProcessState {
protected:
    void SetUp() override {
        FreshProcessState::SetUp();
        tree.bundle("Shapes", "Shapes");
        tree.write("Shapes/Round/Disc.korvo", "Disc:\n    radius is Real: 1.5\n");
        tree.write("Shapes/Square.korvo", "Square:\n    side is Real: 2.0\n");
        age(tree.root);
    }
    std::vector<std::string> paths() const { return {tree.root.string()}; }

    TempTree tree;
};

const char* const kDisc = "Plate is Shapes.Round.Disc:\n    area is Real: radius * radius\n";

TEST_F(BundleCacheTest, ALoadSharesWhatTheLoadBeforeAnalysed) {
    auto first = load(paths(), kDisc);
    auto second = load(paths(), kDisc);
    ASSERT_NE(baseOf(first), nullptr);
    EXPECT_EQ(baseOf(first), baseOf(second));
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(second.result, loadWithoutCache(paths(), kDisc));

    EXPECT_NE(baseOf(loadUncached(paths(), kDisc)), baseOf(first));
}

// Each change is made between two loads of the same text; the second load
// gives what a load without the cache gives, not what the first gave.
TEST_F(BundleCacheTest, ABundleFileChangedAddedOrRemovedIsSeenByTheNextLoad) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const TempTree&)> change;
    };
    const Case cases[] = {
        {"a file's text, at the same size", kDisc,
         [](const TempTree& t) { t.write("Shapes/Round/Disc.korvo", "Disc:\n    radius is Real: 2.5\n"); }},
        {"a file's text, longer", kDisc,
         [](const TempTree& t) { t.write("Shapes/Round/Disc.korvo", "Disc:\n    radius is Real: 12.25\n"); }},
        {"a file added", "Ring is Shapes.Round.Annulus\n",
         [](const TempTree& t) { t.write("Shapes/Round/Annulus.korvo", "Annulus:\n    inner is Real: 0.5\n"); }},
        {"a file removed", kDisc, [](const TempTree& t) { fs::remove(t / "Shapes/Round/Disc.korvo"); }},
        {"a file renamed", kDisc,
         [](const TempTree& t) { fs::rename(t / "Shapes/Round/Disc.korvo", t / "Shapes/Round/Disc.old"); }},
        {"a directory added", "Blob is Shapes.Soft.Blob\n",
         [](const TempTree& t) { t.write("Shapes/Soft/Blob.korvo", "Blob:\n    volume is Real: 3.0\n"); }},
        {"the bundle renamed", kDisc, [](const TempTree& t) { t.bundle("Shapes", "Forms"); }},
        {"a bundle added beside it", "Pipe is Tubes.Pipe\n",
         [](const TempTree& t) {
             t.bundle("Tubes", "Tubes");
             t.write("Tubes/Pipe.korvo", "Pipe:\n    bore is Real: 0.1\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshBundleCache();
        TempTree own;
        own.bundle("Shapes", "Shapes");
        own.write("Shapes/Round/Disc.korvo", "Disc:\n    radius is Real: 1.5\n");
        age(own.root);
        const std::vector<std::string> ownPaths{own.root.string()};
        const auto before = load(ownPaths, c.text).result;
        load(ownPaths, c.text);
        c.change(own);
        const auto after = load(ownPaths, c.text).result;
        EXPECT_EQ(after, loadWithoutCache(ownPaths, c.text));
        EXPECT_NE(after, before);
    }
}

TEST_F(BundleCacheTest, TwoBundlePathsInTurnGiveTheirOwnResults) {
    TempTree other;
    other.bundle("Shapes", "Shapes");
    other.write("Shapes/Round/Disc.korvo", "Disc:\n    radius is Real: 7.0\n    rim is Real: 0.1\n");
    age(other.root);
    const std::vector<std::string> otherPaths{other.root.string()};
    const auto ours = loadWithoutCache(paths(), kDisc);
    const auto theirs = loadWithoutCache(otherPaths, kDisc);
    ASSERT_NE(ours, theirs);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(load(paths(), kDisc).result, ours);
        EXPECT_EQ(load(otherPaths, kDisc).result, theirs);
    }
}

// A context parses the bundle documents once: a second parse in it adds
// only its own text, whether the first took the bundle documents from the
// cache or from their files.
TEST_F(BundleCacheTest, ASecondParseInOneContextReadsNoBundleDocumentAgain) {
    auto parseTwice = [&] {
        KorvoContext context(paths());
        Korvo::Core::Api::parseFromString("Tile is Shapes.Square\n", context);
        const auto parsed = Korvo::Core::Api::parseFromString(kDisc, context);
        std::string listed;
        for (const auto& record : context.internal->documents()) {
            listed += record->bundle->name + " " + record->path.generic_string() + "\n";
        }
        return std::to_string(parsed.second.size()) + "\n" + listed + KorvoTest::formatted(context);
    };
    const std::string uncached = [&] {
        WithoutBundleCache off;
        return parseTwice();
    }();
    EXPECT_EQ(parseTwice(), uncached);
}

// Loads of different models, one after the other and each after the other
// kind, give what each gives alone without the cache; nothing of a load
// stays behind once its context and objects are gone.
TEST_F(BundleCacheTest, LoadsOfDifferentModelsInterleavedGiveWhatEachGivesAlone) {
    const std::vector<std::string> texts = {
        kDisc,
        "Tile is Shapes.Square:\n    side: 3.0\n",
        // A top-level name that the bundle's documents look up as a member.
        "radius is Real: 10.0\nPlate is Shapes.Round.Disc\n",
        // A model of the bundle's own name, and one with an unknown base.
        "Disc:\n    radius is Real: 4.0\nPlate is Disc\n",
        "Plate is Shapes.Round.Wheel\n",
        // Bases that form a cycle.
        "A is B\nB is A\nC is A\n",
        "operator+(a is Shapes.Square, b is Shapes.Square) is Shapes.Square\nTile is Shapes.Square\n",
    };
    std::vector<std::string> alone;
    for (const auto& text : texts) {
        alone.push_back(loadWithoutCache(paths(), text));
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::weak_ptr<Korvo::Core::Object> root;
            std::weak_ptr<Korvo::Document> document;
            {
                auto loaded = load(paths(), texts[i]);
                EXPECT_EQ(loaded.result, alone[i]) << texts[i];
                root = loaded.root;
                document = loaded.document;
            }
            EXPECT_TRUE(root.expired()) << texts[i];
            EXPECT_TRUE(document.expired()) << texts[i];
        }
    }
}

// A bundle model reads its member `inner` by its bare name, which looks for
// a top-level variable or constant model of that name first. A plain model
// of that name, as an imported robot's link model may have, changes nothing
// of the bundle's results, and the load shares them; a variable or constant
// model of that name would change them, and the load analyses everything.
TEST_F(BundleCacheTest, APlainModelNamedLikeAMemberABundleReadsByNameShares) {
    tree.write("Shapes/Ring.korvo", "Ring:\n    inner is Real: 1.0\n    outer is Real: inner * 2.0\n");
    age(tree.root);
    const std::string plainModel = "inner:\n    width is Real: 1.0\nPlate is Shapes.Ring\n";
    const std::string variable = "inner is Real: 10.0\nPlate is Shapes.Ring\n";
    const std::string constModel = "const inner is Real: 10.0\nPlate is Shapes.Ring\n";
    const std::string plain = "Plate is Shapes.Ring\n";

    auto first = load(paths(), plain);
    auto shared = load(paths(), plainModel);
    ASSERT_NE(baseOf(first), nullptr);
    EXPECT_EQ(baseOf(shared), baseOf(first));
    EXPECT_EQ(shared.result, loadWithoutCache(paths(), plainModel));
    for (const auto& text : {variable, constModel}) {
        auto analysedAgain = load(paths(), text);
        EXPECT_NE(baseOf(analysedAgain), baseOf(first)) << text;
        EXPECT_EQ(analysedAgain.result, loadWithoutCache(paths(), text)) << text;
        EXPECT_NE(analysedAgain.result, first.result) << text;
    }
}

TEST_F(BundleCacheTest, TheCacheOffFindsReadsAndAnalysesEveryTime) {
    WithoutBundleCache off;
    EXPECT_FALSE(BundleCache::instance().isEnabled());
    auto first = load(paths(), kDisc);
    auto second = load(paths(), kDisc);
    EXPECT_NE(baseOf(first), baseOf(second));
    EXPECT_EQ(first.result, second.result);
}

}  // namespace
