/*
 * Pins how EvaluatorContext keeps callables: factories, static methods and operator methods sit in
 * separate tables keyed by plain strings. The stubs below give back a distinct name or number, so
 * calling through a table tells which registration is in force. The tests build their own
 * contexts, so no registration carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;

namespace {
std::shared_ptr<Object> makeFirst() { return std::make_shared<Object>("first"); }
std::shared_ptr<Object> makeSecond() { return std::make_shared<Object>("second"); }
Any one(std::vector<Any>) { return Any(long(1)); }
Any two(std::vector<Any>) { return Any(long(2)); }
Any add(Any l, Any r) { return Any(l.asInt() + r.asInt()); }
Any negate(Any v) { return Any(-v.asInt()); }
}  // namespace

TEST(EvaluatorContext, LaterRegistrationWins) {
    EvaluatorContext context;
    context.registerFactory("Math::Vec3", makeFirst);
    // A second registration under a key replaces the first without complaint, so the object made
    // is named "second".
    context.registerFactory("Math::Vec3", makeSecond);
    EXPECT_EQ(context.factories.at("Math::Vec3")()->getName(), "second");
    context.registerStaticMethod("Math::Vec3::fromXYZ", one);
    context.registerStaticMethod("Math::Vec3::fromXYZ", two);
    EXPECT_EQ(context.staticMethods.at("Math::Vec3::fromXYZ")({}).asInt(), 2);
}

TEST(EvaluatorContext, KeysAreExactAndCaseSensitive) {
    EvaluatorContext context;
    context.registerFactory("Math::Vec3", makeFirst);
    context.registerBinaryOperatorMethod("Math::operator_+::Int::Int", add);
    context.unaryOperatorMethods["Math::operator_-::Int"] = negate;
    // This key differs from the registered one just in the case of its first letter. The size of 1
    // then shows that the operators went to tables of their own.
    EXPECT_EQ(context.factories.count("math::Vec3"), 0u);
    EXPECT_EQ(context.factories.size(), 1u);
    EXPECT_EQ(context.binaryOperatorMethods.at("Math::operator_+::Int::Int")(Any(long(2)), Any(long(3))).asInt(), 5);
    EXPECT_EQ(context.unaryOperatorMethods.at("Math::operator_-::Int")(Any(long(2))).asInt(), -2);
}

// A copy shares the original's tables until one of them registers: neither
// then sees what the other registered or removed afterwards.
TEST(EvaluatorContext, ACopyAndItsOriginalRegisterApart) {
    EvaluatorContext original;
    original.registerFactory("Math::Vec3", makeFirst);
    original.registerStaticMethod("Math::Vec3::fromXYZ", one);
    EvaluatorContext copy = original;
    EXPECT_EQ(copy.factories, original.factories);

    copy.registerFactory("Math::Vec3", makeSecond);
    copy.registerFactory("Math::Quat", makeSecond);
    // This erases from the table directly instead of through a register call, and the copy must
    // still answer 1 for fromXYZ.
    original.staticMethods.erase("Math::Vec3::fromXYZ");
    original.registerStaticMethod("Math::Quat::identity", two);

    EXPECT_EQ(original.factories.at("Math::Vec3")()->getName(), "first");
    EXPECT_EQ(original.factories.count("Math::Quat"), 0u);
    EXPECT_EQ(copy.factories.at("Math::Vec3")()->getName(), "second");
    EXPECT_EQ(copy.staticMethods.at("Math::Vec3::fromXYZ")({}).asInt(), 1);
    EXPECT_EQ(copy.staticMethods.count("Math::Quat::identity"), 0u);
    // Equal before either side registered, unequal now that the copy has a replaced Vec3 and an
    // added Quat.
    EXPECT_NE(copy.factories, original.factories);
}
