// The analysis context: type and model lookups through the namespace caches,
// operator lookups in document order, member-path walks, symbol counting and
// the roots of the symbol tree.

#include <gmock/gmock.h>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.utils/Files.h"
#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;
using ::testing::Pair;

// Makes the token form of a written name. Single brackets get their own token types and all other
// text becomes an identifier, so Int, [, ] reads as an array type. Every token sits at position 1,
// 1; a test that tells segments apart by position has to set the columns itself.
std::vector<Token> segments(const std::vector<std::string>& lexemes) {
    std::vector<Token> tokens;
    for (const auto& lexeme : lexemes) {
        auto type = lexeme == "[" ? TokenType::LeftBracket : lexeme == "]" ? TokenType::RightBracket
                                                                           : TokenType::Identifier;
        tokens.emplace_back(type, lexeme, 1, 1);
    }
    return tokens;
}

// Gives a failed lookup a text of its own, so that the tables can expect a miss like any other
// answer.
std::string typeName(const TypePtr& type) {
    return type ? type->toString() : "null";
}

// The document lies in namespace Math and declares a model named like a built-in type. The bare
// name Real still gives the built-in, and the model is reached as Math.Real. Case counts: real
// finds the model of that spelling, while REAL finds nothing.
TEST(AnalysisContextTest, FindTypeAnswersBuiltInsArraysAndModels) {
    auto run = runUpTo({{"a.korvo", "Real:\n    x is Int: 1\nreal\nWheel\nv is Real: 1\n", {"Math"}}},
                       Stage::OwnerBinding);
    auto& ctx = *run.context;
    auto& doc = *run.documents[0];
    // Each bracket pair wraps what stands before it, so Int with two pairs gives Int[][]. Brackets
    // with no element type, or with an unknown one, give no type rather than an array of nothing.
    // The name v is declared, but as a variable, so it is no type either.
    const struct {
        std::vector<std::string> written;
        std::string expected;
    } rows[] = {
        {{"Real"}, "Real"},
        {{"Int"}, "Int"},
        {{"Bool"}, "Bool"},
        {{"String"}, "String"},
        {{"real"}, "Math.real"},
        {{"REAL"}, "null"},
        {{"Wheel"}, "Math.Wheel"},
        {{"Math", "Wheel"}, "Math.Wheel"},
        {{"Math", "Real"}, "Math.Real"},
        {{"v"}, "null"},
        {{"Int", "[", "]"}, "Int[]"},
        {{"Math", "Wheel", "[", "]"}, "Math.Wheel[]"},
        {{"Int", "[", "]", "[", "]"}, "Int[][]"},
        {{"[", "]"}, "null"},
        {{"Nothing", "[", "]"}, "null"},
        {{}, "null"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(typeName(ctx.findType(doc, segments(row.written))), row.expected)
            << ::testing::PrintToString(row.written);

    // Built-in types are shared objects that can be compared by pointer. Arrays cannot, since two
    // lookups of Int[] differ, but their element type is still the shared Int.
    EXPECT_EQ(ctx.findType(doc, segments({"Real"})), ctx.findType(doc, segments({"Real"})));
    EXPECT_EQ(ctx.findType(doc, segments({"Real"})), ctx.getRealType());
    auto array = ctx.findType(doc, segments({"Int", "[", "]"}));
    EXPECT_NE(array, ctx.findType(doc, segments({"Int", "[", "]"}))) << "every array lookup is a new type";
    EXPECT_EQ(array->asArrayType()->getTypeOfArray(), ctx.getIntType());
}

TEST(AnalysisContextTest, NamespacesDecideWhatANameFinds) {
    auto run = runUpTo({{"a1.korvo", "M1\n", {"A"}},
                        {"a2.korvo", "M2\n", {"A"}},
                        {"ab.korvo", "N\n", {"A", "B"}},
                        {"ac.korvo", "K\n", {"A", "C"}},
                        {"q.korvo", "Q\n", {"Q"}},
                        {"root.korvo", "R\n"}},
                       Stage::OwnerBinding);
    auto& ctx = *run.context;
    // Takes the position of the asking document in the list above: 0 and 1 lie in A, 2 in A.B, 3
    // in A.C, 4 in Q and 5 in no namespace.
    auto found = [&](std::size_t doc, const std::vector<std::string>& name) {
        auto model = ctx.findModelDeclaration(*run.documents[doc], segments(name));
        return model ? model->getNameWithNamespace(".") : std::string("-");
    };
    // A name is tried from the asking document's namespace outwards. From A.C, B.N is found
    // through the shared parent A, but N alone is not, because a sibling namespace is not
    // searched. From A, N is not found either, as inner namespaces need their segment written.
    // From the root, A.B.N works and B.N does not.
    const struct {
        std::size_t from;
        std::vector<std::string> name;
        std::string expected;
    } rows[] = {
        {0, {"M2"}, "A.M2"},        {1, {"M1"}, "A.M1"},      {0, {"A", "M2"}, "A.M2"},
        {0, {"N"}, "-"},            {0, {"B", "N"}, "A.B.N"}, {0, {"A", "B", "N"}, "A.B.N"},
        {2, {"M1"}, "A.M1"},        {2, {"A", "M1"}, "A.M1"}, {3, {"B", "N"}, "A.B.N"},
        {3, {"N"}, "-"},            {0, {"Q"}, "-"},          {0, {"Q", "Q"}, "Q.Q"},
        {4, {"R"}, "R"},            {5, {"R"}, "R"},          {5, {"A", "B", "N"}, "A.B.N"},
        {5, {"B", "N"}, "-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(found(row.from, row.name), row.expected)
            << "from document " << row.from << ": " << ::testing::PrintToString(row.name);
}

// A cache filled on demand answers every name as a cache filled up front:
// names shared between namespaces (where the nearer document wins), dots in
// names and namespace segments, empty segments, and namespaces whose joined
// texts are equal. A name cached explicitly afterwards adds to it all.
TEST(AnalysisContextTest, NamesResolvedOnDemandAnswerAsAFullCache) {
    // M is declared in nearly every namespace, so the lookups have to choose between candidates.
    // The last two documents have different segments that join to the same text, a.b.
    const std::vector<SourceText> texts = {
        {"root.korvo", "M\nR\nv is Real: 1\n"},
        {"a1.korvo", "M\nN\n", {"A"}},
        {"a2.korvo", "K\n`p.q`\n", {"A"}},
        {"ab.korvo", "M\nN\n", {"A", "B"}},
        {"ac.korvo", "N\nK\n", {"A", "C"}},
        {"abc.korvo", "M\nq\n", {"A", "B", "C"}},
        {"q.korvo", "M\nB\n", {"Q"}},
        {"empty.korvo", "M\nE\n", {"", "X"}},
        {"dotted.korvo", "M\nD\n", {"a.b"}},
        {"split.korvo", "M\nS\n", {"a", "b"}},
    };
    auto run = runUpTo(texts, Stage::OwnerBinding);
    Analysis::NamespaceIndex index(run.documents);
    // Starts with names that no loop below is sure to build: plain misses, parts of the dotted
    // name p.q, and paths through dotted and empty segments.
    std::vector<std::string> names = {"nothing", "A.nothing", "p", "q", "p.q", "A.p.q", "a.b.M", "b.M", ".X.M"};
    for (const auto& document : run.documents) {
        const auto& ns = document->getNamespace();
        for (const auto& member : document->getMembers()) {
            const auto name = Analysis::NamespaceIndex::cacheName(member);
            // Adds each member under its bare name and under parts of its namespace. The bound is
            // inclusive, and an empty join gives the bare name without a leading dot.
            for (std::size_t i = 0; i <= ns.size(); ++i)
                names.push_back(Internal::join(ns, ".", i).empty() ? name : Internal::join(ns, ".", i) + "." + name);
        }
    }
    // Documents whose namespaces join to one text share the first one's cache.
    std::map<std::string, DocPtr> fullCaches;
    for (const auto& document : run.documents) {
        auto& full = fullCaches[document->joinNamespace(".")];
        if (!full) {
            // This document has no members of its own, just the namespace, so whatever it finds
            // was put there by index.fill.
            full = Document::create("full", {});
            for (const auto& segment : document->getNamespace())
                full->appendToNamespace(segment);
            index.fill(*full);
        }
        // Every document is asked for every name, those of unrelated namespaces included, so a
        // lookup that finds too much fails here as well as one that finds too little.
        for (const auto& name : names)
            EXPECT_EQ(document->nsLookup(name), full->nsLookup(name))
                << document->getSourceId() << " looks up " << name;
    }
    // Caches the M of A.B under the name N in the first document of A. That entry now hides the
    // document's own N, while K still resolves to the neighbouring document. The neighbour goes on
    // finding the written N, which shows that the caches belong to documents and not to
    // namespaces.
    auto extra = run.documents[3]->getMembers().front();
    run.documents[1]->cacheNsLookup("N", extra, run.documents[3]);
    EXPECT_EQ(run.documents[1]->nsLookup("N"), extra) << "nearer than the written name";
    EXPECT_EQ(run.documents[1]->nsLookup("K"), run.documents[2]->getMembers().front()) << "the rest stays";
    EXPECT_EQ(run.documents[2]->nsLookup("N"), run.documents[1]->getMembers()[1]) << "its namespace mate is apart";
}

TEST(AnalysisContextTest, ResolvesTheVisiblePrefixesOfANamespace) {
    auto doc = [](std::vector<std::string> ns) {
        auto d = Document::create("x", {});
        for (auto& s : ns)
            d->appendToNamespace(s);
        return d;
    };
    // A context without bundles is enough, since the answer depends on the two namespaces passed
    // in.
    Analysis::AnalysisContext ctx({}, std::make_shared<ErrorReporter>());
    // The expected texts are what may stand before a member of the second namespace when it is
    // named from the first. The segments both share at the start may be left out, all or in part,
    // and the shortest form comes first. From A.X to A.B one segment is shared, giving B and A.B;
    // from A.B to itself two are, giving the empty prefix, B and A.B.
    const struct {
        std::vector<std::string> from, to;
        std::vector<std::string> expected;
    } rows[] = {
        {{"A", "B"}, {"A", "B"}, {"", "B", "A.B"}},
        {{"A", "B", "C"}, {"A"}, {"", "A"}},
        {{"A"}, {"A", "B"}, {"B", "A.B"}},
        {{"A", "X"}, {"A", "B"}, {"B", "A.B"}},
        {{"Q"}, {"A", "B"}, {"A.B"}},
        {{"Q"}, {}, {""}},
        {{}, {}, {""}},
    };
    for (const auto& row : rows)
        EXPECT_THAT(ctx.resolveNsPaths(*doc(row.from), *doc(row.to)), ElementsAreArray(row.expected));
}

TEST(AnalysisContextTest, CachesTopLevelVariablesUnderTheirFirstSegment) {
    // Built by hand to get a top-level variable whose target has two segments, x.y.
    auto dotted = VarAssignment::create(segments({"x", "y"}), Token::Keyword(TokenType::Is), segments({"Real"}), {},
                                        {}, nullptr);
    auto document = Document::create("d.korvo", {dotted});
    document->appendToNamespace("A");
    auto context = std::make_shared<DocumentContext>();
    context->document = document;
    Analysis::AnalysisContext ctx({{"Test", {context}}}, std::make_shared<ErrorReporter>());
    // Lookups are filled for the whole context here. The variable is then found by its first
    // segment, bare or qualified with A, and not by its full dotted target.
    ctx.cacheNsLookups();
    EXPECT_EQ(document->nsLookup("x"), dotted);
    EXPECT_EQ(document->nsLookup("A.x"), dotted);
    EXPECT_EQ(document->nsLookup("x.y"), nullptr);
    EXPECT_TRUE(ctx.countSymbols().empty()) << "a dotted top-level variable has no namespaced name";
    // Clearing drops the entries filled above, so a name that was found a moment ago is unknown
    // again.
    ctx.clearNsLookups();
    EXPECT_EQ(document->nsLookup("x"), nullptr);
}

TEST(AnalysisContextTest, CountsNamespacedNamesOfEveryDocument) {
    auto run = runUpTo({{"a1.korvo", "M\ng is Real: 1\n", {"A"}},
                        {"a2.korvo", "M\nM\n", {"A"}},
                        {"b.korvo", "M\n", {"B"}},
                        {"root.korvo", "g is Real: 1\noperator -(a: Real) -> Real\n"}},
                       Stage::OwnerBinding);
    // Counts add up over documents and within one: A.M has one declaration in the first document
    // and two in the second. Equal names in different namespaces stay apart, and a root name
    // carries no prefix. The matcher demands exactly these four entries, so the operator must not
    // be counted.
    EXPECT_THAT(run.context->countSymbols(),
                UnorderedElementsAre(Pair("A.M", 3u), Pair("A.g", 1u), Pair("B.M", 1u), Pair("g", 1u)));
}

TEST(AnalysisContextTest, FindsOperatorsInDocumentOrder) {
    auto run = runUpTo({{"one.korvo",
                         "V:\n    x is Real: 0\n"
                         "operator +(a: V, b: Real) -> V\n"},
                        {"two.korvo",
                         "operator *(a: Real, b: Real) -> Real\n"
                         "operator *(a: Int, b: Int) -> Int\n"
                         "operator -(a: Real, b: Real) -> Real\n"
                         "operator -(a: Real) -> Real\n"}},
                       Stage::Pass1);
    auto& ctx = *run.context;
    auto v = modelNamed(run.documents[0], "V");
    auto firstOf = [](const DocPtr& d, std::size_t i) { return d->getMembers().at(i)->asOperatorOverload(); };
    // The first check rejects a binary operator with three parameters; put one back to see it passed over.
    std::vector<ParamPtr> three;
    // The hand-made overload goes into the first document, ahead of every other star operator. If
    // the number of parameters were ignored, it would be the first candidate for the two lookups
    // that follow.
    for (const char* name : {"a", "b", "c"}) {
        three.push_back(Parameter::create(Token(TokenType::Identifier, name, 1, 1), segments({"Real"})));
        three.back()->setType(v);
    }
    run.documents[0]->appendToMembers(OperatorOverload::create(Token(TokenType::Star, "*", 1, 1), three, {}));
    // Int operands are accepted for Real parameters, so the Real overload matches and hides the
    // exact Int one declared after it.
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Star, ctx.getIntType(), ctx.getIntType()), firstOf(run.documents[1], 0))
        << "the first match in document order wins";
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Star, v, v), nullptr) << "three parameters never match";
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Plus, v, ctx.getIntType()), firstOf(run.documents[0], 1));
    // Operands are matched by position: V plus Int is found through the overload for V and Real,
    // but Real plus V is not.
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Plus, ctx.getRealType(), v), nullptr);
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Slash, ctx.getRealType(), ctx.getRealType()), nullptr);
    // Member 2 is the binary minus with the same token; the unary lookup has to pass it over and
    // reach member 3.
    EXPECT_EQ(ctx.findUnaryOperator(TokenType::Minus, ctx.getIntType()), firstOf(run.documents[1], 3));
    EXPECT_EQ(ctx.findUnaryOperator(TokenType::Minus, v), nullptr);

    // After the release the context holds neither documents nor bundles, so an operator found
    // above is no longer found.
    ctx.release();
    EXPECT_TRUE(ctx.findAllDocuments().empty());
    EXPECT_TRUE(ctx.getBundles().empty());
    EXPECT_EQ(ctx.findBinaryOperator(TokenType::Star, ctx.getIntType(), ctx.getIntType()), nullptr);
    EXPECT_EQ(ctx.findUnaryOperator(TokenType::Minus, ctx.getIntType()), nullptr);
    // A released context leaves its documents bound, so the test has to unbind them itself.
    for (const auto& document : run.documents)
        document->unbind();
}

TEST(AnalysisContextTest, WalksMemberPaths) {
    auto run = runUpTo({{"a.korvo",
                         "Wheel:\n    radius is Real\n    hub is Hub\n"
                         "Hub:\n    size is Real\n"
                         "Car:\n    wheel is Wheel\n    speed is Real\n    wheel.spin: 1\n"}},
                       Stage::Pass1);
    auto& ctx = *run.context;
    auto car = modelNamed(run.documents[0], "Car");
    ASSERT_TRUE(car);
    // Writes the declarations met on the way as owner and target, one for each segment. The owner
    // shows that the walk moved on into the type of the previous member: wheel belongs to Car,
    // radius to Wheel.
    auto chain = [&](const std::vector<std::string>& path) {
        std::string text;
        for (const auto& declaration : ctx.findTypeOf(segments(path), *car))
            text += (declaration->getOwningModel() ? declaration->getOwningModel()->getName() : "-") + "." +
                    declaration->targetSegmentsAsString() + " ";
        return text;
    };
    EXPECT_EQ(chain({"wheel", "radius"}), "Car.wheel Wheel.radius ");
    EXPECT_EQ(chain({"wheel", "hub", "size"}), "Car.wheel Wheel.hub Hub.size ");
    // A path that cannot be followed to its end gives an empty chain, without the part that was
    // found. In the second case the assignment to wheel.spin inside Car does not make spin a
    // member the walk can find in Wheel.
    EXPECT_EQ(chain({"speed", "max"}), "");
    EXPECT_EQ(chain({"wheel", "spin"}), "");

    auto missing = [&](const std::vector<std::string>& path) {
        auto path_ = segments(path);
        // Numbers the columns from 1, so the column of the returned token tells which segment of
        // the path it was.
        for (std::size_t i = 0; i < path_.size(); ++i)
            path_[i].column = i + 1;
        return ctx.findFirstMissingType(path_, *car).column;
    };
    EXPECT_EQ(missing({"wheel", "hub", "size"}), 3u) << "a path followed to its end gives its last segment";
    EXPECT_EQ(missing({"wheel", "nothing", "size"}), 2u);
    EXPECT_EQ(missing({"speed", "max", "more"}), 2u) << "the segment after a member of a non-model type";
    EXPECT_EQ(missing({"tyre"}), 1u);
}

TEST(AnalysisContextTest, FindsMembersByNameAcrossOneNamespace) {
    auto run = runUpTo({{"one.korvo", "Box\nbox is Real: 1\n", {"A"}},
                        {"two.korvo", "Box\nCrate\n", {"A"}},
                        {"three.korvo", "Box\n", {"B"}}},
                       Stage::OwnerBinding);
    auto& ctx = *run.context;
    // The two matches come in document order. The Box of namespace B is left out, and so is the
    // variable box, whose name differs in case.
    const auto found = ctx.findMembersInAllDocuments(Token(TokenType::Identifier, "Box", 1, 1), *run.documents[0]);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], run.documents[0]->getMembers()[0]);
    EXPECT_EQ(found[1], run.documents[1]->getMembers()[0]);
    EXPECT_EQ(ctx.findModelDeclarationByNameIn("Crate", *run.documents[1]), run.documents[1]->getMembers()[1]);
    // There is a member named box in this document, but it is a variable, and this lookup answers
    // with models.
    EXPECT_EQ(ctx.findModelDeclarationByNameIn("box", *run.documents[0]), nullptr);
}

TEST(AnalysisContextTest, RootsOfTheSymbolTreeKeepDocumentOrder) {
    auto run = runUpTo({{"one.korvo", "a is Real: 1\nconst C:\n    x is Real: 1\nK\nM:\n    y is Real: 2\n"},
                        {"two.korvo", "b is Real: 2\nconst D:\n    z is Real: 3\n"}},
                       Stage::OwnerBinding);
    auto m = modelNamed(run.documents[0], "M");
    std::vector<std::string> names;
    // Variables and const models of both documents are roots, along with the model asked for. K is
    // neither const nor the one asked for, so it is absent. M keeps its place in the first
    // document instead of being moved to the front or the end.
    for (const auto& root : run.context->findTopoNodesFor(m)) {
        if (auto model = root->asModelDeclaration())
            names.push_back(model->getName());
        else if (auto variable = root->asVarAssignment())
            names.push_back(variable->targetSegmentsAsString());
    }
    EXPECT_THAT(names, ElementsAre("a", "C", "M", "b", "D"));
}

TEST(AnalysisContextTest, UnbindsItsDocumentsWhenDestroyed) {
    auto run = runUpTo({{"a.korvo", "Car:\n    x is Real: 1\n"}}, Stage::Pass1);
    auto car = modelNamed(run.documents[0], "Car");
    ASSERT_TRUE(car && car->getOwningDocument());
    auto released = runUpTo({{"b.korvo", "Bike:\n    x is Real: 1\n"}}, Stage::Pass1);
    auto bike = modelNamed(released.documents[0], "Bike");
    // This release is what sets the second run apart from the first; both contexts are destroyed
    // below.
    released.context->release();

    // The models are held here and outlive their contexts, so their bindings can still be read.
    // Destroying the first context cuts the link from Car to its document, and asking for its
    // qualified name must still work without that link.
    run.context.reset();
    released.context.reset();
    EXPECT_EQ(car->getOwningDocument(), nullptr);
    EXPECT_NE(bike->getOwningDocument(), nullptr) << "a released context unbinds nothing";
    EXPECT_EQ(car->getNameWithNamespace("."), "Car");
    // Nothing else has unbound this document, as its context was released before it was destroyed.
    released.documents[0]->unbind();
}

}  // namespace
}  // namespace Korvo::Testing
