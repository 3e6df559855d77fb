// The nesting check reads a robot description as the XML reader behind
// urdfdom reads it, so that no text the reader would descend into more than
// 256 levels deep reaches it: markup that the reader ends at its first ">"
// hides no depth, and what it passes over whole (comments, CDATA, quoted
// values, entities, multi-byte characters) opens no element.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "UrdfFixtures.h"
#include "korvo-urdf-plugin/XmlNesting.h"
#include "korvo.bundle/tests/ChildRun.h"

namespace {

using Korvo::Plugins::Urdf::XmlNesting;

struct NestingCase {
    const char* name;
    std::string text;
    std::size_t deepest;
};

const NestingCase nestingCases[] = {
    {"PlainElements", "<a><b><c/></b><b/></a>", 3},
    {"AProcessingInstructionEndsAtItsFirstBracket", "<?x a='><a><a/></a>'?>", 2},
    {"ADocumentTypeEndsAtItsFirstBracket", "<!DOCTYPE r [<a><a><a/></a>]>", 2},
    {"AQuoteInADeclarationHidesNothing", "<!x \"><a><a/></a>", 2},
    {"ACommentHoldsNoElement", "<a><!-- <b><b><b> --><c/></a>", 2},
    {"ACommentEndsAtItsFirstEnd", "<a><!-- x --><b/> --></a>", 2},
    {"CDataHoldsNoElement", "<a><![CDATA[<b><b><b>]]><c/></a>", 2},
    {"AQuotedValueHoldsNoElement", "<a x=\"<b><b>\" y='<c>'><d/></a>", 2},
    // The reader takes "&#" to the first ";" as one character when the
    // digits after its last "#" are whole.
    {"ANumericEntityPassesOverWhatItSpans", "<a>&#<b><b>#1;<c/></a>", 2},
    {"AHexEntityPassesOverWhatItSpans", "<a>&#x<b><b>x1f;<c/></a>", 2},
    // Declared UTF-8, a lead byte takes the bytes after it with it.
    {"AMultiByteCharacterTakesTheBracketAfterIt", "<?xml version='1.0'?><a>\xE0<b><c/></a>", 2},
    {"AByteOrderMarkMakesTheTextUtf8", "\xEF\xBB\xBF<a>\xE0<b><c/></a>", 2},
    {"ALegacyEncodingTakesEachByteAlone", "<?xml encoding='latin1'?><a>\xE0<b><c/></b></a>", 3},
    {"TheTextEndsAtItsFirstNul", std::string("<a><b>\0<c><d>", 13), 2},
    {"AMultiByteCharacterTakesANulWithIt", std::string("<?xml?><a>\xE0\0<<b><c/></b></a>", 28), 3},
    {"AnEndTagClosesTheElementItNames", "<a></a><b><c/></b>", 2},
    {"AStrayEndTagEndsTheReading", "<a></b><c><d/></c></a>", 1},
};

class XmlNestingCases : public testing::TestWithParam<NestingCase> {};

TEST_P(XmlNestingCases, CountsTheElementsTheReaderEnters) {
    EXPECT_EQ(XmlNesting::deepest(GetParam().text, 256), GetParam().deepest);
}

INSTANTIATE_TEST_SUITE_P(Markup, XmlNestingCases, testing::ValuesIn(nestingCases),
                         [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

// How deep the reader's tree of the text goes: every element it started on
// stands in the tree, also where it stopped at a fault.
std::size_t readerDepth(const TiXmlDocument& document) {
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> pending;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        pending.emplace_back(node, 0);
    }
    while (!pending.empty()) {
        auto [node, above] = pending.back();
        pending.pop_back();
        const std::size_t depth = above + (node->ToElement() ? 1 : 0);
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            pending.emplace_back(child, depth);
        }
    }
    return deepest;
}

std::string shown(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        out += c >= 32 && c < 127 ? std::string(1, char(c)) : "\\x" + std::to_string(c);
    }
    return out;
}

// Texts pieced together from the markup the reader treats apart, read by the
// reader itself: where it takes a text the depths agree, and where it stops
// at a fault the check never counts less than it had entered.
TEST(XmlNestingAgainstTheReader, AgreesOnPiecedTogetherTexts) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b>", "</b>", "<a/>", "<a x='1'>", "<b y=\"<a>\">", "<a z=v>", "<?x>", "?>",
        "<?xml version=\"1.0\"?>", "<?xml encoding=\"latin1\"?>", "<?XML encoding='UTF-8' ?>", "<!DOCTYPE r [",
        "]>", "<!x \">", "\"", "'", ">", "<", "/", "=", "<!--", "-->", "<![CDATA[", "]]>", "&#x", "x1;", "&#",
        "#1;", "&amp;", "&", ";", "\xE0", "\xF0", "\xC2", "\xC1", "\xF5", "\xEF\xBB\xBF", " ", "\n", "text",
        "< a>", "</ a>", "</a >", "<_>", "</_>", std::string(1, '\0')};
    std::mt19937 random(61);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 32);
    int disagreements = 0;
    for (int round = 0; round < 200000 && disagreements < 10; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[piece(random)];
        }
        // Padded, so that a multi-byte character cut off at the end reads
        // NULs rather than what lies past the text.
        const std::string padded = text + std::string(4, '\0');
        TiXmlDocument document;
        document.Parse(padded.c_str());
        const std::size_t reader = readerDepth(document);
        const std::size_t checked = XmlNesting::deepest(text, 1000);
        const bool agrees = document.Error() ? checked >= reader : checked == reader;
        if (!agrees) {
            ++disagreements;
            ADD_FAILURE() << shown(text) << ": reader " << reader << (document.Error() ? " (fault)" : "")
                          << ", check " << checked;
        }
    }
}

// 40,000 elements nested behind markup that the reader ends at its first
// ">": each is refused at the import, at once, and the load ends cleanly.
TEST(XmlNestingAtTheImport, DeepElementsBehindEarlyEndingMarkupAreRefused) {
    const std::pair<const char*, std::string> fronts[] = {
        {"a processing instruction", "<?x>"},
        {"a document type with an internal subset", "<!DOCTYPE r ["},
        {"a declaration holding a quote", "<!x \">"},
    };
    std::string deep;
    for (int i = 0; i < 40000; ++i) {
        deep += "<a>";
    }
    for (const auto& [what, front] : fronts) {
        SCOPED_TRACE(what);
        const std::string urdf = front + deep;
        const KorvoTest::ChildRun run = KorvoTest::inChild(
            [&] {
                std::string report;
                UrdfTest::RobotScene scene(urdf, "Scene is Robot\n");
                for (const auto& text : scene.errorTexts()) {
                    report += text + "\n";
                }
                return report;
            },
            10);
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        EXPECT_THAT(run.report, testing::StartsWith("scene.korvo:1:8 Imported file \"robot.urdf\": its elements "
                                                    "nest more than 256 levels deep\n"));
    }
}

}  // namespace
