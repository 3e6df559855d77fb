// What Math_register_factories enters into a context and into the
// process-wide method tables.

#include <gtest/gtest.h>

#include <set>

#include "bundles/Math/Math.h"
#include "bundles/tests/KeysOf.h"

namespace {

using Korvo::Core::EvaluatorContext;
using KorvoBundleTest::keysOf;

// In registration order: operators, then classes in key order, each with its
// factory and then its natives in declaration order.
const std::vector<std::string> kBinaryOperators{
    "Math::operator_*::Math.AffineTransform::Math.AffineTransform",
    "Math::operator_+::Math.Matrix3x3::Math.Matrix3x3", "Math::operator_-::Math.Matrix3x3::Math.Matrix3x3",
    "Math::operator_*::Math.Matrix3x3::Math.Matrix3x3", "Math::operator_*::Math.Matrix3x3::Math.Vec3",
    "Math::operator_+::Math.Matrix4x4::Math.Matrix4x4", "Math::operator_-::Math.Matrix4x4::Math.Matrix4x4",
    "Math::operator_*::Math.Matrix4x4::Math.Matrix4x4", "Math::operator_*::Math.Quat::Real",
    "Math::operator_*::Real::Math.Quat", "Math::operator_*::Math.Quat::Math.Quat", "Math::operator_/::Math.Quat::Real",
    "Math::operator_/::Math.Quat::Math.Quat", "Math::operator_+::Math.Quat::Math.Quat",
    "Math::operator_-::Math.Quat::Math.Quat", "Math::operator_+::Math.Vec2::Math.Vec2",
    "Math::operator_-::Math.Vec2::Math.Vec2", "Math::operator_*::Real::Math.Vec2", "Math::operator_*::Math.Vec2::Real",
    "Math::operator_*::Math.Vec2::Math.Vec2", "Math::operator_/::Math.Vec2::Real",
    "Math::operator_+::Math.Vec3::Math.Vec3", "Math::operator_-::Math.Vec3::Math.Vec3",
    "Math::operator_*::Real::Math.Vec3", "Math::operator_*::Math.Vec3::Real", "Math::operator_*::Math.Vec3::Math.Vec3",
    "Math::operator_/::Math.Vec3::Real"};
// A unary key ends in one operand type and a binary key in two, so negation and subtraction of the
// same class have different keys although both use operator_-.
const std::vector<std::string> kUnaryOperators{"Math::operator_-::Math.Quat", "Math::operator_-::Math.Vec2",
                                               "Math::operator_-::Math.Vec3"};
// The order matters here: one test compares this list with the generated classes as a sequence.
// Keep it sorted by key.
const std::vector<std::string> kFactories{"Math::AffineTransform", "Math::Functions", "Math::Line",
                                          "Math::Matrix3x3", "Math::Matrix4x4", "Math::Quat",
                                          "Math::Vec2", "Math::Vec3"};
// These keys are compared as a set, so their order is free. The order of registration is pinned
// separately in expectedOrder.
const std::vector<std::string> kStaticMethods{
    "Math::AffineTransform::create", "Math::AffineTransform::from", "Math::AffineTransform::fromAxes",
    "Math::AffineTransform::inverseOf", "Math::Functions::sin", "Math::Functions::cos", "Math::Functions::tan",
    "Math::Functions::arcsin", "Math::Functions::arccos", "Math::Functions::arctan", "Math::Functions::arctan2",
    "Math::Functions::sqrt", "Math::Functions::pow", "Math::Functions::mean", "Math::Functions::median",
    "Math::Functions::harmonicMean", "Math::Functions::min", "Math::Functions::max", "Math::Functions::sum",
    "Math::Functions::equals_approx", "Math::Line::fromPoints", "Math::Matrix3x3::fromRowMajor",
    "Math::Matrix3x3::fromRows", "Math::Matrix3x3::fromColumns", "Math::Matrix3x3::diag",
    "Math::Matrix4x4::fromRowMajor", "Math::Matrix4x4::fromRows", "Math::Matrix4x4::fromColumns",
    "Math::Matrix4x4::fromVec3Quat", "Math::Quat::angleAxis", "Math::Quat::fromTo", "Math::Quat::normal",
    "Math::Quat::fromXYZW", "Math::Vec2::fromXY", "Math::Vec2::X_AXIS", "Math::Vec2::Y_AXIS", "Math::Vec3::fromXYZ",
    "Math::Vec3::X_AXIS", "Math::Vec3::Y_AXIS", "Math::Vec3::Z_AXIS", "Math::Vec3::angleBetweenVectors"};

// Turning a list into a set drops order and merges repeated keys, which is why the lengths are
// checked on the vectors themselves.
std::set<std::string> asSet(const std::vector<std::string>& keys) { return {keys.begin(), keys.end()}; }

// Everything the function registers, in the order it does so.
std::vector<std::string> expectedOrder() {
    std::vector<std::string> order;
    // The number is how many binary operators come before the unary one: the Quat operators end at
    // 15, those of Vec2 at 21 and those of Vec3 at 27. The counts must ascend, because the cursor
    // below moves on only after a match. Adding a binary operator means shifting the counts that
    // follow it.
    const std::vector<std::pair<size_t, std::string>> unaryAfter{{15, "Math::operator_-::Math.Quat"},
                                                                 {21, "Math::operator_-::Math.Vec2"},
                                                                 {27, "Math::operator_-::Math.Vec3"}};
    for (size_t i = 0, u = 0; i < kBinaryOperators.size(); ++i) {
        order.push_back("binary " + kBinaryOperators[i]);
        // i + 1 is the number of binary operators pushed so far. At i = 14 it is 15, so the Quat
        // negation follows directly. The bounds test comes first because u reaches 3 once the last
        // pair is used.
        if (u < unaryAfter.size() && unaryAfter[u].first == i + 1) {
            order.push_back("unary " + unaryAfter[u++].second);
        }
    }
    auto add = [&](const std::string& cls, const std::vector<std::string>& natives) {
        order.push_back("factory Math::" + cls);
        for (const auto& native : natives) {
            // Splits kind from name at the first space: "static create" for AffineTransform
            // becomes "static Math::AffineTransform::create". The space is required; without it
            // find gives npos, npos + 1 wraps to 0, and the whole text lands on both sides.
            auto space = native.find(' ');
            order.push_back(native.substr(0, space) + " Math::" + cls + "::" + native.substr(space + 1));
        }
    };
    // The calls to add append straight to the order, so they must follow the same key order as
    // kFactories, and the natives inside a call must follow their declaration order. Static and
    // member natives may come in either order: here the static ones lead, in Quat the member ones
    // do.
    add("AffineTransform", {"static create", "static from", "static fromAxes", "static inverseOf", "member inverse",
                            "member transformVec3Point", "member transformVec3Vector"});
    add("Functions", {"static sin", "static cos", "static tan", "static arcsin", "static arccos", "static arctan",
                      "static arctan2", "static sqrt", "static pow", "static mean", "static median",
                      "static harmonicMean", "static min", "static max", "static sum", "static equals_approx"});
    add("Line", {"static fromPoints"});
    add("Matrix3x3", {"static fromRowMajor", "static fromRows", "static fromColumns", "static diag"});
    add("Matrix4x4", {"static fromRowMajor", "static fromRows", "static fromColumns", "static fromVec3Quat",
                      "member transpose", "member copy", "member getAffineTranslation", "member getAffineRotation"});
    add("Quat", {"member rotate", "member conj", "member inverse", "static angleAxis", "static fromTo", "static normal",
                 "static fromXYZW"});
    add("Vec2", {"member length", "member normal", "member dot", "static fromXY", "static X_AXIS", "static Y_AXIS"});
    add("Vec3", {"member length", "member normal", "member dot", "member cross", "member getOrthogonalUnitVector",
                 "static fromXYZ", "static X_AXIS", "static Y_AXIS", "static Z_AXIS", "static angleBetweenVectors"});
    return order;
}

TEST(MathRegistration, RegistersInTheOrderOfOperatorsThenClassesByKey) {
    auto expected = expectedOrder();
    // 30 operators (27 binary and 3 unary), 8 factories, 41 static methods and 18 member methods
    // make 97 entries. The member methods are 3 for AffineTransform, 4 for Matrix4x4, 3 for Quat,
    // 3 for Vec2 and 5 for Vec3.
    EXPECT_EQ(expected.size(), 30u + 8u + 41u + 18u);
    EXPECT_EQ(Math_registration_order(), expected);
}

TEST(MathRegistration, EntersEveryFactoryMethodAndOperatorOnce) {
    EvaluatorContext context;
    Math_register_factories(&context);
    EXPECT_EQ(kFactories.size(), 8u);
    EXPECT_EQ(kStaticMethods.size(), 41u);
    EXPECT_EQ(kBinaryOperators.size(), 27u);
    EXPECT_EQ(kUnaryOperators.size(), 3u);
    // Comparing whole key sets catches an unexpected extra entry as well as a missing one.
    EXPECT_EQ(keysOf(context.factories), asSet(kFactories));
    EXPECT_EQ(keysOf(context.staticMethods), asSet(kStaticMethods));
    EXPECT_EQ(keysOf(context.binaryOperatorMethods), asSet(kBinaryOperators));
    EXPECT_EQ(keysOf(context.unaryOperatorMethods), asSet(kUnaryOperators));
}

TEST(MathRegistration, FillsOnlyTheMemberTablesOfTheirOwnClasses) {
    EvaluatorContext context;
    // The member tables are reached through the classes and not through this context, so an
    // earlier test in the same process may already have filled them. The expected names hold
    // either way, since registering again leaves the same entries.
    Math_register_factories(&context);
    using namespace Korvo::Math;
    using Names = std::set<std::string>;
    EXPECT_EQ(keysOf(AffineTransform::methodTable()), (Names{"inverse", "transformVec3Point", "transformVec3Vector"}));
    EXPECT_EQ(keysOf(Matrix4x4::methodTable()),
              (Names{"transpose", "copy", "getAffineTranslation", "getAffineRotation"}));
    EXPECT_EQ(keysOf(Quat::methodTable()), (Names{"rotate", "conj", "inverse"}));
    EXPECT_EQ(keysOf(Vec2::methodTable()), (Names{"length", "normal", "dot"}));
    EXPECT_EQ(keysOf(Vec3::methodTable()), (Names{"length", "normal", "dot", "cross", "getOrthogonalUnitVector"}));
    // These three classes register static methods but no member methods, so their tables must stay
    // empty even after registration.
    EXPECT_TRUE(Matrix3x3::methodTable().empty());
    EXPECT_TRUE(Line::methodTable().empty());
    EXPECT_TRUE(Functions::methodTable().empty());
}

TEST(MathRegistration, ClassesComeInKeyOrderWithTheirDeclaredMembers) {
    std::vector<std::string> keys;
    for (const auto& info : Math_generated_classes()) {
        keys.push_back(info.key);
    }
    EXPECT_EQ(keys, kFactories);
    // Index 5 relies on key order: AffineTransform, Functions, Line, Matrix3x3 and Matrix4x4 come
    // before Quat. The key is asserted next, so a new class sorted earlier stops the test there
    // before the wrong members are compared.
    const auto& quat = Math_generated_classes()[5];
    ASSERT_EQ(quat.key, "Math::Quat");
    std::vector<std::string> names;
    for (const auto& member : quat.members) {
        names.push_back(member.name);
    }
    // The declared members start with w, unlike the argument order of fromXYZW, which ends with
    // it.
    EXPECT_EQ(names, (std::vector<std::string>{"w", "x", "y", "z"}));
}

TEST(MathRegistration, SecondRegistrationLeavesTheSameEntries) {
    EvaluatorContext context;
    Math_register_factories(&context);
    // Plain auto makes copies. References would compare each table with itself after the second
    // registration and could not fail.
    auto factories = context.factories;
    auto statics = context.staticMethods;
    auto binaries = context.binaryOperatorMethods;
    auto unaries = context.unaryOperatorMethods;
    auto vec3Table = Korvo::Math::Vec3::methodTable();
    Math_register_factories(&context);
    // Whole tables are compared, so the second registration must store equal values and not just
    // the same keys.
    EXPECT_EQ(context.factories, factories);
    EXPECT_EQ(context.staticMethods, statics);
    EXPECT_EQ(context.binaryOperatorMethods, binaries);
    EXPECT_EQ(context.unaryOperatorMethods, unaries);
    EXPECT_EQ(Korvo::Math::Vec3::methodTable(), vec3Table);
}

TEST(MathRegistration, FactoriesMakeObjectsOfTheirClass) {
    EvaluatorContext context;
    Math_register_factories(&context);
    for (const auto& key : kFactories) {
        // at() throws on an absent key, so a missing factory fails the test. The made object must
        // list its own class last: "Math::Vec3" has to give "Korvo::Math::Vec3".
        auto object = context.factories.at(key)();
        EXPECT_EQ(object->getTypeList().back(), "Korvo::" + key);
    }
}

}  // namespace
