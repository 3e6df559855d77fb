/*
 * Checks nodes that hang off models and documents: annotations, imports, methods and operators.
 * The reader tests wrap a value expression in an annotation and ask whether it is a boolean,
 * string or number and what it converts to, including failures and a changed locale. The owner
 * tests link nodes to a model or a document, read the source id through those links, then unbind
 * and look at what is left.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/DecimalCommaLocale.h"

using namespace Korvo;
using namespace KorvoTest;

namespace {

AnnotationPtr note(ExprPtr value) {
    return Annotation::create(ident("a"), std::move(value));
}

ExprPtr minus(ExprPtr operand) {
    return Unary::create(tok(TokenType::Minus, "-"), std::move(operand));
}

// Gives the message of a thrown std::exception, or a fixed marker when fn returns normally, so a
// missing throw shows up as a text mismatch in EXPECT_EQ. Anything not derived from std::exception
// passes through.
template <typename Fn>
std::string thrownMessage(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

}  // namespace

TEST(AnnotationReaders, TypedTests) {
    struct Case {
        const char* what;
        ExprPtr value;
        bool isTrue, isFalse, isString, isNumber;
    };
    // The readers go by token type, not text: the string "true" and an identifier spelt true are
    // no booleans. A minus counts as a number over a number but not over a name. 1e999 overflows a
    // double and 1e-999 underflows it, so neither is accepted as a number.
    const std::vector<Case> cases = {
        {"true", Constant::create(tok(TokenType::True, "true")), true, false, false, false},
        {"false", Constant::create(tok(TokenType::False, "false")), false, true, false, false},
        {"string true", string("true"), false, false, true, false},
        {"triple-quoted", Constant::create(tok(TokenType::MultilineString, "\"\"\"x\"\"\"")), false, false, true,
         false},
        {"number", number("5"), false, false, false, true},
        {"negated number", minus(number("0.25")), false, false, false, true},
        {"negated name", minus(Constant::create(ident("x"))), false, false, false, false},
        {"identifier", Constant::create(ident("true")), false, false, false, false},
        {"member access", NodeBuilder::reference(path("a.b")), false, false, false, false},
        {"no value", nullptr, false, false, false, false},
        {"out of range", number("1e999"), false, false, false, false},
        {"negated out of range", minus(number("1e999")), false, false, false, false},
        {"underflow", number("1e-999"), false, false, false, false},
    };
    for (const auto& c : cases) {
        auto a = note(c.value);
        EXPECT_EQ(a->isTrue(), c.isTrue) << c.what;
        EXPECT_EQ(a->isFalse(), c.isFalse) << c.what;
        EXPECT_EQ(a->isString(), c.isString) << c.what;
        EXPECT_EQ(a->isNumber(), c.isNumber) << c.what;
    }
}

TEST(AnnotationReaders, StringComparisons) {
    auto direct = note(string("Direct"));
    auto triple = note(Constant::create(tok(TokenType::MultilineString, "\"\"\"Direct\"\"\"")));
    auto single = note(string("x"));
    auto empty = note(string(""));
    struct Case {
        AnnotationPtr a;
        std::string arg;
        bool exact, folded;
    };
    // Direkt has the length of Direct, and Directs begins with it, so neither a length check nor a
    // prefix match is enough. The triple-quoted value fails both comparisons even for its own
    // text, while isString without an argument and asString accept it below.
    const std::vector<Case> cases = {
        {direct, "Direct", true, true},  {direct, "DIRECT", false, true}, {direct, "Directs", false, false},
        {direct, "Direkt", false, false}, {triple, "Direct", false, false}, {single, "X", false, true},
        {single, "x", true, true},        {empty, "", true, true},          {direct, "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->isString(c.arg), c.exact) << c.arg;
        EXPECT_EQ(c.a->isStringCaseInsensitive(c.arg), c.folded) << c.arg;
    }
    EXPECT_TRUE(triple->isString());
    EXPECT_EQ(triple->asString(), "Direct");
}

TEST(AnnotationReaders, ValuesAndTheirFailures) {
    EXPECT_EQ(note(number("5"))->asReal(), 5.0);
    EXPECT_EQ(note(minus(number("0.25")))->asReal(), -0.25);
    EXPECT_EQ(note(number(".5"))->asReal(), 0.5);
    EXPECT_EQ(note(number(".1.2"))->asReal(), 0.1) << "the longest leading number";
    EXPECT_EQ(note(number("5"))->asString(), "") << "a number is no string, but no error either";

    // Strings and missing values make asReal throw, and member accesses and missing values make
    // asString throw. The messages are fixed text, with xxx literally in them.
    EXPECT_EQ(thrownMessage([] { note(string("s"))->asReal(); }), "token xxx was not a number");
    EXPECT_EQ(thrownMessage([] { note(nullptr)->asReal(); }), "token xxx was not a number");
    EXPECT_EQ(thrownMessage([] { note(NodeBuilder::reference(path("a.b")))->asString(); }),
              "token xxx was not a string");
    EXPECT_EQ(thrownMessage([] { note(nullptr)->asString(); }), "token xxx was not a string");
    EXPECT_THROW(note(number("1e999"))->asReal(), std::out_of_range);
}

TEST(AnnotationReaders, NumbersIgnoreTheLocale) {
    const KorvoTest::DecimalCommaLocale decimalComma;
    const std::vector<ExprPtr> numbers = {number("2.5"), number("0.25"), number("1.5e3"), minus(number(".5"))};
    const KorvoTest::ChildRun run = KorvoTest::inChild([&] {
        // Switches to a decimal comma before reading. A locale-bound parser such as strtod would
        // then stop at the point and read 2.5 as 2.
        decimalComma.enter();
        std::string read;
        for (const auto& value : numbers) {
            // to_chars ignores the locale, so the printing side cannot bring in a comma. One byte
            // of the buffer is held back for the terminator written at the returned end. The
            // shortest form is printed, so 1.5e3 becomes 1500.
            char text[32];
            *std::to_chars(text, text + sizeof text - 1, note(value)->asReal()).ptr = '\0';
            read += std::string(read.empty() ? "" : " ") + text;
        }
        return read;
    });
    EXPECT_TRUE(run.exitedCleanly()) << run.how();
    EXPECT_EQ(run.report, "2.5 0.25 1500 -0.5");
}

TEST(AnnotationOwners, SourceIdAndUnbind) {
    auto doc = Document::create("robot.korvo", {});
    auto m = model("M");
    auto a = note(number("1"));
    // The id is reached in two steps, annotation to model and model to document; with either link
    // missing it is the empty string.
    EXPECT_EQ(a->getSourceIdOrDefault(), "");
    a->setOwningModel(m);
    EXPECT_EQ(a->getSourceIdOrDefault(), "");
    m->setOwningDocument(doc);
    EXPECT_EQ(a->getSourceIdOrDefault(), "robot.korvo");

    // doc was created without members, so it does not hold the model. Once a has been unbound and
    // m reset, nothing should keep the model alive and the weak pointer must expire.
    std::weak_ptr<ModelDeclaration> watched = m;
    a->unbind();
    EXPECT_EQ(a->getOwningModel(), nullptr);
    m.reset();
    EXPECT_TRUE(watched.expired()) << "the annotation no longer holds its model";
    EXPECT_EQ(a->getValue()->asConstant()->getToken().lexeme, "1");
}

TEST(ImportNode, PathNameAndOwner) {
    auto quoted = Import::create(tok(TokenType::StringLiteral, "\"models/arm.urdf\""), path("Robots.Arm"), {});
    EXPECT_EQ(quoted->getPath(), "models/arm.urdf");
    EXPECT_EQ(quoted->typeSegmentsAsString(), "Robots.Arm");
    // A string literal loses its quotes in getPath; an identifier gives its text unchanged.
    auto raw = Import::create(tok(TokenType::Identifier, "plain"), {}, {});
    EXPECT_EQ(raw->getPath(), "plain");
    EXPECT_EQ(raw->typeSegmentsAsString(), "");

    auto doc = Document::create("main.korvo", {quoted});
    quoted->setOwningDocument(doc);
    EXPECT_EQ(quoted->getSourceIdOrDefault(), "main.korvo");
    // doc lists the import and the import holds doc in turn; unbind cuts that ring.
    quoted->unbind();
    EXPECT_EQ(quoted->getOwningDocument(), nullptr);
    EXPECT_EQ(quoted->getSourceIdOrDefault(), "");
}

TEST(MethodNodes, QualifierReturnTypeAndSourceId) {
    auto plain = method("f");
    auto fixed = MethodDeclaration::create(Token::Keyword(TokenType::Static), ident("g"), {}, path("Real"));
    EXPECT_FALSE(plain->isStatic());
    EXPECT_TRUE(fixed->isStatic());
    EXPECT_TRUE(plain->getReturnTypeSegments().empty());
    EXPECT_EQ(plain->getReturnType(), nullptr);
    EXPECT_EQ(plain->asType(), nullptr);
    EXPECT_EQ(plain->asMethodDeclaration(), plain);

    EXPECT_EQ(plain->getSourceIdOrDefault(), "");
    auto m = model("M");
    plain->setOwningModel(m);
    EXPECT_EQ(plain->getSourceIdOrDefault(), "");
    m->setOwningDocument(Document::create("m.korvo", {}));
    EXPECT_EQ(plain->getSourceIdOrDefault(), "m.korvo");
}

TEST(MethodNodes, OperatorUnbindKeepsItsDeclaration) {
    auto left = Parameter::create(ident("l"), path("Math.Vec3"));
    auto right = Parameter::create(ident("r"), path("Math.Vec3"));
    auto op = OperatorOverload::create(tok(TokenType::Plus, "+"), {left}, path("Math.Vec3"));
    op->appendToParameters(right);
    auto real = PrimitiveType::create(PrimitiveTypeType::Real);
    left->setType(real);
    right->setType(real);
    op->setReturnType(real);
    op->setOwningDocument(Document::create("d", {op}));
    // Unbinding an operator reaches into its parameters, including the one appended later. Types,
    // return type and document go, while the operator token, the parameter list and the written
    // type names stay.
    op->unbind();
    EXPECT_EQ(op->getOwningDocument(), nullptr);
    EXPECT_EQ(op->getReturnType(), nullptr);
    EXPECT_EQ(left->getType(), nullptr);
    EXPECT_EQ(right->getType(), nullptr);
    EXPECT_EQ(op->getOpToken().lexeme, "+");
    EXPECT_EQ(op->getParameters().size(), 2u);
    EXPECT_EQ(left->getName(), "l");
    EXPECT_EQ(left->getTypeSegments().asString(), "Math.Vec3");
}
