/*
 * Checks the questions a model answers about itself and its base chain: finding members by name,
 * kind or type, symbol tables, emptiness, qualified names and removal of members. Tests link
 * models with setExtends and compare the returned nodes by pointer, so same-named members show
 * which level answered. Long and cyclic chains are covered too, because a walk along the bases has
 * to reach the far end and still stop.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

// Binds the members of each model and sets the base links given in order:
// chain(a, b, c) makes a extend b and b extend c.
void extendsChain(const std::vector<ModelDeclPtr>& models) {
    for (size_t i = 0; i < models.size(); ++i) {
        bindMembers(models[i]);
        // The last model gets no base here, so a test can close a cycle by linking it back to the
        // front.
        if (i + 1 < models.size()) {
            models[i]->setExtends(models[i + 1]);
        }
    }
}

}  // namespace

TEST(ModelSearch, OwnMembersComeBeforeTheBase) {
    auto ax = typedVar("x", "Real");
    auto bx = typedVar("x", "Real");
    auto a = model("A", {ax});
    auto b = model("B", {bx});
    extendsChain({b, a});
    // Declared after the models, so it is destroyed before the pointers a and b go out of scope.
    UnbindOnExit unbind{a, b};
    EXPECT_EQ(b->findFirstMember("x"), bx);
    EXPECT_EQ(a->findFirstMember("x"), ax);
    // The order differs between the queries: the single search asks b before its base, while the
    // list puts the base's x ahead of b's own.
    EXPECT_EQ(b->findMembers("x"), (std::vector<NodePtr>{ax, bx}));
    EXPECT_EQ(b->findFirstMemberWithType("x"), bx);
}

TEST(ModelSearch, KindFiltersLookIntoTheBase) {
    auto baseVar = typedVar("m", "Real");
    auto ownMethod = method("m");
    auto base = model("Base", {baseVar});
    auto derived = model("Derived", {ownMethod});
    extendsChain({derived, base});
    UnbindOnExit unbind{derived, base};
    EXPECT_EQ(derived->findFirstMember("m"), ownMethod);
    // The derived method named m does not end the search: a member of the wrong kind is passed
    // over and the base is asked next.
    EXPECT_EQ(derived->findFirstMemberOfType("m", NodeType::VarAssignment), baseVar);
    EXPECT_EQ(derived->findFirstMemberExcludeType("m", NodeType::MethodDeclaration), baseVar);
    EXPECT_EQ(derived->findFirstMemberOfType("m", NodeType::MethodDeclaration), ownMethod);
    EXPECT_EQ(derived->findFirstMemberOfType("nothing", NodeType::VarAssignment), nullptr);
    EXPECT_EQ(derived->findMembersOfType(NodeType::VarAssignment), (std::vector<NodePtr>{baseVar}));
    std::vector<NodePtr> collected{ownMethod};
    derived->collectMembersOfType(NodeType::MethodDeclaration, collected);
    EXPECT_EQ(collected, (std::vector<NodePtr>{ownMethod, ownMethod})) << "appends to the caller's list";
}

TEST(ModelSearch, TypedMemberLookupFollowsMemberChanges) {
    auto first = typedVar("x", "Real");
    auto second = typedVar("x", "Int");
    auto m = model("M", {assign("x", number("1"))});
    // Asked once before members are added, so an answer remembered from this call would be wrong
    // at the next lookup. Adding, removing and sweeping out invalid members all have to show in
    // the result that follows.
    EXPECT_EQ(m->findFirstMemberWithType("x"), nullptr) << "an untyped variable does not count";
    m->appendToMembers(first);
    m->extendMembers({second});
    EXPECT_EQ(m->findFirstMemberWithType("x"), first);
    m->removeMember(first);
    EXPECT_EQ(m->findFirstMemberWithType("x"), second);
    second->setValid(false);
    m->removeInvalidMembers();
    EXPECT_EQ(m->findFirstMemberWithType("x"), nullptr);
}

TEST(ModelSearch, DottedTargetsAreFoundByTheirLastSegmentOnly) {
    auto dotted = typedVar("a.b", "Real");
    auto m = model("M", {dotted});
    bindMembers(m);
    UnbindOnExit unbind{m};
    // For a.b the single search compares the last segment, b. The typed search and findMembers do
    // not match on it, so these queries cannot be swapped for one another. A document, by
    // contrast, finds such a variable under its whole name.
    EXPECT_EQ(m->findFirstMember("b"), dotted);
    EXPECT_EQ(m->findFirstMember("a"), nullptr);
    EXPECT_EQ(m->findFirstMember("a.b"), nullptr);
    EXPECT_EQ(m->findFirstMemberWithType("b"), nullptr);
    EXPECT_TRUE(m->findMembers("b").empty());
}

TEST(ModelSearch, OuterMembersAreSortedAndHideInheritedNames) {
    auto zeta = method("zeta");
    auto alpha = typedVar("alpha", "Real");
    auto baseAlpha = typedVar("alpha", "Real");
    auto beta = typedVar("beta", "Real");
    auto untyped = assign("gamma", number("1"));
    auto derived = model("D", {zeta, alpha, untyped});
    auto base = model("B", {baseAlpha, beta});
    extendsChain({derived, base});
    UnbindOnExit unbind{derived, base};
    // Sorted by name, not by level: beta from the base stands between alpha and zeta. The derived
    // alpha hides the base's, and the untyped gamma is left out.
    EXPECT_EQ(derived->getOuterMembers(), (std::vector<NodePtr>{alpha, beta, zeta}));
}

TEST(ModelSearch, AnnotationsAndCounts) {
    auto one = Annotation::create(ident("zan_mode"), string("a"));
    auto two = Annotation::create(ident("other"), string("b"));
    auto three = Annotation::create(ident("zan_mode"), string("c"));
    auto base = model("Base", {typedVar("a", "Real"), typedVar("b", "Real"), method("c")});
    auto m = ModelDeclaration::create(Token::None(), ident("M"), Token::None(), {}, {one, two, three},
                                      {typedVar("x", "Real"), typedVar("y", "Real")});
    extendsChain({m, base});
    UnbindOnExit unbind{m, base};
    EXPECT_EQ(m->findModelAnnotations("zan_mode"), (std::vector<AnnotationPtr>{one, three}));
    // Two own members and three in the base, the method included; the annotations do not count.
    EXPECT_EQ(m->countMembers(), 5u);
}

TEST(ModelSymbols, FirstRegistrationWinsAndBasesAreSearched) {
    auto first = typedVar("x", "Real");
    auto second = typedVar("x", "Real");
    auto base = model("Base");
    auto m = model("M");
    m->setExtends(base);
    base->setIsNewSymbol("x", first);
    base->setIsNewSymbol("x", second);
    // Registered in the base but asked through m. The second registration of x is ignored, so the
    // first node stays the answer. Extended symbols may be marked twice and match whole: p.q but
    // not p.
    EXPECT_TRUE(m->hasNewSymbol("x"));
    EXPECT_FALSE(base->hasNewSymbol("y"));
    EXPECT_EQ(m->lookupDeclaration("x"), first);

    base->setIsExtendedSymbol("p.q");
    base->setIsExtendedSymbol("p.q");
    EXPECT_TRUE(m->isExtendedSymbol("p.q"));
    EXPECT_FALSE(m->isExtendedSymbol("p"));
}

TEST(ModelSymbols, LookupPassesOverMethodEntries) {
    auto baseVar = typedVar("run", "Real");
    auto base = model("Base");
    auto m = model("M");
    m->setIsNewSymbol("run", method("run"));
    // A method under the name is not a declaration for this lookup, yet it does not block it
    // either: once the base is linked, the search goes on and finds the variable there.
    EXPECT_EQ(m->lookupDeclaration("run"), nullptr);
    EXPECT_TRUE(m->hasNewSymbol("run")) << "methods count as symbols";
    base->setIsNewSymbol("run", baseVar);
    m->setExtends(base);
    EXPECT_EQ(m->lookupDeclaration("run"), baseVar);
}

// Lookups walk a short chain in place and a longer one through the listed
// chain: both ends must find the same declarations and stop on a cycle.
TEST(ModelSymbols, LookupReachesEveryBaseOfALongChainAndEndsOnACycle) {
    for (const std::size_t length : {2u, 16u, 17u, 40u}) {
        std::vector<ModelDeclPtr> chain;
        for (std::size_t i = 0; i < length; ++i) {
            chain.push_back(model("M" + std::to_string(i)));
        }
        extendsChain(chain);
        auto deepest = typedVar("deep", "Real");
        chain.back()->setIsNewSymbol("deep", deepest);
        EXPECT_EQ(chain.front()->lookupDeclaration("deep"), deepest) << length << " models";
        EXPECT_EQ(chain.front()->lookupDeclaration("missing"), nullptr) << length << " models";

        // Ties the last model back to the first. From chain[1] a miss has to travel the whole
        // ring, pass chain[0] and stop instead of going round again.
        chain.back()->setExtends(chain.front());
        EXPECT_EQ(chain[1]->lookupDeclaration("missing"), nullptr) << "a cycle of " << length;
        EXPECT_EQ(chain[1]->lookupDeclaration("deep"), deepest) << "a cycle of " << length;
        // Opens the ring again before the models go out of scope.
        chain.back()->setExtends(nullptr);
    }
}

// The member and symbol queries walk the chain in place up to a fixed room
// and through a set of seen models past it: across that edge each must reach
// the farthest base, and count every model of a cycle once.
TEST(ModelSearch, QueriesReachTheFarEndOfALongChainAndEndOnACycle) {
    for (const std::size_t length : {2u, 15u, 16u, 17u, 40u}) {
        std::vector<ModelDeclPtr> chain;
        for (std::size_t i = 0; i + 1 < length; ++i) {
            chain.push_back(model("M" + std::to_string(i)));
        }
        auto deep = typedVar("deep", "Real");
        chain.push_back(model("Far", {deep}));
        extendsChain(chain);
        chain.back()->setIsNewSymbol("deep", deep);
        chain.back()->setIsExtendedSymbol("deep");
        // Lives inside the loop body and after chain, so it is destroyed at the end of each
        // length, before the next chain is built.
        UnbindOnExit unbind{};
        for (const auto& link : chain) {
            unbind.add(link);
        }
        // Serves both shapes, since the far model is the sole holder of a member and a symbol and
        // the expected answers do not depend on where the walk starts. longestSymbolInChain is 4
        // for the letters of deep, and a member count of 1 shows that the far model is not counted
        // again on a cycle.
        auto expectFound = [&](const ModelDeclPtr& from, const std::string& where) {
            SCOPED_TRACE(where + " of " + std::to_string(length));
            EXPECT_EQ(from->findFirstMemberWithType("deep"), deep);
            EXPECT_EQ(from->findFirstMember("deep"), deep);
            EXPECT_EQ(from->findFirstMemberOfType("deep", NodeType::VarAssignment), deep);
            EXPECT_EQ(from->findMembersOfType(NodeType::VarAssignment), (std::vector<NodePtr>{deep}));
            EXPECT_EQ(from->getOuterMembers(), (std::vector<NodePtr>{deep}));
            EXPECT_TRUE(from->hasNewSymbol("deep"));
            EXPECT_TRUE(from->isExtendedSymbol("deep"));
            EXPECT_EQ(from->longestSymbolInChain(), 4u);
            EXPECT_EQ(from->countMembers(), 1u);
            EXPECT_TRUE(from->isAssignableTo(chain.back()));
            EXPECT_EQ(from->findFirstMemberWithType("missing"), nullptr);
            EXPECT_FALSE(from->hasNewSymbol("missing"));
        };
        expectFound(chain.front(), "a chain");
        chain.back()->setExtends(chain.front());
        // Starting at the second model makes a full walk run through the far end, on to the first
        // and back to the start; with two models the second is the far end itself.
        expectFound(chain[1 % length], "a cycle");
        chain.back()->setExtends(nullptr);
    }
}

TEST(ModelSymbols, LookupFromSegmentsJoinsTheRange) {
    auto bc = typedVar("b.c", "Real");
    auto b = typedVar("b", "Real");
    auto base = model("Base");
    auto m = model("M");
    m->setExtends(base);
    m->setIsNewSymbol("b", b);
    base->setIsNewSymbol("b.c", bc);
    const auto segments = path("a.b.c");
    // First and last are both inclusive and the segments are joined with dots: 1 to 2 of a.b.c
    // asks for b.c, found in the base, and 1 to 1 asks for b.
    EXPECT_EQ(m->lookupDeclarationFromSegments(segments, 1, 2), bc);
    EXPECT_EQ(m->lookupDeclarationFromSegments(segments, 1, 1), b);
    EXPECT_EQ(m->lookupDeclarationFromSegments(segments, 2, 1), nullptr) << "first after last is the empty path";
    EXPECT_EQ(m->lookupDeclarationFromSegments(segments, 1, 9), bc) << "a range past the end reads what is there";
}

TEST(ModelEmptiness, Cases) {
    auto emptyType = model("Nothing");
    auto real = PrimitiveType::create(PrimitiveTypeType::Real);

    // An assigned value (V), a primitive type (P), a missing type link (U) and a block over an
    // empty type (B) each give a model that is not empty. The written name Nothing does not help
    // U, because the bound type decides. A variable whose bound type is itself empty leaves E
    // empty, and a method alone leaves F empty.
    auto withValue = model("V", {assign("x", number("1"))});
    auto typedEmpty = typedVar("x", "Nothing");
    typedEmpty->setType(emptyType);
    auto withEmptyMember = model("E", {typedEmpty});
    auto typedReal = typedVar("x", "Real");
    typedReal->setType(real);
    auto withPrimitive = model("P", {typedReal});
    auto untypedVar = typedVar("x", "Nothing");
    auto withUnbound = model("U", {untypedVar});
    auto blockVar = VarAssignment::create(path("x"), Token::Keyword(TokenType::Is), path("Nothing"), {},
                                          {assign("y", number("1"))}, nullptr);
    blockVar->setType(emptyType);
    auto withBlock = model("B", {blockVar});
    auto onlyMethod = model("F", {method("f")});
    auto invalid = model("I");
    invalid->setValid(false);
    auto invalidMember = typedVar("x", "Nothing");
    invalidMember->setValid(false);
    auto withInvalidMember = model("IM", {invalidMember});
    auto overFull = model("OF");
    overFull->setExtends(withValue);
    // An invalid model is not empty when asked itself, but as a base it does not count against the
    // model built on it: OI is empty, while OF, over a base with content, is not.
    auto overInvalid = model("OI");
    overInvalid->setExtends(invalid);

    struct Case {
        ModelDeclPtr m;
        bool empty;
    };
    const std::vector<Case> cases = {
        {emptyType, true},       {withValue, false},   {withEmptyMember, true},    {withPrimitive, false},
        {withUnbound, false},    {withBlock, false},   {onlyMethod, true},         {invalid, false},
        {withInvalidMember, false}, {overFull, false}, {overInvalid, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.m->isEmpty(), c.empty) << c.m->getName();
    }
}

TEST(ModelNames, QualifiedByTheNamespace) {
    auto body = model("Body");
    auto doc = Document::create("b.korvo", {body});
    body->setOwningDocument(doc);
    EXPECT_EQ(body->getNameWithNamespace("."), "Body");
    doc->appendToNamespace("A");
    EXPECT_EQ(body->getNameWithNamespace("."), "A.Body");
    // The first namespace segment is dropped, not the model name: A alone leaves Body, and A, B
    // below leaves B.Body.
    EXPECT_EQ(body->getNameWithNamespaceSkipFirst("."), "Body");
    EXPECT_EQ(body->getNameWithNamespaceWithPrefix(".", "P"), "P.A.Body");
    doc->appendToNamespace("B");
    EXPECT_EQ(body->getNameWithNamespace("::"), "A::B::Body");
    EXPECT_EQ(body->getNameWithNamespace("_"), "A_B_Body");
    EXPECT_EQ(body->getNameWithNamespaceSkipFirst("."), "B.Body");
    EXPECT_EQ(body->getSourceIdOrDefault(), "b.korvo");

    body->unbind();  // keeps A, B as its saved namespace
    EXPECT_EQ(body->getNameWithNamespace("."), "A.B.Body");
    EXPECT_EQ(body->getNameWithNamespaceSkipFirst("::"), "B::Body");
}

TEST(ModelMembers, RemoveKeepsTheOrderOfTheOthers) {
    auto a = typedVar("a", "Real");
    auto b = typedVar("b", "Real");
    auto c = typedVar("c", "Real");
    auto m = model("M", {a, b, c});
    m->removeMember(typedVar("a", "Real"));
    EXPECT_EQ(m->getMembers().size(), 3u) << "an equal name is not the member";
    m->removeMember(b);
    EXPECT_EQ(m->getMembers(), (std::vector<NodePtr>{a, c}));
    c->setValid(false);
    m->removeInvalidMembers();
    EXPECT_EQ(m->getMembers(), (std::vector<NodePtr>{a}));
}

TEST(ModelDeclarationNode, QualifiersAndExternalBases) {
    auto external = ModelDeclaration::create(Token::Keyword(TokenType::Const), ident("Arm"),
                                             Token::Keyword(TokenType::External), path("arm"), {}, {});
    EXPECT_TRUE(external->isConst());
    EXPECT_TRUE(external->isExternal());
    // Replacing the base path also sets the qualifier to Absent, which is why isExternal turns
    // false afterwards.
    external->replaceExternalExtendsSegments(path("Robots.Arm"));
    EXPECT_FALSE(external->isExternal());
    EXPECT_EQ(external->extendsSegmentsAsString(), "Robots.Arm");
    EXPECT_EQ(external->getExtendsQualifierToken().type, TokenType::Absent);

    auto sorted = model("S");
    sorted->setTopologicalSort({nullptr, nullptr});
    auto copy = sorted->getTopologicalSort();
    copy.clear();
    EXPECT_EQ(sorted->getTopologicalSort().size(), 2u) << "clearing a copy leaves the stored paths";
}

// A model may name itself as its base, directly or through others. Every walk
// along the base chain must still end; analysis reports the cycle.
TEST(ModelBaseCycle, EveryBaseChainWalkEnds) {
    auto ax = typedVar("x", "Real");
    auto by = typedVar("y", "Real");
    auto a = model("A", {ax});
    auto b = model("B", {by});
    bindMembers(a);
    bindMembers(b);
    a->setExtends(b);
    // A and B now extend each other, so a walk that waits for a null base would not end. Lookups
    // that miss have to go round the ring and stop, and the counts below show that neither model
    // is taken twice: two variables, two members.
    b->setExtends(a);
    auto self = model("Self");
    self->setExtends(self);
    UnbindOnExit unbind{a, b, self};

    EXPECT_EQ(a->findFirstMember("y"), by);
    EXPECT_EQ(a->findFirstMember("missing"), nullptr);
    EXPECT_EQ(a->findFirstMemberOfType("missing", NodeType::VarAssignment), nullptr);
    EXPECT_EQ(a->findFirstMemberExcludeType("missing", NodeType::MethodDeclaration), nullptr);
    EXPECT_EQ(a->findFirstMemberWithType("missing"), nullptr);
    EXPECT_EQ(a->findMembersOfType(NodeType::VarAssignment).size(), 2u);
    EXPECT_EQ(a->findMembers("x"), (std::vector<NodePtr>{ax}));
    EXPECT_EQ(a->getOuterMembers().size(), 2u);
    EXPECT_FALSE(a->hasNewSymbol("missing"));
    EXPECT_FALSE(a->isExtendedSymbol("missing"));
    EXPECT_EQ(a->lookupDeclaration("missing"), nullptr);
    EXPECT_EQ(a->countMembers(), 2u);
    EXPECT_FALSE(a->isEmpty());
    EXPECT_FALSE(self->isEmpty()) << "a model that is its own base is not judged empty";
    EXPECT_TRUE(self->isAssignableTo(self));
    EXPECT_FALSE(self->isAssignableTo(a));

    // The member that names the cycle asks the base chain too.
    ax->setOwningModel(a);
    EXPECT_FALSE(ax->isExtended());

    // A member type that leads back to the model being judged.
    auto loop = typedVar("again", "Loop");
    auto loopModel = model("Loop", {loop});
    loop->setType(loopModel);
    // Judging Loop asks the type of its member, which is Loop again; the recursion has to stop,
    // and the answer is not empty.
    EXPECT_FALSE(loopModel->isEmpty());
    // The model lists a member whose type is the model itself, a ring of references for unbinding
    // to cut.
    unbind.add(loopModel);
}
