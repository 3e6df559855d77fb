// No input exhausts the stack: nesting past the fixed limit ends in a
// syntax error, nesting within it parses, and chains of binary operators,
// which do not nest, parse and print at any length.

#include "TreeDump.h"

#include <gtest/gtest.h>

namespace Korvo {
namespace {

using Testing::parse;

std::string repeat(const std::string& piece, size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
}

constexpr size_t kDeep = 100000;

// A value of `kDeep` nested or chained pieces: `open` that many times, then
// `middle`, then `close` that many times. The text is built in the test, not
// in the table, so that a test binary does not build every case's hundreds of
// kilobytes each time it starts.
struct DeepCase {
    std::string name;
    std::string open;
    std::string middle;
    std::string close;
};

class DeepValues : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepValues, EndInOneSyntaxErrorAndParsingGoesOn) {
    const DeepCase& c = GetParam();
    auto p = parse("A:\n  x: " + repeat(c.open, kDeep) + c.middle + repeat(c.close, kDeep) + "\n  y: 1\nB\n");
    ASSERT_GE(p.reporter.getErrorCount(), 1u);
    EXPECT_EQ(p.reporter.getErrors()[0]->getErrorCode(), SyntaxError::NestingLimitReached);
    EXPECT_EQ(p.reporter.getErrors()[0]->getLine(), 2u);
    ASSERT_EQ(p.doc->getMembers().size(), 2u);
    auto model = p.doc->getMembers()[0]->asModelDeclaration();
    ASSERT_EQ(model->getMembers().size(), 1u);
    EXPECT_EQ(Testing::segments(model->getMembers()[0]->asVarAssignment()->getTargetSegments()), "y");
    // Printing the partial tree must not recurse without bound either.
    EXPECT_EQ(Testing::print(p.doc), "A:\n    y: 1\n\nB\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepValues,
    ::testing::Values(DeepCase{"Parentheses", "(", "1", ")"}, DeepCase{"ArrayBrackets", "[", "", "]"},
                      DeepCase{"IndexBrackets", "a[", "0", "]"}, DeepCase{"CallArguments", "f(", "", ")"},
                      DeepCase{"PrefixMinus", "-", "1", ""}, DeepCase{"MemberChain", "", "a", ".b"},
                      DeepCase{"CallChain", "", "f", "()"}, DeepCase{"IndexChain", "", "a", "[0]"}),
    [](const auto& info) { return info.param.name; });

// `head`, then `piece` `count` times, then `tail`. The printer writes it as
// written, or, where `printedPiece` is given, drops the parentheses that
// `head` opens and `tail` closes and writes `printedPiece` for each `piece`.
struct ChainCase {
    std::string name;
    std::string head;
    std::string piece;
    size_t count;
    std::string tail = "";
    std::string printedPiece = "";
};

class FlatChains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FlatChains, ParseAndPrintBackAtAnyLength) {
    const ChainCase& c = GetParam();
    const std::string value = c.head + repeat(c.piece, c.count) + c.tail;
    auto p = parse("A:\n    x: " + value + "\n");
    EXPECT_EQ(Testing::diagnostics(p.reporter), "");
    const std::string printed =
        c.printedPiece.empty() ? value : c.head.substr(1) + repeat(c.printedPiece, c.count);
    EXPECT_EQ(Testing::print(p.doc), "A:\n    x: " + printed + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlatChains,
    ::testing::Values(ChainCase{"Sum", "1", " + 1", kDeep}, ChainCase{"Difference", "a", " - b", kDeep},
                      ChainCase{"Product", "2", " * 3", kDeep},
                      ChainCase{"MixedLevels", "1", " * 2 + 3 / 4 - 5", kDeep / 4},
                      ChainCase{"ParenthesisedOperands", "(1 + 2)", " * (3 - 4)", kDeep / 4},
                      ChainCase{"PostfixOperands", "a.b(1)[0]", " + a.b(1)[0]", kDeep / 4},
                      ChainCase{"OverManyLines", "(1", "\n        + 1", 1000, ")", " + 1"}),
    [](const auto& info) { return info.param.name; });

TEST(NestingLimit, ParenthesesOverManyLinesEndInASyntaxError) {
    auto p = parse("A:\n  x: " + repeat("(\n", kDeep) + "1" + repeat(")", kDeep) + "\nB\n");
    ASSERT_GE(p.reporter.getErrorCount(), 1u);
    EXPECT_EQ(p.reporter.getErrors()[0]->getErrorCode(), SyntaxError::NestingLimitReached);
    EXPECT_EQ(p.reporter.getErrors()[0]->getLine(), Parser::kMaxNestingDepth + 1);
    EXPECT_EQ(p.doc->getMembers().back()->asModelDeclaration()->getName(), "B");
}

TEST(NestingLimit, NestingUpToTheLimitParses) {
    size_t depth = Parser::kMaxNestingDepth - 2;
    auto p = parse("A:\n  x: " + repeat("(", depth) + "1" + repeat(")", depth) + "\n  y: " + repeat("-", depth) + "1\n");
    EXPECT_EQ(Testing::diagnostics(p.reporter), "");
    EXPECT_EQ(p.doc->getMembers()[0]->asModelDeclaration()->getMembers().size(), 2u);
}

TEST(NestingLimit, DeeplyIndentedBlocksEndInASyntaxError) {
    size_t levels = Parser::kMaxNestingDepth + 50;
    std::string text = "A:\n";
    for (size_t i = 1; i <= levels; ++i) text += std::string(i, ' ') + "m" + std::to_string(i) + ":\n";
    text += std::string(levels + 1, ' ') + "v: 1\nB\n";
    auto p = parse(text);
    ASSERT_GE(p.reporter.getErrorCount(), 1u);
    EXPECT_EQ(p.reporter.getErrors()[0]->getErrorCode(), SyntaxError::NestingLimitReached);
    EXPECT_EQ(p.reporter.getErrors()[0]->getLine(), Parser::kMaxNestingDepth + 2);
    ASSERT_EQ(p.doc->getMembers().size(), 2u);
    EXPECT_EQ(p.doc->getMembers()[1]->asModelDeclaration()->getName(), "B");
}

TEST(NestingLimit, BlocksUpToTheLimitParse) {
    size_t levels = 100;
    std::string text = "A:\n";
    for (size_t i = 1; i <= levels; ++i) text += std::string(i, ' ') + "m:\n";
    text += std::string(levels + 1, ' ') + "v: 1\n";
    auto p = parse(text);
    EXPECT_EQ(Testing::diagnostics(p.reporter), "");
}

}  // namespace
}  // namespace Korvo
