// The inertia tensor builder as models reach it, through its registered
// entry: the symmetric layout, the conversions, and the refusals that keep
// the entry from reading past its arguments or through an empty diagonal.

#include <gtest/gtest.h>

#include <optional>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using Korvo::Math::Matrix3x3;
using Korvo::Math::Vec3;

// Calls the registered tensor entry the way a model would and compares the outcome with a table of
// cases. The context is built on the first call and shared by later ones, so registration runs
// once, and at() throws if the key is not registered. Arguments go through call(), the returned
// Any is unpacked by elements(), and refusals show up as an empty optional. The last test leaves
// the entry aside and calls the typed function directly.
Any call(std::vector<Any> args) {
    static EvaluatorContext context = [] {
        EvaluatorContext c;
        Physics3D_register_factories(&c);
        return c;
    }();
    return context.staticMethods.at("Physics3D::Bodies::Inertia::symmetric_tensor")(std::move(args));
}

Any obj(std::shared_ptr<Object> object) { return Any(std::move(object)); }
Any diagonal(double x, double y, double z) { return obj(Vec3::fromXYZ(x, y, z)); }

// The nine elements row by row, or nothing when the entry gave no matrix.
std::optional<std::vector<double>> elements(const Any& result) {
    // An undefined result is sorted out by isObject() before asObject() is tried; an object of
    // another class becomes null in the cast. Both end as nullopt.
    auto m = result.isObject() ? std::dynamic_pointer_cast<Matrix3x3>(result.asObject()) : nullptr;
    if (!m) {
        return std::nullopt;
    }
    return std::vector<double>{m->e00(), m->e01(), m->e02(), m->e10(), m->e11(),
                               m->e12(), m->e20(), m->e21(), m->e22()};
}

struct TensorCase {
    const char* name;
    std::vector<Any> args;
    std::optional<std::vector<double>> rows;  // nothing: the entry refuses
};

TEST(Physics3DTensor, BuildsTheSymmetricMatrixOrRefuses) {
    // The diagonal 1, 2, 3 sits at positions 0, 4 and 8; 4 fills xy and yx, 5 fills xz and zx, 6
    // fills yz and zy.
    const std::vector<double> mirrored{1, 4, 5, 4, 2, 6, 5, 6, 3};
    const std::vector<TensorCase> cases{
        {"diagonal and off-diagonal values", {diagonal(1, 2, 3), Any(4.0), Any(5.0), Any(6.0)}, mirrored},
        {"a fifth argument is ignored",
         {diagonal(1, 2, 3), Any(4.0), Any(5.0), Any(6.0), Any(std::string("x"))},
         mirrored},
        {"integers are taken as reals",
         {diagonal(1, 2, 3), Any(long(0)), Any(long(5)), Any(6.0)},
         std::vector<double>{1, 0, 5, 0, 2, 6, 5, 6, 3}},
        {"values are not checked",
         {diagonal(-1, 0, 0), Any(-2.0), Any(0.0), Any(0.0)},
         std::vector<double>{-1, -2, 0, -2, 0, 0, 0, 0, 0}},
        {"three arguments", {diagonal(1, 2, 3), Any(4.0), Any(5.0)}, std::nullopt},
        {"no arguments", {}, std::nullopt},
        {"a diagonal of another class",
         {obj(Korvo::Math::Quat::fromXYZW(0, 0, 0, 1)), Any(4.0), Any(5.0), Any(6.0)},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = call(c.args);
        EXPECT_EQ(elements(result), c.rows);
        // elements() gives nullopt for anything that is not a matrix, so this line adds that a
        // refusal is undefined and not some other value.
        EXPECT_EQ(result.isUndefined(), !c.rows.has_value()) << "a refusal is an undefined result";
    }
}

// Arguments are converted from the back: with an undefined diagonal and true as the yz value, the
// Real error wins. A diagonal that is no object throws, whereas an object of the wrong class gives
// an undefined result.
TEST(Physics3DTensor, WrongKindsThrowTheAnyErrorOfTheLastArgumentFirst) {
    struct Case {
        const char* name;
        std::vector<Any> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a text off the diagonal",
         {diagonal(1, 2, 3), Any(std::string("4")), Any(5.0), Any(6.0)},
         "Any does not represent a Real"},
        {"an undefined diagonal", {Any(), Any(4.0), Any(5.0), Any(6.0)}, "Any does not represent an Object"},
        {"a number as the diagonal", {Any(1.0), Any(4.0), Any(5.0), Any(6.0)}, "Any does not represent an Object"},
        {"both the diagonal and the yz value wrong",
         {Any(), Any(4.0), Any(5.0), Any(true)},
         "Any does not represent a Real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            call(c.args);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(Physics3DTensor, TheTypedFunctionGivesNoMatrixWithoutADiagonal) {
    using Korvo::Physics3D::Bodies::Inertia;
    EXPECT_EQ(Inertia::symmetric_tensor(nullptr, 1, 2, 3), nullptr);
    auto m = Inertia::symmetric_tensor(Vec3::fromXYZ(1, 2, 3), 4, 5, 6);
    ASSERT_NE(m, nullptr);
    // m is still held here, so the second matrix cannot reuse its address and the pointers differ
    // only if a new object was made.
    EXPECT_NE(Inertia::symmetric_tensor(Vec3::fromXYZ(1, 2, 3), 4, 5, 6), m) << "a new matrix every call";
}

}  // namespace
