/*
 * Drives the loading functions of Korvo::Core::Api with a model file, model texts and a parsed
 * document, then checks the returned object tree, the errors kept in the context and how long the
 * trees stay alive. Tests on the TwoBundles fixture read bundles from a temporary directory and
 * register factories that build Recorder objects, which shows whether initialisation ran. The
 * LoadModel tests give the context an empty bundle path and take their models from text alone.
 * Each load gets a fresh context, so errors from one case cannot show up in the next.
 */
#include <gtest/gtest.h>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.core.api/tests/FormattedErrors.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.analysis/AnalysisContext.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"

namespace fs = std::filesystem;
using Korvo::Core::Object;
using Korvo::Core::Api::KorvoContext;
using KorvoTest::LogCapture;
using KorvoTest::TempTree;
using KorvoTest::formatted;

namespace {

// A model object that counts how often it was initialised.
class Recorder : public Object {
public:
    void onInit() override { ++inits; }
    int inits = 0;
};

std::shared_ptr<Object> makeRecorder() {
    return std::make_shared<Recorder>();
}

// Gives -1 for a null pointer or an object of another class, so a failed lookup or an unused
// factory cannot pass for the 0 of a Recorder that was built but not initialised.
int initsOf(const std::shared_ptr<Object>& object) {
    auto recorder = std::dynamic_pointer_cast<Recorder>(object);
    return recorder ? recorder->inits : -1;
}

// Two bundles: Vehicles depends on Parts, whose Wheel it uses.
class TwoBundles : public ::testing::Test {
protected:
    // Runs after ctx is constructed, so the context receives the bundle path before the bundles
    // are written under it. They have to be on disk by the time a test loads a model.
    void SetUp() override {
        tree.bundle("bundles/Parts", "Parts");
        tree.write("bundles/Parts/Wheel.korvo", "Wheel:\n    radius is Real: 0.5\n");
        tree.bundle("bundles/Vehicles", "Vehicles", "\"Parts\"");
        model = tree.write("bundles/Vehicles/Cars/Car.korvo",
                           "Car:\n    wheel is Parts.Wheel\n    wheel.radius: 2.0\n    seats is Int: 4\n");
        // The keys join bundle, directory and model name with "::", so Cars/Car.korvo in Vehicles
        // becomes Vehicles::Cars::Car, while model text writes Parts.Wheel with a dot.
        ctx.internal->evaluatorContext()->registerFactory("Parts::Wheel", &makeRecorder);
        ctx.internal->evaluatorContext()->registerFactory("Vehicles::Cars::Car", &makeRecorder);
    }

    // Has to be declared before ctx: members are initialised in declaration order, and the
    // initialiser of ctx reads its path from tree. It also outlives ctx on destruction.
    TempTree tree;
    fs::path model;
    KorvoContext ctx{std::vector<std::string>{(tree / "bundles").string()}};
};

TEST_F(TwoBundles, ModelFileLoadsIntoAnInitialisedTree) {
    auto root = Korvo::Core::Api::loadModelFromFile(model, std::nullopt, ctx);
    ASSERT_NE(root, nullptr) << formatted(ctx);
    EXPECT_EQ(formatted(ctx), "");
    EXPECT_EQ(root->getName(), "Car");
    // Wheel gives radius the value 0.5; the assignment to wheel.radius in Car replaces it with
    // 2.0.
    EXPECT_EQ(root->getNumber("wheel.radius"), 2.0);
    EXPECT_EQ(root->get<long>("seats"), 4);
    EXPECT_EQ(initsOf(root), 1);
    EXPECT_EQ(initsOf(root->getObject("wheel")), 1);
    EXPECT_EQ(root->getObject("wheel")->getName(), "Car.wheel");
}

TEST_F(TwoBundles, ModelTextSeesEveryBundleOfTheBundlePath) {
    // The name is needed because Other stands last in the text and would be the root without it.
    auto root = Korvo::Core::Api::loadModelFromString(
        "Bike:\n    front is Parts.Wheel\n    front.radius: 0.3\nOther:\n    v is Int: 1\n", std::optional<std::string>("Bike"), ctx);
    ASSERT_NE(root, nullptr) << formatted(ctx);
    EXPECT_EQ(formatted(ctx), "");
    EXPECT_EQ(root->getName(), "Bike");
    EXPECT_EQ(root->getNumber("front.radius"), 0.3);
    // No factory is registered for Bike, so the count is read from front, which the Parts::Wheel
    // factory builds.
    EXPECT_EQ(initsOf(root->getObject("front")), 1);
}

TEST_F(TwoBundles, TreeWithErrorsIsReturnedButNotInitialised) {
    auto root = Korvo::Core::Api::loadModelFromString("Bike:\n    front is Parts.Wheel\n    back is Nowhere\n",
                                                      std::nullopt, ctx);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ctx.hasErrors());
    // The expected 0, not -1, shows that front was built as a Recorder although the type Nowhere
    // is unknown, and that onInit was held back from it.
    EXPECT_EQ(initsOf(root->getObject("front")), 0);
    EXPECT_FALSE(root->isInitialized());
}

TEST_F(TwoBundles, ParsedDocumentLoadsLikeText) {
    Korvo::ErrorReporter reporter;
    // Parsing reports to its own reporter, so the later check of formatted(ctx) covers the load
    // and not the parse.
    auto document = Korvo::Parser::parseDocument("Bike:\n    front is Parts.Wheel\n", "given", reporter);
    auto root = Korvo::Core::Api::loadModelFromDocument(document, std::nullopt, ctx);
    ASSERT_NE(root, nullptr) << formatted(ctx);
    EXPECT_EQ(formatted(ctx), "");
    EXPECT_EQ(root->getNumber("front.radius"), 0.5);
}

TEST(LoadModel, WithoutANameTheLastModelDeclarationIsChosenWithANameTheFirst) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
        const char* root;
        long v;
    };
    // In the first row C is the last model even though x follows it, because x declares a
    // variable, so v is 3. In the second row both models are called A, and v being 1 tells that
    // the first was taken.
    const Case cases[] = {
        {"A:\n    v is Int: 1\nB:\n    v is Int: 2\nC:\n    v is Int: 3\nx is Real: 1.0\n", std::nullopt, "C", 3},
        {"A:\n    v is Int: 1\nA:\n    v is Int: 2\n", std::string("A"), "A", 1},
    };
    for (const auto& c : cases) {
        KorvoContext ctx(std::vector<std::string>{});
        auto root = Korvo::Core::Api::loadModelFromString(c.text, c.name, ctx);
        ASSERT_NE(root, nullptr) << c.text << formatted(ctx);
        EXPECT_EQ(root->getName(), c.root);
        EXPECT_EQ(root->get<long>("v"), c.v);
    }
}

TEST(LoadModel, MissingModelIsReportedWithItsName) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
        const char* log;
    };
    const Case cases[] = {
        {"A:\n    v is Int: 1\n", std::string("Nope"), "[error] No model declaration could be found for model named \"Nope\"  in <no file>"},
        {"x is Real: 1.0\n", std::nullopt, "[error] No model declaration could be found  in <no file>"},
    };
    for (const auto& c : cases) {
        KorvoContext ctx(std::vector<std::string>{});
        // Created before the load so that the message logged during it is captured.
        LogCapture log;
        EXPECT_EQ(Korvo::Core::Api::loadModelFromString(c.text, c.name, ctx), nullptr);
        ASSERT_EQ(ctx.getErrors().size(), 1u);
        // The cast also accepts a class derived from StringParameterError, so the test depends on
        // the code and parameter, not on the exact record class.
        auto error = std::dynamic_pointer_cast<Korvo::StringParameterError>(ctx.getErrors()[0]);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getErrorCode(), Korvo::SemanticError::ModelDeclarationNotFound);
        // Without a requested name the parameter is the empty string, as in the second row.
        EXPECT_EQ(error->getStringParameter(), c.name.value_or(""));
        EXPECT_EQ(error->getLine(), 1u);
        EXPECT_EQ(error->getColumn(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
}

TEST(LoadModel, NestedDeclarationsAreRejectedOnlyWhenDisallowed) {
    const std::string text = "Inner:\n    r is Real: 1.0\nOuter:\n    part is Inner:\n        extra is Real: 2.0\n";
    for (bool allowed : {true, false}) {
        KorvoContext ctx(std::vector<std::string>{});
        ctx.setNestedDeclarationsAllowed(allowed);
        Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
        bool nested = false;
        for (const auto& error : ctx.getErrors()) {
            // Searches for this one code among all reported errors, so another error in the list
            // does not decide the result.
            nested = nested || error->getErrorCode() == Korvo::SemanticError::NestedDeclaration;
        }
        EXPECT_EQ(nested, !allowed) << formatted(ctx);
    }
}

TEST(LoadModel, AnalysisWithoutAModelStopsBeforeTyping) {
    KorvoContext ctx(std::vector<std::string>{});
    Korvo::Core::Api::parseFromString("A:\n    x is Real: 1.0\n", ctx);
    // A null model is passed on purpose: an analysis context still comes back, is the one stored
    // in ctx, and has no symbol tree.
    auto analysis = Korvo::Core::Api::analyze(ctx, nullptr);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->getSymbolTree(), nullptr);
    EXPECT_EQ(ctx.internal->analysisContext(), analysis);
}

TEST(LoadModel, ReleasedContextLeavesTheTreesBound) {
    std::shared_ptr<Object> root;
    {
        KorvoContext ctx(std::vector<std::string>{});
        root = Korvo::Core::Api::loadModelFromString("A:\n    x is Real: 1.0\n", std::nullopt, ctx);
        // After release, the end of this scope destroys ctx but leaves the type of root and its
        // owning document reachable.
        ctx.release();
    }
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->getType(), nullptr);
    auto document = root->getType()->getOwningDocument();
    EXPECT_NE(document, nullptr);
    // Whoever releases a context unbinds the trees when done with them.
    std::weak_ptr<Korvo::Document> watched = document;
    // The local document pointer and root both have to go before the check, since either could
    // keep the document alive; the weak pointer merely watches.
    document->unbind();
    document.reset();
    root.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(LoadModel, DroppingTheContextAndTheTreeFreesEverything) {
    std::weak_ptr<Korvo::Document> document;
    std::weak_ptr<Korvo::ModelDeclaration> model;
    std::weak_ptr<Object> root;
    {
        // Here release is not called, so destroying the context is what must free the trees. The
        // weak pointers outside the scope observe this without owning anything, and loaded,
        // declared after ctx, is dropped first.
        KorvoContext ctx(std::vector<std::string>{});
        auto loaded = Korvo::Core::Api::loadModelFromString(
            "P:\n    s is Real: 1.0\nA:\n    x is Real: 1.0\n    p is P\n    p.s: x + 1.0\n", std::nullopt, ctx);
        ASSERT_NE(loaded, nullptr);
        // The assignment in A overrides the 1.0 from P: x + 1.0 with x at 1.0 gives 2.0.
        EXPECT_EQ(loaded->getNumber("p.s"), 2.0);
        document = ctx.internal->documents()[0]->document;
        model = loaded->getType();
        root = loaded;
    }
    EXPECT_TRUE(document.expired());
    EXPECT_TRUE(model.expired());
    EXPECT_TRUE(root.expired());
}

} // namespace
