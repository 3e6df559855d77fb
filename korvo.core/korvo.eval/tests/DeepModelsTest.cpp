// Model text that runs deep or long in one direction is analysed and
// evaluated to its end: members nest at most 2048 levels deep, and a member
// past the limit is one error record (30011) at its line, not a stack
// overflow. Each case runs in a child process, so that a crash fails it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EvalFixture.h"

using Korvo::Core::EvaluatorContext;
using Korvo::Testing::evaluate;

namespace {

// M0 holds x; each M{i} holds c, of model M{i-1}. The member c of M{i} is on
// line 2i + 2, and x on line 2.
std::string memberTypeChain(int levels) {
    std::string text = "M0:\n    x is Int: 1\n";
    for (int i = 1; i <= levels; ++i)
        text += "M" + std::to_string(i) + ":\n    c is M" + std::to_string(i - 1) + "\n";
    return text;
}

// The JSON text of the chain's root: c nested `levels` times around x.
std::string memberTypeChainJson(int levels) {
    std::string text = "{\"x\":1}";
    for (int i = 0; i < levels; ++i) text = "{\"c\":" + text + "}";
    return text;
}

std::string inheritanceChain(int models, bool memberEach) {
    std::string text = "M0:\n    x0 is Int: 0\n";
    for (int i = 1; i < models; ++i) {
        const std::string n = std::to_string(i);
        text += "M" + n + " is M" + std::to_string(i - 1) + (memberEach ? ":\n    x" + n + " is Int: " + n : "") + "\n";
    }
    return text;
}

// L{k} holds s, the level below, on line 3k + 1 and x on line 3k + 2; the top
// level sets x of the level `down` levels below it.
std::string memberChain(int levels, int down) {
    std::string text = "L0:\n    x is Int: 0\n";
    for (int k = 1; k < levels; ++k)
        text += "L" + std::to_string(k) + ":\n    s is L" + std::to_string(k - 1) + "\n    x is Int: " +
                std::to_string(k) + "\n";
    std::string target;
    for (int k = 0; k < down; ++k) target += "s.";
    return text + "    " + target + "x: -1\n";
}

// "a.a.a…", or, with two names, "m.b.a.b…" after the first.
std::string dottedName(int segments, const std::string& first, const std::string& odd, const std::string& even) {
    std::string name = first;
    for (int i = 1; i < segments; ++i) name += "." + (i % 2 ? odd : even);
    return name;
}

struct DeepCase {
    const char* name;
    std::function<std::string()> text;
    std::vector<std::string> errors;
    std::string json;  // the root's JSON text, when it is checked
};

class DeepModels : public testing::TestWithParam<DeepCase> {};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) all += text + " ";
    return all;
}

// The load, the JSON text of its root and the freeing of both happen in the
// child, which ends with 0 only when the errors and the text are the ones expected.
TEST_P(DeepModels, EndWithAResultOrAnErrorRecord) {
    const auto& c = GetParam();
    const std::string text = c.text();
    EXPECT_EXIT(
        {
            bool expected = false;
            {
                auto run = evaluate(text, std::make_shared<EvaluatorContext>());
                const std::string json = run.root ? run.root->toJson() : "";
                expected = run.root && run.errors() == c.errors && (c.json.empty() || json == c.json);
                std::fprintf(stderr, "errors: %s\njson: %.200s\n", joined(run.errors()).c_str(), json.c_str());
            }
            std::_Exit(expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepModels,
    testing::Values(
        DeepCase{"MemberTypeChainOf8000Levels", [] { return memberTypeChain(8000); }, {"30011@11906:5"}, "{}"},
        DeepCase{"MemberTypeChainAtTheLimit", [] { return memberTypeChain(2047); }, {}, memberTypeChainJson(2047)},
        DeepCase{"MemberTypeChainOneLevelPastTheLimit", [] { return memberTypeChain(2048); }, {"30011@2:5"}, ""},
        DeepCase{"InheritanceChainOf10000Models", [] { return inheritanceChain(10000, false); }, {}, "{\"x0\":0}"},
        DeepCase{"InheritanceChainOf5000ModelsWithAMemberEach", [] { return inheritanceChain(5000, true); }, {}, ""},
        DeepCase{"MemberChainSetFromTheTopWithinTheLimit", [] { return memberChain(3000, 2047); }, {"30011@2854:5",
                 "30011@2855:5"}, ""},
        DeepCase{"DottedTypeOf100000Segments", [] { return "M:\n    x is " + dottedName(100000, "a", "a", "a") + "\n"; },
                 {"20001@2:10"}, "{}"},
        DeepCase{"DottedValueOf100000Segments",
                 [] { return "M:\n    x is Int: " + dottedName(100000, "a", "a", "a") + "\n"; },
                 {"10024@2:526", "30003@2:5"}, "{}"},
        DeepCase{"DottedTargetOf100000Segments",
                 [] {
                     return "A:\n    b is B\n    v is Int: 1\nB:\n    a is A\nM:\n    m is A\n    " +
                            dottedName(99999, "m", "b", "a") + ".v: 2\n";
                 },
                 {"30011@8:4101", "30004@6:1", "30003@7:5"}, "{\"m\":{\"v\":1}}"}),
    [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

}  // namespace
