/*
 * Checks how operators and method calls in a model reach the native functions of testRegistry, and
 * what happens when a native is absent, throws or returns nothing. Most tests put the members of a
 * model M behind the shared declarations of V and evaluate the text; the others write out their
 * own models. Successful natives are judged by the values and objects on the root, failing ones by
 * error 30006 at the operator or method name, with the member left unset.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EvalFixture.h"
#include "TestNatives.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "../../korvo.runtime/tests/LogCapture.h"

using Korvo::Core::Any;
using Korvo::Testing::evaluate;
using Korvo::Testing::sorted;
using Korvo::Testing::testRegistry;
using Korvo::Testing::testVecDeclarations;
using Korvo::Testing::TestVec;

namespace {

// The declarations take the first 16 lines; the model M starts on line 17.
Korvo::Testing::EvalRun evaluateModel(const std::string& members) {
    return evaluate(std::string(testVecDeclarations()) + "M:\n" + members, testRegistry());
}

// For example, p + q gives 1.5 + 2.0 = 3.5, and 2.0 * q finds the operator registered for a Real
// on the left and a V on the right.
TEST(RegisteredOperators, CallTheNativeWithTheOperandsInOrder) {
    auto run = evaluateModel(
        "    p is V:\n"
        "        x: 1.5\n"
        "    q is V:\n"
        "        x: 2.0\n"
        "    sum is V: p + q\n"
        "    neg is V: -p\n"
        "    twice is V: 2.0 * q\n");
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    EXPECT_EQ(run.root->getNumber("sum.x"), 3.5);
    EXPECT_EQ(run.root->getNumber("neg.x"), -1.5);
    EXPECT_EQ(run.root->getNumber("twice.x"), 4.0);
    // Native results get the declared return model, a name and an owner.
    auto sum = run.root->getObject("sum");
    ASSERT_TRUE(sum);
    ASSERT_TRUE(sum->getType());
    EXPECT_EQ(sum->getType()->getName(), "V");
    EXPECT_EQ(sum->getName(), "M.sum");
    EXPECT_EQ(sum->getOwner(), run.root);
    // The object made by the native is itself kept as the member's value, not replaced by a plain
    // one.
    EXPECT_NE(std::dynamic_pointer_cast<TestVec>(sum), nullptr);
}

// Both operators are declared in the model text, so analysis accepts them and the failure shows up
// only when they are evaluated.
TEST(RegisteredOperators, MissingOrThrowingNativesAreMissingImplementations) {
    auto run = evaluateModel(
        "    p is V\n"
        "    q is V\n"
        "    diff is V: p - q\n"
        "    ratio is V: p / q\n"
        "    after is Real: 1.0\n");
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.analysisErrorCount, 0u) << testing::PrintToString(run.errors());
    // Unregistered "-" at 20:18, and "/" whose native throws at 21:19.
    EXPECT_EQ(sorted(run.evaluationErrors()), (std::vector<std::string>{"30006@20:18", "30006@21:19"}));
    EXPECT_TRUE(run.root->getDynamic("diff").isUndefined());
    EXPECT_TRUE(run.root->getDynamic("ratio").isUndefined());
    // A failed native unsets just its own member; later ones are still computed.
    EXPECT_EQ(run.root->getNumber("after"), 1.0);
}

// W calls echo without a receiver, so the call goes to the object being built, here q. It works
// because W inherits the declaration from V and its object is a TestVec.
TEST(Calls, StaticAndMemberMethodsReachTheirNatives) {
    auto run = evaluate(std::string(testVecDeclarations()) +
                            "W is V:\n"
                            "    y is Real: echo(2.0)\n"
                            "M:\n"
                            "    p is V: V.fromX(4.0)\n"
                            "    s is Real: p.scaled(0.5)\n"
                            "    q is W:\n"
                            "        x: 3.0\n",
                        testRegistry());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    EXPECT_EQ(run.root->getNumber("p.x"), 4.0);
    EXPECT_EQ(run.root->getNumber("s"), 2.0);
    EXPECT_EQ(run.root->getNumber("q.y"), 2.0);
    EXPECT_EQ(run.root->getObject("p")->getType()->getName(), "V");
    // W has no factory of its own: the nearest registered base makes it.
    auto q = run.root->getObject("q");
    ASSERT_TRUE(q);
    EXPECT_NE(std::dynamic_pointer_cast<TestVec>(q), nullptr);
    EXPECT_EQ(q->getType()->getName(), "W");
}

TEST(Calls, FailingNativesAreMissingImplementationsAtTheMethodName) {
    // Must exist before evaluate runs, or the message checked below would not be captured.
    Korvo::Testing::LogCapture log;
    auto run = evaluateModel(
        "    p is V\n"
        "    a is V: V.nothing()\n"
        "    b is V: V.explode()\n"
        "    c is V: V.unregistered()\n"
        "    d is Real: p.blowUp()\n"
        "    e is Real: p.absent()\n"
        "    f is V: p.plain()\n");
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.analysisErrorCount, 0u) << testing::PrintToString(run.errors());
    // An undefined result (nothing), a throw (explode, blowUp), a missing registration
    // (unregistered) and an unknown member method (absent) all end in the same code. Member f
    // succeeds and adds no error.
    EXPECT_EQ(sorted(run.evaluationErrors()), (std::vector<std::string>{"30006@19:15", "30006@20:15", "30006@21:15",
                                                                         "30006@22:18", "30006@23:18"}));
    // Only absent falls through to Object::callDynamic, which logs the name. The natives that
    // throw leave no entry of their own in the log.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"absent was not found and will return Any::Undefined"});
    // A plain object from a native method gets the declared return model.
    auto f = run.root->getObject("f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getType()->getName(), "V");
}

// Plain has no factory, so p is a plain Object that knows no grow. The declaration alone satisfies
// analysis, and the call fails at the method name, column 18.
TEST(Calls, MethodOfAModelWithoutNativesIsMissing) {
    auto run = evaluate(
        "Plain:\n"
        "    fn grow() -> Real\n"
        "M:\n"
        "    p is Plain\n"
        "    g is Real: p.grow()\n",
        testRegistry());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30006@5:18"});
    EXPECT_TRUE(run.root->getDynamic("g").isUndefined());
}

}  // namespace
