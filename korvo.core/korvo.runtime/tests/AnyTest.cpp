/*
 * Checks how an Any takes its kind from what it is built from, which reads that kind allows, when
 * two values are equal, what a copy keeps and how a value prints. The broader tests are tables: a
 * row holds the input and the expected outcome, one loop runs the same checks over the rows, and
 * SCOPED_TRACE names the row in a failure. Cases that need a particular variable or a computed
 * text stand after or outside the tables. The tests share no state, so they may run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"
#include "RuntimeTestHelpers.h"

using Korvo::Core::Any;
using Korvo::Core::AnyType;
using Korvo::Core::Object;
using Korvo::Testing::errorOf;

namespace {

// Builds elements from long, so each one is of kind Int; equality looks at the kind, so a list
// written with 2.0 would not match one made here.
std::vector<Any> ints(std::initializer_list<long> values) {
    std::vector<Any> out;
    for (long value : values) out.emplace_back(value);
    return out;
}

}  // namespace

// A null object pointer must give Undefined, through the constructor and through fromObject alike,
// so a value of kind Object built these ways has an object behind it.
TEST(Any, ConstructorsSetKindAndPayload) {
    auto object = std::make_shared<Object>();
    struct Case {
        const char* label;
        Any value;
        AnyType kind;
    };
    const std::vector<Case> cases = {
        {"default", Any(), AnyType::Undefined},
        {"double", Any(2.5), AnyType::Real},
        {"long", Any(long(3)), AnyType::Int},
        {"bool", Any(true), AnyType::Bool},
        {"string", Any(std::string("abc")), AnyType::String},
        {"array", Any(ints({1, 2})), AnyType::Array},
        {"object", Any(std::shared_ptr<Object>(object)), AnyType::Object},
        {"null object", Any(std::shared_ptr<Object>()), AnyType::Undefined},
        {"fromString", Any::fromString("x"), AnyType::String},
        {"fromArray", Any::fromArray({}), AnyType::Array},
        {"fromObject", Any::fromObject(object), AnyType::Object},
        {"fromObject null", Any::fromObject(nullptr), AnyType::Undefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.getType(), c.kind);
        // All seven predicates are asked for every row, so a row also fails when a second
        // predicate answers true beside the right one.
        EXPECT_EQ(c.value.isInt(), c.kind == AnyType::Int);
        EXPECT_EQ(c.value.isReal(), c.kind == AnyType::Real);
        EXPECT_EQ(c.value.isBool(), c.kind == AnyType::Bool);
        EXPECT_EQ(c.value.isString(), c.kind == AnyType::String);
        EXPECT_EQ(c.value.isObject(), c.kind == AnyType::Object);
        EXPECT_EQ(c.value.isArray(), c.kind == AnyType::Array);
        EXPECT_EQ(c.value.isUndefined(), c.kind == AnyType::Undefined);
    }
}

TEST(Any, AccessorsReturnTheirKindAndNameTheWrongOne) {
    auto object = std::make_shared<Object>();
    // One value of each kind; with the six accessors below this makes 42 pairs, so a new kind
    // needs a value here to be covered.
    const Any values[] = {Any(long(3)), Any(2.5), Any(true), Any::fromString("s"),
                          Any::fromObject(object), Any(ints({7})), Any()};
    struct Accessor {
        const char* name;
        std::function<void(const Any&)> call;
        const char* message;
        // Only asReal takes two kinds: an Int widens to Real, but asInt refuses a Real, so 2.5 is
        // never cut to 2.
        std::vector<AnyType> accepts;
    };
    const std::vector<Accessor> accessors = {
        {"asReal", [](const Any& a) { a.asReal(); }, "Any does not represent a Real", {AnyType::Real, AnyType::Int}},
        {"asInt", [](const Any& a) { a.asInt(); }, "Any does not represent an Int", {AnyType::Int}},
        {"asBool", [](const Any& a) { a.asBool(); }, "Any does not represent a Bool", {AnyType::Bool}},
        {"asString", [](const Any& a) { a.asString(); }, "Any does not represent a String", {AnyType::String}},
        {"asArray", [](const Any& a) { a.asArray(); }, "Any does not represent an Array", {AnyType::Array}},
        {"asObject", [](const Any& a) { a.asObject(); }, "Any does not represent an Object", {AnyType::Object}},
    };
    for (const auto& accessor : accessors) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(accessor.name) + " on " + Any::typeToString(value.getType()));
            bool accepts = std::find(accessor.accepts.begin(), accessor.accepts.end(), value.getType()) !=
                           accessor.accepts.end();
            std::string error = errorOf([&] { accessor.call(value); });
            // The message is compared in full, so rewording an accessor's error breaks this test.
            EXPECT_EQ(error, accepts ? "<no error>" : accessor.message);
        }
    }
    // The loop above only shows whether a read throws; these lines check the value it returns,
    // such as Int 3 read as 3.0.
    EXPECT_EQ(Any(long(3)).asReal(), 3.0);
    EXPECT_EQ(Any(2.5).asReal(), 2.5);
    EXPECT_EQ(Any(long(-4)).asInt(), -4);
    EXPECT_TRUE(Any(true).asBool());
    EXPECT_EQ(Any::fromString("s").asString(), "s");
    EXPECT_EQ(Any::fromObject(object).asObject(), object);
    ASSERT_EQ(Any(ints({7})).asArray().size(), 1u);
}

TEST(Any, TypeToStringNamesEveryKindAndRejectsOthers) {
    // The position of a word is the numeric value of its AnyType, so reordering the enumerators or
    // adding one in between fails here.
    const char* words[] = {"Int", "Real", "Bool", "String", "Object", "Array", "Undefined"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(Any::typeToString(static_cast<AnyType>(i)), words[i]);
    }
    // 7 and -1 lie just outside the range 0 to 6 on either side, and the message must carry the
    // number, sign included.
    EXPECT_EQ(errorOf([] { Any::typeToString(static_cast<AnyType>(7)); }),
              "typeToString called with unknown value 7");
    EXPECT_EQ(errorOf([] { Any::typeToString(static_cast<AnyType>(-1)); }),
              "typeToString called with unknown value -1");
}

// Int 1 and Real 1.0 differ because the kind is compared first, and the same holds inside arrays.
// Objects compare by identity: `a` and `b` are built alike yet unequal. Reals follow
// floating-point rules, so 0.0 equals -0.0 and NaN does not equal another NaN.
TEST(Any, EqualityComparesKindThenValue) {
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    struct Case {
        Any left;
        Any right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {Any(long(1)), Any(1.0), false},
        {Any(), Any(), true},
        {Any(true), Any(true), true},
        {Any(true), Any(false), false},
        {Any(long(5)), Any(long(5)), true},
        {Any(0.0), Any(-0.0), true},
        {Any::fromString("ab"), Any::fromString("ab"), true},
        {Any::fromString("ab"), Any::fromString("abc"), false},
        {Any(ints({1, 2})), Any(ints({1, 2})), true},
        {Any(ints({1, 2})), Any(ints({1, 2, 3})), false},
        {Any::fromArray({Any(long(1)), Any(2.0)}), Any(ints({1, 2})), false},
        {Any::fromObject(a), Any::fromObject(a), true},
        {Any::fromObject(a), Any::fromObject(b), false},
        {Any(std::numeric_limits<double>::quiet_NaN()), Any(std::numeric_limits<double>::quiet_NaN()), false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal);
        EXPECT_EQ(cases[i].left != cases[i].right, !cases[i].equal);
    }
    const Any nan(std::numeric_limits<double>::quiet_NaN());
    const Any copy = nan;
    // An Any equals itself even when it holds NaN, while a copy with the same payload does not;
    // both sides must name the same variable for this to be tested.
    EXPECT_TRUE(nan == nan);
    EXPECT_FALSE(nan == copy);
}

TEST(Any, CopiesShareObjectsAndCopyArrays) {
    auto object = std::make_shared<Object>();
    const Any original = Any::fromObject(object);
    const Any copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.asObject().get(), object.get());

    Any array(ints({1}));
    const Any arrayCopy = array;
    // Gives the original a new array after the copy was made; the copy must still read 1.
    array = Any(ints({2}));
    EXPECT_EQ(arrayCopy.asArray()[0].asInt(), 1);
}

TEST(Any, WritesReadableText) {
    // A fresh stream per call keeps the default format, whose six significant digits turn
    // 1234567.0 into 1.23457e+06.
    auto text = [](const Any& value) {
        std::ostringstream stream;
        stream << value;
        return stream.str();
    };
    EXPECT_EQ(text(Any::fromArray({Any(long(1)), Any(2.5), Any::fromString("a")})), "[1, 2.5, a]");
    EXPECT_EQ(text(Any::fromArray({Any(long(1)), Any(ints({2, 3})), Any::fromString("a")})), "[1, [2, 3], a]");
    EXPECT_EQ(text(Any()), "Undefined");
    EXPECT_EQ(text(Any(1234567.0)), "1.23457e+06");
    EXPECT_EQ(text(Any(false)), "false");
    EXPECT_EQ(text(Any::fromArray({})), "[]");
    auto object = std::make_shared<Object>();
    // An object prints as its address, which changes between runs, so the expected text is made by
    // streaming the same pointer.
    std::ostringstream address;
    address << static_cast<const void*>(object.get());
    EXPECT_EQ(text(Any::fromObject(object)), address.str());
}
