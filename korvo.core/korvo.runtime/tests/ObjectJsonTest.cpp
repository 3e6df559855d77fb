/*
 * Compares the exact text that Object::toJson gives, so a change in member order, spacing or
 * number format fails a test. Single values go through jsonOfMember, which stores one Any as
 * member "v" of a fresh object; annotations, nesting and loops are built by hand. When toJson
 * meets an annotation value it cannot write, or a loop of objects, it still returns well-formed
 * JSON and logs an error, which a LogCapture created before the call collects.
 */
#include <gtest/gtest.h>

#include <limits>

#include "korvo.runtime/Object.h"
#include "LogCapture.h"
#include "RuntimeTestHelpers.h"

using Korvo::TokenType;
using Korvo::Core::Any;
using Korvo::Core::Object;
using Korvo::Testing::annotation;

namespace {

std::string jsonOfMember(Any value) {
    Object object;
    object.setDynamic("v", std::move(value));
    return object.toJson();
}

}  // namespace

TEST(ObjectJson, WritesScalarsCompactly) {
    struct Case {
        Any value;
        std::string json;
    };
    // Reals are written with six significant digits and no trailing zeros: 3.0 gives 3, the same
    // text as the Int 3, and 1234567.0 gives 1.23457e+06, losing its last digit. JSON has no
    // infinity or NaN, so they become null, as an empty Any does.
    const std::vector<Case> cases = {
        {Any(long(3)), R"({"v":3})"},
        {Any(3.0), R"({"v":3})"},
        {Any(2.5), R"({"v":2.5})"},
        {Any(0.1), R"({"v":0.1})"},
        {Any(0.000001), R"({"v":1e-06})"},
        {Any(1234567.0), R"({"v":1.23457e+06})"},
        {Any(-0.0), R"({"v":-0})"},
        {Any(long(-9)), R"({"v":-9})"},
        {Any(true), R"({"v":true})"},
        {Any(false), R"({"v":false})"},
        {Any::fromString("abc"), R"({"v":"abc"})"},
        {Any(), R"({"v":null})"},
        {Any::fromArray({}), R"({"v":[]})"},
        {Any(std::numeric_limits<double>::infinity()), R"({"v":null})"},
        {Any(-std::numeric_limits<double>::infinity()), R"({"v":null})"},
        {Any(std::numeric_limits<double>::quiet_NaN()), R"({"v":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonOfMember(c.value), c.json);
    EXPECT_EQ(Object().toJson(), "{}");
}

TEST(ObjectJson, EscapesStringsAndNames) {
    EXPECT_EQ(jsonOfMember(Any::fromString("say \"hi\"\\ \n\t\x01")), R"({"v":"say \"hi\"\\ \n\t\u0001"})");
    Object object;
    object.setDynamic("we\"ird", Any(long(1)));
    EXPECT_EQ(object.toJson(), R"({"we\"ird":1})");
}

TEST(ObjectJson, StringsAreAlwaysValidUtf8) {
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    // One replacement is written per bad byte, not per bad sequence: F4 90 80 80 gives four.
    // Reading resumes at the very next byte, so the quote after a lone E2 is still seen and
    // escaped instead of being taken into the sequence. The literal "a\x80" "b" is split because
    // the hex escape would otherwise take the b as another digit.
    const std::vector<Case> cases = {
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"the edges of the ranges", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"a stray continuation byte", "a\x80" "b", "a" + replacement + "b"},
        {"bytes that never start a sequence", "\xC0\xC1\xF5\xFF", replacement + replacement + replacement + replacement},
        {"an overlong form", "\xE0\x80\xAF", replacement + replacement + replacement},
        {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"a value above U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"a sequence cut off by the end", "x\xE2\x82", "x" + replacement + replacement},
        {"a sequence cut off by a quote", "\xE2\"", replacement + "\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonOfMember(Any::fromString(std::string(c.text))), "{\"v\":\"" + c.written + "\"}") << c.what;
    }
    // Member names need the same repair as values, since they are written as JSON strings too.
    Object object;
    object.setDynamic("n\xFF", Any(long(1)));
    EXPECT_EQ(object.toJson(), "{\"n" + replacement + "\":1}");
}

TEST(ObjectJson, NestsArraysAndObjects) {
    auto inner = std::make_shared<Object>();
    inner->setDynamic("x", Any(long(1)));
    const Any value = Any::fromArray({Any::fromArray({Any(long(1)), Any(2.5)}), Any::fromObject(inner)});
    EXPECT_EQ(jsonOfMember(value), R"({"v":[[1,2.5],{"x":1}]})");
}

TEST(ObjectJson, AnnotationsFollowMembers) {
    Object object("thing");
    object.setDynamic("a", Any(long(1)));
    // A string token's text includes its own quotes. The dot put before an annotation's name gives
    // it a different key from a member called "unit".
    object.appendToAnnotations(annotation("unit", TokenType::StringLiteral, "\"m\""));
    object.appendToAnnotations(annotation("scale", TokenType::Number, "2.5"));
    object.appendToAnnotations(annotation("on", TokenType::True, "true"));
    object.appendToAnnotations(annotation("off", TokenType::False, "false"));
    EXPECT_EQ(object.toJson(), R"({"a":1,".unit":"m",".scale":2.5,".on":true,".off":false})");

    // With no members before it, the first annotation must not start with a comma.
    Object onlyAnnotations;
    onlyAnnotations.appendToAnnotations(annotation("unit", TokenType::StringLiteral, "\"m\""));
    EXPECT_EQ(onlyAnnotations.toJson(), R"({".unit":"m"})");
}

TEST(ObjectJson, UnexpectedAnnotationValueIsNullAndLogged) {
    Korvo::Testing::LogCapture log;
    Object object("thing");
    object.appendToAnnotations(annotation("ref", TokenType::Identifier, "other"));
    EXPECT_EQ(object.toJson(), R"({".ref":null})");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Unexpected annotation value in Object::writeMembersAsJson for thing"});
}

TEST(ObjectJson, LoopsAreCutAndLogged) {
    Korvo::Testing::LogCapture log;
    auto a = std::make_shared<Object>("A");
    auto b = std::make_shared<Object>("B");
    a->setDynamic("b", Any::fromObject(b));
    b->setDynamic("a", Any::fromObject(a));
    // Writing A reaches B, whose member leads back to A while A is still being written, so that
    // inner A becomes {}. The message names the repeated object first and then its holder.
    EXPECT_EQ(a->toJson(), R"({"b":{"a":{}}})");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Loop detected for A in B"});
    b->setDynamic("a", Any());

    auto self = std::make_shared<Object>("S");
    self->setDynamic("me", Any::fromObject(self));
    EXPECT_EQ(self->toJson(), R"({"me":{}})");
    // The same capture still holds the A and B error, so the new one is read from the end.
    EXPECT_EQ(log.errors().back(), "Loop detected for S in S");
    self->setDynamic("me", Any());
}

TEST(ObjectJson, SharedMemberIsWrittenTwice) {
    Korvo::Testing::LogCapture log;
    auto shared = std::make_shared<Object>("S");
    shared->setDynamic("x", Any(long(1)));
    Object owner;
    owner.setDynamic("list", Any::fromArray({Any::fromObject(shared), Any::fromObject(shared)}));
    // A repeat is a loop just when the object is still being written further up. Here the first
    // copy is finished before the second starts, so both are written in full and nothing is
    // logged.
    EXPECT_EQ(owner.toJson(), R"({"list":[{"x":1},{"x":1}]})");
    EXPECT_TRUE(log.errors().empty());
}
