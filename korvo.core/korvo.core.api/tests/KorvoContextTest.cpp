#include <gtest/gtest.h>

#include <cstdlib>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.runtime/EvaluatorContext.h"

using Korvo::Core::Api::KorvoContext;
using KorvoTest::LogCapture;

namespace {

class ExtensionPlugin : public Korvo::Plugin {
public:
    explicit ExtensionPlugin(std::vector<std::string> handled) : handled(std::move(handled)) {}
    std::shared_ptr<Korvo::Document> parse(const std::string&, std::shared_ptr<Korvo::Import>,
                                           Korvo::ErrorReporter&) override {
        return nullptr;
    }
    std::vector<std::string> extensions() override { return handled; }
    void setPrecision(int) override {}
    bool keyShouldBeSource() override { return false; }

private:
    std::vector<std::string> handled;
};

// Sets or clears KORVO_BUNDLE_PATH for one test.
class BundlePathVariable {
public:
    explicit BundlePathVariable(const char* value) {
        if (const char* old = std::getenv("KORVO_BUNDLE_PATH")) {
            previous = old;
        }
        if (value) {
            ::setenv("KORVO_BUNDLE_PATH", value, 1);
        } else {
            ::unsetenv("KORVO_BUNDLE_PATH");
        }
    }
    ~BundlePathVariable() {
        if (previous) {
            ::setenv("KORVO_BUNDLE_PATH", previous->c_str(), 1);
        } else {
            ::unsetenv("KORVO_BUNDLE_PATH");
        }
    }

private:
    std::optional<std::string> previous;
};

std::shared_ptr<Korvo::DocumentContext> documentOf(const std::string& bundle, const std::string& path) {
    auto context = std::make_shared<Korvo::DocumentContext>();
    context->bundle =
        std::make_shared<const Korvo::Bundle::BundleConfig>(Korvo::Bundle::BundleConfig{bundle, {}, {}, {}});
    context->path = path;
    return context;
}

} // namespace

TEST(KorvoContext, BundlePathsComeFromTheEnvironmentSplitAtColons) {
    struct Case {
        const char* value;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a::b", {"a", "", "b"}},
        {"a:", {"a", ""}},
        {"/x/bundles:rel", {"/x/bundles", "rel"}},
    };
    for (const auto& c : cases) {
        BundlePathVariable variable(c.value);
        LogCapture log;
        EXPECT_EQ(KorvoContext::deriveBundlePaths(), c.entries) << c.value;
        EXPECT_TRUE(log.contains(std::string("[debug] Will load bundles from: ") + c.value));
    }
}

TEST(KorvoContext, UnsetBundlePathIsLoggedAndGivesNoEntries) {
    BundlePathVariable variable(nullptr);
    LogCapture log;
    KorvoContext ctx;
    EXPECT_TRUE(log.contains("[error] KORVO_BUNDLE_PATH must be set"));
    EXPECT_EQ(Korvo::Core::Api::parseFromString("A:\n    v is Int: 1\n", ctx).second.size(), 1u);
}

TEST(KorvoContext, ContextWithoutPathsLoadsAlongTheEnvironmentBundlePath) {
    KorvoTest::TempTree tree;
    tree.bundle("lib/A", "A");
    tree.write("lib/A/a.korvo", "Wheel:\n    v is Int: 1\n");
    BundlePathVariable variable(tree.root.string().append("/lib").c_str());
    KorvoContext ctx;
    auto parsed = Korvo::Core::Api::parseFromString("Car:\n    v is Int: 1\n", ctx);
    EXPECT_EQ(parsed.second.size(), 2u);
    EXPECT_TRUE(ctx.internal->getBundleConfig("A").has_value());
    EXPECT_FALSE(ctx.internal->getBundleConfig("B").has_value());
}

TEST(KorvoContext, FreshContextIsEmpty) {
    KorvoContext ctx(std::vector<std::string>{});
    EXPECT_FALSE(ctx.hasErrors());
    EXPECT_TRUE(Korvo::Core::Api::getRegisteredPlugins(ctx).empty());
    EXPECT_TRUE(ctx.isNestedDeclarationsAllowed());
    EXPECT_EQ(ctx.internal->analysisContext(), nullptr);
    EXPECT_NE(ctx.internal->evaluatorContext(), nullptr);
    EXPECT_TRUE(ctx.internal->documents().empty());
    ctx.release(); // nothing analysed yet: no effect
    ctx.setNestedDeclarationsAllowed(false);
    EXPECT_FALSE(ctx.isNestedDeclarationsAllowed());
}

TEST(KorvoContext, FirstPluginKeepsASharedExtension) {
    KorvoContext ctx(std::vector<std::string>{});
    auto first = std::make_shared<ExtensionPlugin>(std::vector<std::string>{".a", ".b"});
    auto second = std::make_shared<ExtensionPlugin>(std::vector<std::string>{".b", ".c"});
    auto silent = std::make_shared<ExtensionPlugin>(std::vector<std::string>{});
    LogCapture log;
    Korvo::Core::Api::registerPlugin(first, ctx);
    Korvo::Core::Api::registerPlugin(second, ctx);
    Korvo::Core::Api::registerPlugin(silent, ctx);
    EXPECT_EQ(log.text(), "[warning] Conflicting plugins for file extension: .b\n");

    std::vector<std::shared_ptr<Korvo::Plugin>> expected{first, first, second};
    EXPECT_EQ(Korvo::Core::Api::getRegisteredPlugins(ctx), expected);
    EXPECT_EQ(ctx.internal->resolvePluginExtensions(), (std::unordered_set<std::string>{".a", ".b", ".c"}));
}

TEST(KorvoContext, AnalysisGroupsDocumentsByBundleInOrderOfFirstAppearance) {
    KorvoContext ctx(std::vector<std::string>{});
    auto& documents = ctx.internal->documents();
    for (const auto& [bundle, path] : std::vector<std::pair<std::string, std::string>>{
             {"A", "a1"}, {"B", "b1"}, {"A", "a2"}, {"C", "c1"}}) {
        documents.push_back(documentOf(bundle, path));
    }
    ctx.internal->prepareAnalysis();
    auto lookups = ctx.internal->analysisContext()->getBundles();
    ASSERT_EQ(lookups.size(), 3u);
    EXPECT_EQ(lookups[0].bundleName, "A");
    ASSERT_EQ(lookups[0].documentContexts.size(), 2u);
    EXPECT_EQ(lookups[0].documentContexts[0], documents[0]);
    EXPECT_EQ(lookups[0].documentContexts[1], documents[2]);
    EXPECT_EQ(lookups[1].bundleName, "B");
    EXPECT_EQ(lookups[2].bundleName, "C");

    auto previous = ctx.internal->analysisContext();
    ctx.internal->documents().clear();
    ctx.internal->prepareAnalysis();
    EXPECT_NE(ctx.internal->analysisContext(), previous);
    EXPECT_TRUE(ctx.internal->analysisContext()->getBundles().empty());
}

TEST(KorvoContext, ErrorsAreReturnedAsIndependentCopies) {
    KorvoContext ctx(std::vector<std::string>{});
    auto reporter = ctx.internal->getErrorReporter();
    reporter->reportError(Korvo::Error::create(1, 1, 1, "a"));
    auto first = ctx.getErrors();
    reporter->reportError(Korvo::Error::create(2, 1, 1, "a"));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(ctx.getErrors().size(), 2u);
    EXPECT_EQ(ctx.getErrors()[0], first[0]);
    EXPECT_TRUE(ctx.hasErrors());
}
