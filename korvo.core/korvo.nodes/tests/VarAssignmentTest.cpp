/*
 * Checks what an assignment works out from its links: the full target path, the target types, the
 * kind of declaration, the source id, whether a base extends it, and its qualified name. The
 * helper block nests assignments and sets their owning declaration, while the tests set owning
 * models and documents themselves. Nested assignments and their owners hold each other, so the
 * outermost owner goes to an UnbindOnExit.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

// The owner has to exist before its members can point back at it, so the links are set after
// creation. From then on owner and members form a cycle that the caller must unbind.
VarAssignPtr block(const std::string& target, std::vector<VarAssignPtr> members) {
    auto owner = VarAssignment::create(path(target), Token::None(), {}, {}, members, nullptr);
    for (const auto& member : members) {
        member->setOwningDeclaration(owner);
    }
    return owner;
}

std::string lexemes(const std::vector<Token>& tokens) {
    return Node::segmentsAsString(tokens);
}

}  // namespace

TEST(CompleteTargetPath, JoinsTheEnclosingAssignments) {
    auto xy = assign("x.y", number("1"));
    auto z = assign("z", number("1"));
    auto pq = assign("p.q", number("1"));
    auto b = block("b", {xy});
    auto a = block("a", {b});
    auto o = block("o", {pq, z});
    auto top = assign("x", number("1"));
    UnbindOnExit unbind{a, o};

    struct Case {
        VarAssignPtr var;
        std::string complete, skipLast;
    };
    // The path of xy is a, then b, then its own x.y, which gives a.b.x.y. Skipping the last part
    // drops one segment and not the whole own target, so a.b.x remains. A single segment without
    // an owner leaves nothing.
    const std::vector<Case> cases = {
        {top, "x", ""},   {xy, "a.b.x.y", "a.b.x"}, {b, "a.b", "a"},
        {pq, "o.p.q", "o.p"}, {z, "o.z", "o"},     {a, "a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.var->completeTargetSegmentsAsString(), c.complete);
        EXPECT_EQ(lexemes(c.var->getCompleteTargetSegments()), c.complete);
        EXPECT_EQ(c.var->completeTargetSegmentsAsStringSkipLast(), c.skipLast);
    }
    // Collecting appends to the given list, so the segment already in it stays in front.
    std::vector<Token> collected{ident("pre")};
    xy->collectCompleteTargetSegments(collected);
    EXPECT_EQ(lexemes(collected), "pre.a.b.x.y");
}

TEST(TargetTypes, CompleteListAndResolvedType) {
    auto t1 = typedVar("t1", "Real");
    auto t2 = typedVar("t2", "Real");
    auto t3 = typedVar("t3", "Real");
    auto real = PrimitiveType::create(PrimitiveTypeType::Real);
    t3->setType(real);
    auto inner = assign("c", number("1"));
    auto owner = block("a.b", {inner});
    UnbindOnExit unbind{owner};
    owner->setTargetTypes({t1, t2});
    inner->setTargetTypes({t3});
    // The owner's target types come first, then the assignment's own.
    EXPECT_EQ(inner->getCompleteTargetTypes(), (std::vector<VarAssignPtr>{t1, t2, t3}));

    // No type is bound to inner yet, so the answer is the type of t3.
    EXPECT_EQ(inner->getResolvedType(), real) << "through the last own target type";
    auto bound = PrimitiveType::create(PrimitiveTypeType::Int);
    inner->setType(bound);
    EXPECT_EQ(inner->getResolvedType(), bound) << "the bound type comes first";
    auto bare = assign("d", number("1"));
    owner->appendToMembers(bare);
    bare->setOwningDeclaration(owner);
    // This assignment has neither a bound type nor target types of its own, so the result is null.
    EXPECT_EQ(bare->getResolvedType(), nullptr) << "owner's target types are not used";
}

TEST(AssignmentShape, FormerAndNestedDeclarations) {
    auto m = model("M");
    UnbindOnExit unbind{};
    auto inModel = [&m](VarAssignPtr var) {
        var->setOwningModel(m);
        return var;
    };
    // Wraps the assignment in a block and hands the block to unbind, as the pair would otherwise
    // keep itself alive after the test.
    auto inBlock = [&m, &unbind](VarAssignPtr var) {
        auto owner = block("outer", {var});
        unbind.add(owner);
        owner->setOwningModel(m);
        var->setOwningModel(m);
        return std::make_pair(owner, var);
    };
    auto nestedTyped = inBlock(typedVar("n", "Real"));
    auto nestedValue = inBlock(assign("n", number("1")));

    struct Case {
        const char* what;
        VarAssignPtr var;
        bool former, nested;
    };
    // In these cases a former declaration has one segment, a type and an owning model, and stands
    // in no block. A nested declaration has a type or the keyword becomes, and either a dotted
    // target or a block around it. An assignment with only a value is neither.
    const std::vector<Case> cases = {
        {"one segment with type in a model", inModel(typedVar("x", "Real")), true, false},
        {"same at document level", typedVar("x", "Real"), false, false},
        {"two segments with type in a model", inModel(typedVar("a.b", "Real")), false, true},
        {"two segments with a value", inModel(assign("a.b", number("1"))), false, false},
        {"one segment with a value in a block", nestedValue.second, false, false},
        {"one segment with type in a block", nestedTyped.second, false, true},
        {"becomes without type path in a block",
         inBlock(VarAssignment::create(path("n"), Token::Keyword(TokenType::Becomes), {}, {}, {}, nullptr)).second,
         false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.var->isFormerVarDeclaration(), c.former) << c.what;
        EXPECT_EQ(c.var->isNestedDeclaration(), c.nested) << c.what;
    }
    // The owning model makes the difference: the same typed variable is a root declaration only
    // without one.
    EXPECT_TRUE(typedVar("x", "Real")->isRootVarDeclaration());
    EXPECT_FALSE(inModel(typedVar("x", "Real"))->isRootVarDeclaration());
}

TEST(AssignmentSourceId, FollowsTheOwnerLinks) {
    auto doc = Document::create("file.korvo", {});
    auto deep = assign("z", number("1"));
    auto middle = block("b", {deep});
    auto outer = block("a", {middle});
    UnbindOnExit unbind{outer};
    EXPECT_EQ(deep->getSourceIdOrDefault(), "");
    outer->setOwningDocument(doc);
    // Only outer has a document, so the search climbs from deep through middle to outer.
    EXPECT_EQ(deep->getSourceIdOrDefault(), "file.korvo");

    auto homeless = model("M");
    auto member = typedVar("x", "Real");
    member->setOwningModel(homeless);
    // The two links now disagree on purpose: outer has a document and the model has none.
    member->setOwningDeclaration(outer);
    EXPECT_EQ(member->getSourceIdOrDefault(), "") << "the owning model decides, not the declaration";
    homeless->setOwningDocument(doc);
    EXPECT_EQ(member->getSourceIdOrDefault(), "file.korvo");
}

TEST(AssignmentExtension, AsksTheBaseChainOfTheOwningModel) {
    auto grand = model("G");
    auto base = model("B");
    auto derived = model("D");
    base->setExtends(grand);
    derived->setExtends(base);
    // The symbol is stored as a full path, two levels above derived. For inner the path is arm
    // plus joint, so it matches, while arm alone does not.
    grand->setIsExtendedSymbol("arm.joint");

    auto inner = assign("joint", number("1"));
    auto arm = block("arm", {inner});
    UnbindOnExit unbind{arm};
    inner->setOwningModel(derived);
    arm->setOwningModel(derived);
    EXPECT_TRUE(inner->isExtended());
    EXPECT_FALSE(arm->isExtended());

    derived->setIsExtendedSymbol("arm");
    EXPECT_FALSE(arm->isExtended()) << "the owning model's own set is not consulted";
    auto top = assign("arm.joint", number("1"));
    // Without an owning model there is no base chain to ask.
    EXPECT_FALSE(top->isExtended());
    auto noBase = assign("arm.joint", number("1"));
    noBase->setOwningModel(grand);
    // The model holds this very symbol but has no base, so the answer is still false.
    EXPECT_FALSE(noBase->isExtended());
}

TEST(AssignmentNames, QualifiedOnlyForTopLevelVariables) {
    auto doc = Document::create("d", {});
    doc->appendToNamespace("A");
    auto g = assign("g", number("1"));
    g->setOwningDocument(doc);
    EXPECT_EQ(g->getNameWithNamespace("::"), "A::g");
    doc->appendToNamespace("B");
    // The namespace is read at the time of the call, so a segment added later shows up in the
    // name.
    EXPECT_EQ(g->getNameWithNamespace("."), "A.B.g");

    auto plainDoc = Document::create("p", {});
    auto h = assign("g", number("1"));
    h->setOwningDocument(plainDoc);
    EXPECT_EQ(h->getNameWithNamespace("."), "g");
    auto dotted = assign("g.h", number("1"));
    dotted->setOwningDocument(doc);
    // An empty string means there is no qualified name: here for a dotted target, below for a
    // member of a model and for an assignment without a document.
    EXPECT_EQ(dotted->getNameWithNamespace("."), "");
    auto member = assign("g", number("1"));
    member->setOwningDocument(doc);
    member->setOwningModel(model("M"));
    EXPECT_EQ(member->getNameWithNamespace("."), "");
    EXPECT_EQ(assign("g", number("1"))->getNameWithNamespace("."), "");
}
