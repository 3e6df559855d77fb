// Models nested hundreds of levels deep, each level a model of its own that
// holds the level below: every level's object is made, named by its path and
// given its own values, and values set from far above reach the right object.

#include <gtest/gtest.h>

#include "EvalFixture.h"

using Korvo::Core::EvaluatorContext;
using Korvo::Testing::evaluate;

namespace {

constexpr int kLevels = 300;

// Level k holds s, the level below, and x = k; the top level also sets x two
// levels down and y (declared at the bottom only) at the bottom.
std::string nested() {
    std::string text = "L0:\n    x is Int: 0\n    y is Int: 0\n";
    for (int level = 1; level < kLevels; ++level)
        text += "L" + std::to_string(level) + ":\n    s is L" + std::to_string(level - 1) + "\n    x is Int: " +
                std::to_string(level) + "\n";
    std::string bottom;
    for (int level = 1; level < kLevels; ++level) bottom += "s.";
    text += "    s.s.x: -2\n    " + bottom + "y: -1\n";
    return text;
}

TEST(DeepNesting, EveryLevelIsMadeNamedAndGivenItsValues) {
    auto run = evaluate(nested(), std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty());

    auto level = run.root;
    std::string name = "L" + std::to_string(kLevels - 1);
    for (int k = kLevels - 1; k >= 0; --k) {
        ASSERT_TRUE(level);
        EXPECT_EQ(level->getName(), name);
        const long expected = k == kLevels - 3 ? -2 : k;
        if (level->getDynamic("x").asInt() != expected) {
            ADD_FAILURE() << "x of level " << k << " is " << level->getDynamic("x").asInt();
            break;
        }
        if (k > 0) level = level->getDynamic("s").asObject();
        name += ".s";
    }
    EXPECT_EQ(level->getDynamic("y").asInt(), -1);
}

}  // namespace
