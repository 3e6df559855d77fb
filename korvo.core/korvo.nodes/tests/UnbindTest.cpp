/*
 * Builds a document whose nodes are bound to each other, then checks that unbind clears the
 * bindings, leaves the children in place and lets the nodes be freed. BoundTree holds one strong
 * pointer, to the document, and weak pointers to the nodes, so the tests can see what the tree
 * alone keeps alive. Two smaller tests check what a model still knows and what an array type loses
 * after unbind.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

// A document whose every binding slot analysis could fill is filled, so the
// tree is full of reference cycles; `nodes` watches every node of it.
struct BoundTree {
    DocPtr doc;
    std::vector<std::weak_ptr<Node>> nodes;
};

// Nodes are created from the leaves up, because a parent takes its children when it is created.
// The bindings come afterwards, since they point sideways and back up. The local pointers end with
// this function, so after the return only tree.doc and the links inside the tree hold the nodes.
BoundTree buildBoundTree() {
    BoundTree tree;
    auto watch = [&tree](const NodePtr& node) { tree.nodes.push_back(node); };

    auto param = Parameter::create(ident("p"), path("M"));
    auto fn = MethodDeclaration::create(Token::None(), ident("f"), {param}, path("M"));
    auto modelNote = Annotation::create(ident("note"), string("x"));
    auto inner = assign("y", number("1"));
    auto block = VarAssignment::create(path("v"), Token::Keyword(TokenType::Is), path("M"), {}, {inner}, nullptr);
    auto base = model("Base");
    auto m = ModelDeclaration::create(Token::None(), ident("M"), Token::None(), path("Base"), {modelNote},
                                      {block, fn});

    auto receiver = Constant::create(ident("a"));
    auto access = MemberAccess::create(receiver, ident("b"));
    auto index = Indexing::create(Constant::create(ident("xs")), number("0"));
    auto literal = Array::create({index}, tok(TokenType::LeftBracket, "["), tok(TokenType::RightBracket, "]"));
    auto call = Call::create(Constant::create(ident("f")), {literal});
    auto negated = Unary::create(tok(TokenType::Minus, "-"), call);
    auto sum = BinaryOp::create(access, negated, tok(TokenType::Plus, "+"));
    auto varNote = Annotation::create(ident("scale"), number("2"));
    auto g = VarAssignment::create(path("g"), Token::None(), {}, {varNote}, {}, sum);

    auto opParam = Parameter::create(ident("l"), path("M"));
    auto op = OperatorOverload::create(tok(TokenType::Plus, "+"), {opParam}, path("M"));
    auto importNote = Annotation::create(ident("scale"), number("1"));
    auto imp = Import::create(tok(TokenType::StringLiteral, "\"arm.urdf\""), path("Arm"), {importNote});
    auto vdecl = VarDeclaration::create(ident("d"), Token::None(), Token::None(), path("M"), number("3"));

    tree.doc = Document::create("model.korvo", {base, m, g, op, imp, vdecl});
    const DocPtr& doc = tree.doc;
    doc->appendToNamespace("NS");

    // What analysis binds.
    doc->cacheNsLookup("M", m, doc);
    base->setOwningDocument(doc);
    m->setOwningDocument(doc);
    m->setExtends(base);
    m->setIsNewSymbol("v", block);
    // A stored evaluation path holds its model; an aliasing pointer that
    // owns the model stands in for it here.
    m->setTopologicalSort({std::shared_ptr<TopologicalPath>(m, nullptr)});
    modelNote->setOwningDocument(doc);
    modelNote->setOwningModel(m);
    block->setOwningDocument(doc);
    block->setOwningModel(m);
    block->setType(m);
    // The block lists itself as a target type, so it holds itself until that list is cleared.
    block->setTargetTypes({block});
    inner->setOwningDeclaration(block);
    inner->setOwningModel(m);
    inner->setTargetTypes({block, inner});
    fn->setOwningModel(m);
    fn->setReturnType(m);
    param->setType(m);
    g->setOwningDocument(doc);
    g->setType(m);
    varNote->setOwningDeclaration(g);
    varNote->setOwningDocument(doc);
    // This closes the loop g, sum, access, receiver and back to g. The names need not match, a
    // here and g there, because the bindings are set by hand and no lookup runs.
    receiver->setBoundNode(g);
    receiver->setType(m);
    access->setMember(block);
    access->setType(m);
    call->setMethod(fn);
    call->setType(m);
    // The literal gets a type made from the literal itself. To clear it, unbind has to come down
    // from g through sum, negated and call.
    literal->setType(ArrayType::create(literal));
    index->setType(ArrayType::create(m));
    negated->setOverloadedOperator(op);
    sum->setOverloadedOperator(op);
    sum->setType(m);
    op->setOwningDocument(doc);
    op->setReturnType(m);
    opParam->setType(m);
    imp->setOwningDocument(doc);
    vdecl->setOwningDocument(doc);
    vdecl->setOwningModel(m);
    vdecl->setType(m);

    // A node has to be listed here to be checked by the tests below. Constants made inline above,
    // such as the index 0, are not in the list.
    for (NodePtr node : std::vector<NodePtr>{doc, base, m, modelNote, block, inner, fn, param, g, varNote, receiver,
                                             access, index, literal, call, negated, sum, op, opParam, imp, importNote,
                                             vdecl}) {
        watch(node);
    }
    return tree;
}

}  // namespace

TEST(Unbind, ABoundTreeIsHeldByItsCyclesUntilUnbound) {
    std::weak_ptr<Document> watched;
    {
        // The inner scope drops tree.doc, the last strong pointer from outside. Only the weak
        // pointer leaves the scope.
        BoundTree tree = buildBoundTree();
        watched = tree.doc;
    }
    // Nothing outside holds the tree, yet its cycles keep it.
    DocPtr doc = watched.lock();
    // Getting the document back proves that the cycles still hold it. The assertion also ends the
    // test before a null pointer is used.
    ASSERT_TRUE(doc);
    doc->unbind();
    // This pointer is an owner as well, so it must go before the check for expiry.
    doc.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(Unbind, LeavesNoBindingAndFreesEveryNodeOnceOutsidePointersGo) {
    BoundTree tree = buildBoundTree();
    tree.doc->unbind();

    for (const auto& weak : tree.nodes) {
        // The strong pointer lasts for one pass of the loop, so it does not disturb the expiry
        // check at the end. The node must still be alive here, because tree.doc holds the document
        // and the document its children.
        NodePtr node = weak.lock();
        ASSERT_TRUE(node);
        // The loop runs over nodes of many kinds, so a failure message needs the node type to show
        // which one failed.
        SCOPED_TRACE(static_cast<int>(node->getNodeType()));
        // Each cast gives null for a node of another kind, so a node runs only the blocks that
        // match it.
        if (auto doc = node->asDocument()) {
            EXPECT_EQ(doc->nsLookup("M"), nullptr);
            // The six are base, m, g, op, imp and vdecl: unbind clears links but does not take the
            // tree apart.
            EXPECT_EQ(doc->getMembers().size(), 6u) << "members stay";
        }
        if (auto m = node->asModelDeclaration()) {
            EXPECT_EQ(m->getOwningDocument(), nullptr);
            EXPECT_EQ(m->getExtends(), nullptr);
            // The source id comes from the owning document, so it is empty once that link is gone.
            EXPECT_EQ(m->getSourceIdOrDefault(), "");
            EXPECT_TRUE(m->getTopologicalSort().empty());
        }
        if (auto var = node->asVarAssignment()) {
            EXPECT_EQ(var->getOwningDocument(), nullptr);
            EXPECT_EQ(var->getOwningModel(), nullptr);
            EXPECT_EQ(var->getOwningDeclaration(), nullptr);
            EXPECT_EQ(var->getType(), nullptr);
            EXPECT_TRUE(var->getTargetTypes().empty());
        }
        if (auto note = node->asAnnotation()) {
            EXPECT_EQ(note->getOwningDocument(), nullptr);
            EXPECT_EQ(note->getOwningModel(), nullptr);
            EXPECT_EQ(note->getOwningDeclaration(), nullptr);
        }
        if (auto fn = node->asMethodDeclaration()) {
            EXPECT_EQ(fn->getOwningModel(), nullptr);
            EXPECT_EQ(fn->getReturnType(), nullptr);
        }
        if (auto param = node->asParameter()) {
            EXPECT_EQ(param->getType(), nullptr);
            EXPECT_FALSE(param->getTypeSegments().empty()) << "type segments stay";
        }
        if (auto op = node->asOperatorOverload()) {
            EXPECT_EQ(op->getOwningDocument(), nullptr);
            EXPECT_EQ(op->getReturnType(), nullptr);
            EXPECT_EQ(op->getParameters().size(), 1u);
        }
        if (auto imp = node->asImport()) {
            EXPECT_EQ(imp->getOwningDocument(), nullptr);
        }
        if (auto decl = node->asVarDeclaration()) {
            EXPECT_EQ(decl->getOwningDocument(), nullptr);
            EXPECT_EQ(decl->getOwningModel(), nullptr);
            EXPECT_EQ(decl->getType(), nullptr);
        }
        if (auto constant = node->asConstant()) {
            EXPECT_EQ(constant->getBoundNode(), nullptr);
        }
        if (auto access = node->asMemberAccess()) {
            EXPECT_EQ(access->getMember(), nullptr);
            EXPECT_NE(access->getReceiver(), nullptr) << "children stay";
        }
        if (auto call = node->asCall()) {
            EXPECT_EQ(call->getMethod(), nullptr);
        }
        if (auto op = node->asBinaryOp()) {
            EXPECT_EQ(op->getOverloadedOperator(), nullptr);
            EXPECT_NE(op->getLhs(), nullptr);
            EXPECT_NE(op->getRhs(), nullptr);
        }
        if (auto op = node->asUnary()) {
            EXPECT_EQ(op->getOverloadedOperator(), nullptr);
        }
        // Constants, calls, operators and other expressions come through here a second time, after
        // the block for their own kind, for the type they have in common.
        if (auto expression = std::dynamic_pointer_cast<Expression>(node)) {
            EXPECT_EQ(expression->getType(), nullptr);
        }
    }

    EXPECT_NO_THROW(tree.doc->unbind()) << "unbinding twice is harmless";
    tree.doc.reset();
    // A cycle that unbind had left in place would keep its nodes alive past the reset and show up
    // here.
    for (const auto& weak : tree.nodes) {
        EXPECT_TRUE(weak.expired());
    }
}

TEST(Unbind, ModelKeepsItsQualifiedNameThroughTheSavedNamespace) {
    auto m = model("Vec3");
    auto doc = Document::create("math.korvo", {m});
    doc->appendToNamespace("Math");
    m->setOwningDocument(doc);
    // One null entry is enough to see that the list is emptied, and unbind has to cope with it.
    m->setTopologicalSort({nullptr});
    doc->unbind();
    // The link to the document is gone by now, so the prefix comes from the namespace the model
    // saved during unbind.
    EXPECT_EQ(m->getNameWithNamespace("."), "Math.Vec3");
    EXPECT_EQ(m->toKey(), "Math_Vec3");
    EXPECT_TRUE(m->getTopologicalSort().empty()) << "stored paths point back at the model";

    // A second unbind without document keeps what the first saved.
    m->unbind();
    // If the second unbind replaced the saved namespace with an empty one, this would be plain
    // Vec3.
    EXPECT_EQ(m->toString(), "Math.Vec3");
}

TEST(Unbind, ArrayTypeDropsItsElement) {
    auto type = ArrayType::create(PrimitiveType::create(PrimitiveTypeType::Real));
    EXPECT_EQ(type->toString(), "Real[]");
    type->unbind();
    EXPECT_EQ(type->getTypeOfArray(), nullptr);
    // Without its element the type gives the same name and key as the type of an array literal.
    EXPECT_EQ(type->toString(), "<anonymous array - no type known>");
    EXPECT_EQ(type->toKey(), "anon_array");
}
