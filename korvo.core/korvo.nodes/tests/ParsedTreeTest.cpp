/*
 * Parses a small source text into a document, sets by hand the links between members, models and
 * document, then queries names, inherited members and annotations. The parse must report no error
 * before the tree is used. The links form cycles, so the test ends by unbinding the document and
 * checking that it is freed.
 */
#include "TreeHelpers.h"

#include "korvo.error/ErrorReporter.h"
#include "korvo.parser/Parser.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

const char* const text =
    "Base:\n"
    "  .zan_mode: -2.5\n"
    "  .huge: 1e999\n"
    "  .label: \"Wheel\"\n"
    "  mass is Real: 1\n"
    "  size is Real: 2\n"
    "Derived is Base:\n"
    "  mass is Real: 3\n"
    "  arm.length: 4\n"
    "g is Real: 5\n";

}  // namespace

TEST(ParsedTree, QueriesOnATreeFromText) {
    ErrorReporter reporter;
    DocPtr doc = Parser::parseDocument(text, "wheel.korvo", reporter);
    ASSERT_EQ(reporter.getErrorCount(), 0u);
    doc->appendToNamespace("Vehicles");

    auto base = doc->findFirstMemberOfType("Base", NodeType::ModelDeclaration)->asModelDeclaration();
    auto derived = doc->findLastMemberOfType(NodeType::ModelDeclaration)->asModelDeclaration();
    ASSERT_TRUE(base && derived);
    EXPECT_EQ(derived->getName(), "Derived");
    EXPECT_EQ(derived->extendsSegmentsAsString(), "Base");
    EXPECT_NE(doc->findFirstMember("g"), nullptr);

    // What the owner-binding and first declaration passes would set.
    for (const auto& m : {base, derived}) {
        m->setOwningDocument(doc);
        bindMembers(m);
    }
    derived->setExtends(base);

    EXPECT_EQ(derived->toString(), "Vehicles.Derived");
    // Derived has no size of its own, so the lookup goes on to Base, where size is the second
    // member.
    EXPECT_EQ(derived->findFirstMember("size"), base->getMembers()[1]);
    EXPECT_EQ(derived->findFirstMember("mass"), derived->getMembers()[0]);
    // The target arm.length is found by its last segment.
    EXPECT_EQ(derived->findFirstMember("length"), derived->getMembers()[1]);
    // Derived's mass hides the one in Base, and the dotted arm.length is left out.
    EXPECT_EQ(derived->getOuterMembers(),
              (std::vector<NodePtr>{derived->getMembers()[0], base->getMembers()[1]}));
    // Two members of Derived plus two of Base: the hidden mass counts too.
    EXPECT_EQ(derived->countMembers(), 4u);
    EXPECT_TRUE(derived->isAssignableTo(base));

    auto annotations = base->getAnnotations();
    ASSERT_EQ(annotations.size(), 3u);
    EXPECT_TRUE(annotations[0]->isNumber());
    EXPECT_EQ(annotations[0]->asReal(), -2.5);
    EXPECT_FALSE(annotations[1]->isNumber()) << "1e999 does not fit a double";
    EXPECT_TRUE(annotations[2]->isStringCaseInsensitive("WHEEL"));
    EXPECT_EQ(annotations[2]->asString(), "Wheel");

    std::weak_ptr<Document> watched = doc;
    doc->unbind();
    doc.reset();
    base.reset();
    derived.reset();
    annotations.clear();
    EXPECT_TRUE(watched.expired());
}
