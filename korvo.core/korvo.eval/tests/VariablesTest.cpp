/*
 * Checks variables declared outside of models: cycles, lookup across documents, evaluation at each
 * use and very long chains of references. Each test evaluates a text whose model M reads the
 * variables, then looks at M's members and at the errors. Errors from sorting the declarations are
 * kept apart from evaluation errors, and several tests depend on which stage reports.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EvalFixture.h"
#include "TestNatives.h"
#include "korvo.error/ErrorCodes.h"

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Testing::EvalSource;
using Korvo::Testing::evaluate;

namespace {

// Covers a variable that reads itself, x, and a pair that read each other, a and b. Member ok
// shows that the rest of the model is still evaluated.
TEST(TopLevelVariables, SelfReferenceIsReportedOnceAndEvaluationEnds) {
    auto run = evaluate(
        "x is Real: x + 1.0\n"
        "a is Real: b * 2.0\n"
        "b is Real: a - 1.0\n"
        "M:\n"
        "    v is Real: x\n"
        "    v2 is Real: x * 2.0\n"
        "    w is Real: a\n"
        "    ok is Real: 1.0\n",
        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    // The sort names every cycle through a variable; the evaluator then adds
    // nothing of its own and leaves the values that read a cycle unset.
    auto errors = run.errors();
    ASSERT_FALSE(errors.empty());
    for (const auto& error : errors) {
        // True only if the text starts with 20008@; the number and places of the errors are left
        // open.
        EXPECT_EQ(error.rfind("20008@", 0), 0u) << error;
    }
    EXPECT_TRUE(run.evaluationErrors().empty());
    EXPECT_TRUE(run.root->getDynamic("v").isUndefined());
    EXPECT_TRUE(run.root->getDynamic("v2").isUndefined());
    EXPECT_TRUE(run.root->getDynamic("w").isUndefined());
    EXPECT_EQ(run.root->getNumber("ok"), 1.0);
}

TEST(TopLevelVariables, ValueIsComputedInItsOwnDocument) {
    auto run = evaluate(
        std::vector<EvalSource>{
            {"lib.korvo", "base is Real: 2.0\nscaled is Real: base * 3.0\nbad is Real: base / 0.0\n", {"Lib"}},
            {"main.korvo", "base is Real: 100.0\nM:\n    v is Real: Lib.scaled\n    w is Real: Lib.bad\n", {"Test"}},
        },
        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    // base resolves in lib.korvo, not to main.korvo's base.
    EXPECT_EQ(run.root->getNumber("v"), 6.0);
    // The failure of Lib.bad is reported once, at the divisor in the library, and not again where
    // w reads it.
    ASSERT_EQ(run.reporter->getErrorCount(), 1u);
    const auto& error = *run.reporter->getErrors()[0];
    EXPECT_EQ(error.getErrorCode(), Korvo::SemanticError::DivisionByZero);
    EXPECT_EQ(error.getSourceId(), "lib.korvo");
    EXPECT_EQ(error.getLine(), 3u);
    EXPECT_EQ(error.getColumn(), 21u);
}

// The initializer runs anew for a and for b, so they get two distinct objects, unlike the members
// that share a const model.
TEST(TopLevelVariables, ValueIsComputedAtEveryUse) {
    auto run = evaluate(std::string(Korvo::Testing::testVecDeclarations()) +
                            "made is V: V.fromX(1.0)\n"
                            "M:\n"
                            "    a is V: made\n"
                            "    b is V: made\n",
                        Korvo::Testing::testRegistry());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    ASSERT_TRUE(run.root->getObject("a"));
    EXPECT_NE(run.root->getObject("a"), run.root->getObject("b"));
    EXPECT_EQ(run.root->getNumber("b.x"), 1.0);
}

}  // namespace

namespace {

// Variable v10 is ten steps from v0 and must resolve, while v1500 is 1500 steps away and must be
// given up with an error instead of exhausting the call stack.
TEST(TopLevelVariables, AVeryLongChainIsRefusedNotFollowed) {
    std::string text = "v0 is Real: 1.0\n";
    const int length = 1500;
    for (int i = 1; i <= length; ++i) {
        text += "v" + std::to_string(i) + " is Real: v" + std::to_string(i - 1) + "\n";
    }
    text += "M:\n    short is Real: v10\n    long is Real: v" + std::to_string(length) + "\n";
    auto run = evaluate(text, std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.analysisErrorCount, 0u);
    EXPECT_EQ(run.root->getNumber("short"), 1.0);
    EXPECT_TRUE(run.root->getDynamic("long").isUndefined());
    // One error for the whole chain, not one for each variable on the way back.
    ASSERT_EQ(run.evaluationErrors().size(), 1u);
    EXPECT_EQ(run.evaluationErrors()[0].rfind("10016@", 0), 0u);
}

}  // namespace
