// Extended-symbol records and implicit right-hand sides of members typed
// with a const model.

#include <functional>

#include <gmock/gmock.h>

#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

// A reference expression as text: each name with its position.
std::string reference(const ExprPtr& expression) {
    // Recurses into the receiver before adding the member name, so names appear from left to
    // right. A missing expression gives "none", which differs from "other" for a kind of
    // expression that the tests do not expect.
    if (!expression)
        return "none";
    if (auto constant = expression->asConstant()) {
        auto t = constant->getToken();
        return t.lexeme + "@" + std::to_string(t.line) + ":" + std::to_string(t.column);
    }
    if (auto access = expression->asMemberAccess()) {
        auto t = access->getMemberToken();
        return reference(access->getReceiver()) + "." + t.lexeme + "@" + std::to_string(t.line) + ":" +
               std::to_string(t.column);
    }
    return "other";
}

const char* const kPlanets =
    "const Earth:\n"
    "    g is Real: 9.81\n"
    "Moon:\n"
    "    g is Real: 1.62\n"
    "Wheel:\n"
    "    radius is Real: 1\n"
    "Planet:\n"
    "    gravity is Earth\n"
    "    other is Earth: gravity\n"
    "    pull is Real\n"
    "    moon is Moon\n"
    "    many is Earth[]\n"
    "    sat is Earth:\n"
    "        x: 1\n"
    "    wheel is Wheel:\n"
    "        cap is Earth\n"
    "        radius: 0.3\n"
    "    wheel.hub becomes Moon\n";

// A member gets a reference if its type is a const model and it has no value of its own. `other`
// keeps its written value, Moon is not const, an array of Earth gets nothing, and neither does
// `cap` inside a block.
TEST(ImplicitRhsTest, GivesConstTypedMembersAReference) {
    auto run = runUpTo({{"planets.korvo", kPlanets},
                        {"space.korvo", "const Far:\n    g is Real: 1\nProbe:\n    far is Far\n", {"Space", "Deep"}}},
                       Stage::ImplicitRhs);
    auto planet = modelNamed(run.documents[0], "Planet");
    auto probe = modelNamed(run.documents[1], "Probe");
    ASSERT_TRUE(planet && probe);
    const struct {
        const char* member;
        ModelDeclPtr model;
        std::string expected;
    } rows[] = {
        {"gravity", planet, "Earth@0:0"},
        {"other", planet, "gravity@9:21"},
        {"pull", planet, "none"},
        {"moon", planet, "none"},
        {"many", planet, "none"},
        {"sat", planet, "Earth@0:0"},
        {"cap", planet, "none"},
        {"far", probe, "Space@0:0.Deep@0:0.Far@1:7"},
    };
    for (const auto& row : rows) {
        auto member = memberNamed(row.model, row.member);
        ASSERT_TRUE(member) << row.member;
        EXPECT_EQ(reference(member->getValue()), row.expected) << row.member;
    }
    // `sat` has a block and no value, so it receives the reference in addition to its nested `x:
    // 1`.
    EXPECT_EQ(memberNamed(planet, "sat")->getMembers().size(), 1u) << "the block stays";
    EXPECT_TRUE(run.analysisErrors().empty());
}

// A path counts as extended when a declaration lies below it, not when a member below it is merely
// assigned or re-typed.
TEST(ExtendedSymbolsTest, RecordsThePathsANestedDeclarationExtends) {
    auto run = runUpTo({{"planets.korvo", kPlanets},
                        {"deep.korvo",
                         "A\nB\nC\nF\nG\n"
                         "Deep:\n"
                         "    a is A:\n"
                         "        b is B:\n"
                         "            c: 1\n"
                         "    a.b.c is C\n"
                         "    e.f is F:\n"
                         "        g is G\n"}},
                       Stage::ImplicitRhs);
    auto planet = modelNamed(run.documents[0], "Planet");
    auto deep = modelNamed(run.documents[1], "Deep");
    ASSERT_TRUE(planet && deep);
    // `a.b.c is C` marks a.b as extended although it is written as a dotted path, but a.b.c itself
    // has nothing declared below it. `g is G` marks both e.f and its prefix e. The empty path is
    // not extended.
    const struct {
        ModelDeclPtr model;
        const char* path;
        bool extended;
    } rows[] = {
        {planet, "wheel", true},  {planet, "wheel.hub", false}, {planet, "", false},  {planet, "wheel.radius", false},
        {deep, "a", true},        {deep, "a.b", true},          {deep, "e", true},    {deep, "e.f", true},
        {deep, "a.b.c", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.model->isExtendedSymbol(row.path), row.extended) << row.path;
}

}  // namespace
}  // namespace Korvo::Testing
