/*
 * Checks how a document joins, compares and copies its namespace, caches names looked up through
 * namespaces, and finds or removes its members. docIn builds a document in a given namespace; the
 * cache tests pass such documents as the provider of a node, since the choice between an old and a
 * new entry depends on namespaces. Nodes are compared by pointer, so models with the same name
 * stay apart.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

DocPtr docIn(const std::vector<std::string>& ns, const std::vector<NodePtr>& members = {}) {
    auto doc = Document::create("doc.korvo", members);
    for (const auto& segment : ns) {
        doc->appendToNamespace(segment);
    }
    return doc;
}

}  // namespace

TEST(DocumentNamespace, JoinedForms) {
    struct Case {
        std::vector<std::string> ns;
        std::string sep, joined, skipFirst, prefixed;
    };
    // With no segments the prefixed form keeps its trailing separator, P., whereas the other two
    // are empty. Skipping the first of A, B, C gives B.C, and a single segment leaves nothing.
    const std::vector<Case> cases = {
        {{}, ".", "", "", "P."},
        {{"A"}, "::", "A", "", "P::A"},
        {{"A", "B"}, "::", "A::B", "B", "P::A::B"},
        {{"A", "B", "C"}, ".", "A.B.C", "B.C", "P.A.B.C"},
        {{"A", "B"}, "_", "A_B", "B", "P_A_B"},
    };
    for (const auto& c : cases) {
        auto doc = docIn(c.ns);
        EXPECT_EQ(doc->joinNamespace(c.sep), c.joined);
        EXPECT_EQ(doc->joinNamespaceSkipFirst(c.sep), c.skipFirst);
        EXPECT_EQ(doc->joinNamespaceWithPrefix(c.sep, "P"), c.prefixed);
    }
}

TEST(DocumentNamespace, CompareAndCopy) {
    // Equal means the same segments in the same number, with case respected. Copying replaces the
    // target's segments instead of appending: X, Y, Z becomes A.
    EXPECT_TRUE(docIn({})->compareNamespace(*docIn({})));
    EXPECT_FALSE(docIn({"A"})->compareNamespace(*docIn({"A", "B"})));
    EXPECT_FALSE(docIn({"a"})->compareNamespace(*docIn({"A"})));
    EXPECT_TRUE(docIn({"A", "B"})->compareNamespace(*docIn({"A", "B"})));

    auto target = docIn({"X", "Y", "Z"});
    auto source = docIn({"A"});
    target->copyNamespace(*source);
    EXPECT_EQ(target->getNamespace(), (std::vector<std::string>{"A"}));
}

TEST(DocumentCache, NearerProvidersReplaceTheCachedValue) {
    auto fromX = model("Foo");
    auto fromA = model("Foo");
    auto fromAC = model("Foo");

    // A document in A, C: a provider in A, C beats X, then one in A beats that.
    auto doc = docIn({"A", "C"});
    doc->cacheNsLookup("Foo", fromX, docIn({"X"}));
    doc->cacheNsLookup("Foo", fromAC, docIn({"A", "C"}));
    EXPECT_EQ(doc->nsLookup("Foo"), fromAC);
    // A shares one segment with the document's A, C while the cached provider shares two, yet A
    // takes over: the new entry is not weighed against the cached provider's overlap.
    doc->cacheNsLookup("Foo", fromA, docIn({"A"}));
    EXPECT_EQ(doc->nsLookup("Foo"), fromA);
    // A.Foo from A: provider overlap 1, name overlap 1: stays.
    doc->cacheNsLookup("A.Foo", fromA, docIn({"A"}));
    doc->cacheNsLookup("A.Foo", fromAC, docIn({"A"}));
    EXPECT_EQ(doc->nsLookup("A.Foo"), fromA);

    // Either order ends with the node from A: X never replaces.
    auto ab = docIn({"A", "B"});
    ab->cacheNsLookup("Foo", fromX, docIn({"X"}));
    ab->cacheNsLookup("Foo", fromA, docIn({"A"}));
    EXPECT_EQ(ab->nsLookup("Foo"), fromA);
    auto ba = docIn({"A", "B"});
    ba->cacheNsLookup("Foo", fromA, docIn({"A"}));
    ba->cacheNsLookup("Foo", fromX, docIn({"X"}));
    EXPECT_EQ(ba->nsLookup("Foo"), fromA);

    // An empty namespace never replaces: the first stays.
    auto plain = docIn({});
    plain->cacheNsLookup("Foo", fromX, docIn({"X"}));
    plain->cacheNsLookup("Foo", fromA, docIn({"A"}));
    EXPECT_EQ(plain->nsLookup("Foo"), fromX);
}

TEST(DocumentCache, LookupsCopyAndClear) {
    auto plainModel = model("M");
    auto constModel = model("C", {}, true);
    auto variable = assign("g", number("1"));
    auto doc = docIn({"A"});
    doc->cacheNsLookup("Foo", plainModel, doc);
    doc->cacheNsLookup("C", constModel, doc);
    doc->cacheNsLookup("g", variable, doc);

    EXPECT_EQ(doc->nsLookup("A.Foo"), nullptr) << "names are not searched further";
    EXPECT_EQ(doc->nsLookup("Foo"), plainModel);
    // Foo is cached but names a model that is not const, so this lookup hides it; the const model
    // and the variable pass.
    EXPECT_EQ(doc->nsLookupConstOrVar("Foo"), nullptr);
    EXPECT_EQ(doc->nsLookupConstOrVar("C"), constModel);
    EXPECT_EQ(doc->nsLookupConstOrVar("g"), variable);
    EXPECT_EQ(doc->nsLookupConstOrVar("absent"), nullptr);

    auto other = docIn({"A"});
    // The copy in other is separate: after doc is cleared below, other still finds g. The next
    // call shows that a document may also be its own source.
    other->copyNsCacheFrom(*doc);
    doc->copyNsCacheFrom(*doc);
    EXPECT_EQ(other->nsLookup("Foo"), plainModel);
    doc->clearNsCache();
    EXPECT_EQ(doc->nsLookup("Foo"), nullptr);
    EXPECT_EQ(other->nsLookup("g"), variable);
}

TEST(DocumentMembers, SearchesByNameAndKind) {
    auto m = model("M");
    auto ab = assign("a.b", number("1"));
    auto mVar = assign("M", number("2"));
    auto imp = Import::create(tok(TokenType::StringLiteral, "\"x.urdf\""), {}, {});
    auto op = OperatorOverload::create(tok(TokenType::Plus, "+"), {}, {});
    auto doc = Document::create("d.korvo", {m, ab, mVar, imp, op});

    // A model and a variable share the name M: the plain search takes the first listed, the kind
    // filter passes over the model, and findMembers returns both in order. A dotted name is
    // matched whole, so a.b is found and a is not.
    EXPECT_EQ(doc->findFirstMember("M"), m);
    EXPECT_EQ(doc->findFirstMemberOfType("M", NodeType::VarAssignment), mVar);
    EXPECT_EQ(doc->findFirstMemberOfType("M", NodeType::Import), nullptr);
    EXPECT_EQ(doc->findMembers("M"), (std::vector<NodePtr>{m, mVar}));
    EXPECT_EQ(doc->findFirstMember("a"), nullptr);
    EXPECT_EQ(doc->findFirstMember("a.b"), ab);
    EXPECT_EQ(doc->findLastMemberOfType(NodeType::VarAssignment), mVar);
    EXPECT_EQ(doc->findImports(), (std::vector<ImportPtr>{imp}));
    EXPECT_EQ(Document::create("e", {ab})->findLastMemberOfType(NodeType::ModelDeclaration), nullptr);
}

TEST(DocumentMembers, Removal) {
    auto a = assign("a", number("1"));
    auto b = assign("b", number("2"));
    auto doc = Document::create("d", {a, b});
    doc->removeInvalidMembers();
    EXPECT_EQ(doc->getMembers().size(), 2u);
    // A fresh node with the same name and value is not the stored one, so removal by identity
    // leaves the list alone.
    doc->removeMember(assign("a", number("1")));
    EXPECT_EQ(doc->getMembers().size(), 2u);
    a->setValid(false);
    b->setValid(false);
    doc->removeInvalidMembers();
    EXPECT_TRUE(doc->getMembers().empty());
}
