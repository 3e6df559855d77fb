/*
 * Builds sample syntax tree nodes, paths and tokens through the library's factories and checks
 * what they report back. Two tables drive the node tests: one makes a node of a given kind, the
 * other asks a node whether it answers to a given kind, and crossing them shows that a node
 * answers to its own kind alone. A recording visitor ties the same table to accept. The path and
 * token tests go round trip: a value is put into a compact form, copied or moved, then read back
 * and compared with the original token. No state is shared between tests, so they can run in any
 * order.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Korvo;
using namespace KorvoTest;

namespace {

// One row of the node table. A factory is stored instead of a node so that each loop over the
// table works on a fresh one. The name has two uses: it labels failures, and it must equal the
// string that KindRecorder pushes for that kind, since the accept test compares the two.
struct KindCase {
    const char* name;
    std::function<NodePtr()> make;
    NodeType kind;
    // True for ModelDeclaration, ArrayType and PrimitiveType. Both isType and a non-null asType
    // are checked against it.
    bool isType;
};

// Uses the smallest arguments that make a node, including empty lists and a null last argument for
// VarDeclaration, so these nodes suit kind checks and not tests of content. A new node kind needs
// a row here, a probe in castProbes and an override in KindRecorder.
std::vector<KindCase> kindCases() {
    return {
        {"Document", [] { return Document::create("src", {}); }, NodeType::Document, false},
        {"ModelDeclaration", [] { return model("M"); }, NodeType::ModelDeclaration, true},
        {"VarDeclaration",
         [] { return VarDeclaration::create(ident("v"), Token::None(), Token::None(), {}, nullptr); },
         NodeType::VarDeclaration, false},
        {"VarAssignment", [] { return assign("x", number("1")); }, NodeType::VarAssignment, false},
        {"BinaryOp", [] { return BinaryOp::create(number("1"), number("2"), tok(TokenType::Plus, "+")); },
         NodeType::BinaryOp, false},
        {"MethodDeclaration", [] { return method("f"); }, NodeType::MethodDeclaration, false},
        {"Parameter", [] { return Parameter::create(ident("p"), path("Real")); }, NodeType::Parameter, false},
        {"Array", [] { return Array::create({}, tok(TokenType::LeftBracket, "["), tok(TokenType::RightBracket, "]")); },
         NodeType::Array, false},
        {"ArrayType", [] { return ArrayType::empty(); }, NodeType::ArrayType, true},
        {"Constant", [] { return number("1"); }, NodeType::Constant, false},
        {"Call", [] { return Call::create(Constant::create(ident("f")), {}); }, NodeType::Call, false},
        {"MemberAccess", [] { return MemberAccess::create(Constant::create(ident("a")), ident("b")); },
         NodeType::MemberAccess, false},
        {"PrimitiveType", [] { return PrimitiveType::create(PrimitiveTypeType::Real); }, NodeType::PrimitiveType,
         true},
        {"Unary", [] { return Unary::create(tok(TokenType::Minus, "-"), number("1")); }, NodeType::Unary, false},
        {"Indexing", [] { return Indexing::create(Constant::create(ident("a")), number("0")); }, NodeType::Indexing,
         false},
        {"OperatorOverload", [] { return OperatorOverload::create(tok(TokenType::Plus, "+"), {}, {}); },
         NodeType::OperatorOverload, false},
        {"Annotation", [] { return Annotation::create(ident("a"), number("1")); }, NodeType::Annotation, false},
        {"Import", [] { return Import::create(tok(TokenType::StringLiteral, "\"f.korvo\""), {}, {}); },
         NodeType::Import, false},
    };
}

// Which casts answer for a node: each name maps to a cast and a kind test.
struct CastProbe {
    NodeType kind;
    // True when the cast to the probe's kind returns a non-null pointer. The wrapper gives casts
    // with different return types one signature, so they can sit in one table.
    std::function<bool(const NodePtr&)> castHits;
    std::function<bool(const NodePtr&)> kindTest;
};

// Holds one probe for each kind in kindCases. If a kind had a row there but no probe here, its own
// cast would go untested without any failure, because the test would then see nothing but probes
// that are expected to miss.
std::vector<CastProbe> castProbes() {
    return {
        {NodeType::Document, [](const NodePtr& n) { return n->asDocument() != nullptr; }, [](const NodePtr& n) { return n->isDocument(); }},
        {NodeType::ModelDeclaration, [](const NodePtr& n) { return n->asModelDeclaration() != nullptr; }, [](const NodePtr& n) { return n->isModelDeclaration(); }},
        {NodeType::VarDeclaration, [](const NodePtr& n) { return n->asVarDeclaration() != nullptr; }, [](const NodePtr& n) { return n->isVarDeclaration(); }},
        {NodeType::VarAssignment, [](const NodePtr& n) { return n->asVarAssignment() != nullptr; }, [](const NodePtr& n) { return n->isVarAssignment(); }},
        {NodeType::BinaryOp, [](const NodePtr& n) { return n->asBinaryOp() != nullptr; }, [](const NodePtr& n) { return n->isBinaryOp(); }},
        {NodeType::MethodDeclaration, [](const NodePtr& n) { return n->asMethodDeclaration() != nullptr; }, [](const NodePtr& n) { return n->isMethodDeclaration(); }},
        {NodeType::Parameter, [](const NodePtr& n) { return n->asParameter() != nullptr; }, [](const NodePtr& n) { return n->isParameter(); }},
        {NodeType::Array, [](const NodePtr& n) { return n->asArray() != nullptr; }, [](const NodePtr& n) { return n->isArray(); }},
        {NodeType::ArrayType, [](const NodePtr& n) { return n->asArrayType() != nullptr; }, [](const NodePtr& n) { return n->isArrayType(); }},
        {NodeType::Constant, [](const NodePtr& n) { return n->asConstant() != nullptr; }, [](const NodePtr& n) { return n->isConstant(); }},
        {NodeType::Call, [](const NodePtr& n) { return n->asCall() != nullptr; }, [](const NodePtr& n) { return n->isCall(); }},
        {NodeType::MemberAccess, [](const NodePtr& n) { return n->asMemberAccess() != nullptr; }, [](const NodePtr& n) { return n->isMemberAccess(); }},
        {NodeType::PrimitiveType, [](const NodePtr& n) { return n->asPrimitiveType() != nullptr; }, [](const NodePtr& n) { return n->isPrimitiveType(); }},
        {NodeType::Unary, [](const NodePtr& n) { return n->asUnary() != nullptr; }, [](const NodePtr& n) { return n->isUnary(); }},
        {NodeType::Indexing, [](const NodePtr& n) { return n->asIndexing() != nullptr; }, [](const NodePtr& n) { return n->isIndexing(); }},
        {NodeType::OperatorOverload, [](const NodePtr& n) { return n->asOperatorOverload() != nullptr; }, [](const NodePtr& n) { return n->isOperatorOverload(); }},
        {NodeType::Annotation, [](const NodePtr& n) { return n->asAnnotation() != nullptr; }, [](const NodePtr& n) { return n->isAnnotation(); }},
        {NodeType::Import, [](const NodePtr& n) { return n->asImport() != nullptr; }, [](const NodePtr& n) { return n->isImport(); }},
    };
}

// Records which visit operation a node's accept reached.
class KindRecorder : public NodeVisitor {
public:
    // A list and not just the last name, so that a second visit shows up as well. A BinaryOp made
    // from two constants must leave exactly {"BinaryOp"}: accept does not walk into the operands
    // by itself.
    std::vector<std::string> calls;
    void visitDocument(const DocPtr&) override { calls.push_back("Document"); }
    void visitModelDeclaration(const ModelDeclPtr&) override { calls.push_back("ModelDeclaration"); }
    void visitVarDeclaration(const VarDeclPtr&) override { calls.push_back("VarDeclaration"); }
    void visitVarAssignment(const VarAssignPtr&) override { calls.push_back("VarAssignment"); }
    void visitMethodDeclaration(const MethodDeclPtr&) override { calls.push_back("MethodDeclaration"); }
    void visitConstant(const ConstantPtr&) override { calls.push_back("Constant"); }
    void visitCall(const CallPtr&) override { calls.push_back("Call"); }
    void visitMemberAccess(const MemberAccessPtr&) override { calls.push_back("MemberAccess"); }
    void visitArray(const ArrayPtr&) override { calls.push_back("Array"); }
    void visitUnary(const UnaryPtr&) override { calls.push_back("Unary"); }
    void visitBinaryOp(const BinaryOpPtr&) override { calls.push_back("BinaryOp"); }
    void visitPrimitiveType(const PrimitiveTypePtr&) override { calls.push_back("PrimitiveType"); }
    void visitArrayType(const ArrayTypePtr&) override { calls.push_back("ArrayType"); }
    void visitParameter(const ParamPtr&) override { calls.push_back("Parameter"); }
    void visitIndexing(const IndexingPtr&) override { calls.push_back("Indexing"); }
    void visitOperatorOverload(const OpOverloadPtr&) override { calls.push_back("OperatorOverload"); }
    void visitAnnotation(const AnnotationPtr&) override { calls.push_back("Annotation"); }
    void visitImport(const ImportPtr&) override { calls.push_back("Import"); }
};

}  // namespace

TEST(NodeKinds, EachNodeAnswersOnlyItsOwnCastAndKindTest) {
    // Crosses 18 nodes with 18 probes. For the Constant node, the Constant probe must hit and the
    // other 17 must miss, which catches a cast that is too generous as well as one that fails.
    const auto probes = castProbes();
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.name);
        // Held through the base pointer, so the casts and kind tests have to find the class at run
        // time.
        NodePtr node = c.make();
        EXPECT_EQ(node->getNodeType(), c.kind);
        for (const auto& probe : probes) {
            const bool own = probe.kind == c.kind;
            EXPECT_EQ(probe.castHits(node), own) << "cast for kind " << static_cast<int>(probe.kind);
            EXPECT_EQ(probe.kindTest(node), own) << "kind test for kind " << static_cast<int>(probe.kind);
        }
        EXPECT_EQ(node->isType(), c.isType);
        // The two answers must agree, since a caller may test isType first and then use the result
        // of asType without a null check.
        EXPECT_EQ(node->asType() != nullptr, c.isType) << "asType agrees with isType";
    }
}

TEST(NodeKinds, AcceptReachesTheVisitOperationOfTheNodesClassOnly) {
    for (const auto& c : kindCases()) {
        // A new recorder for each case: calls is never cleared, so a shared one would still hold
        // the names of earlier nodes.
        KindRecorder recorder;
        c.make()->accept(recorder);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.name});
    }
}

TEST(NodeKinds, AcceptWithAVisitorThatOverridesNothingDoesNothing) {
    // Compiles only while NodeVisitor can be instantiated, so its visit operations need default
    // bodies. A visitor can then override just the kinds it cares about.
    NodeVisitor visitor;
    for (const auto& c : kindCases()) {
        EXPECT_NO_THROW(c.make()->accept(visitor));
    }
}

TEST(NodeKinds, CastSharesOwnershipWithTheFactoryPointer) {
    ConstantPtr constant = number("2");
    NodePtr node = constant;
    EXPECT_EQ(node->asDocument(), nullptr);
    ConstantPtr again = node->asConstant();
    EXPECT_EQ(again.get(), constant.get());
    // The three owners are constant, node and again; the failed asDocument cast adds none. A cast
    // that built a separate owner for the same object would leave the count at 2 and free the node
    // twice.
    EXPECT_EQ(constant.use_count(), 3);
}

TEST(NodeKinds, ValidFlagStartsTrueAndCanBeCleared) {
    NodePtr node = assign("x", number("1"));
    EXPECT_TRUE(node->isValid());
    node->setValid(false);
    EXPECT_FALSE(node->isValid());
}

TEST(Segments, JoinLexemesWithDots) {
    // Gives the expected text of a path in full, cut to its first upTo segments, and without its
    // last segment. Here upTo is a count: 2 on a.b.c gives "a.b".
    struct Case {
        std::vector<Token> segments;
        size_t upTo;
        std::string all, firstN, skipLast;
    };
    // Two empty names still join to ".", so the dot depends on a segment's place in the path and
    // not on whether any text came before it.
    const Token empty = ident("");
    const std::vector<Case> cases = {
        {{}, 0, "", "", ""},
        {path("a"), 1, "a", "a", ""},
        {path("a.b.c"), 2, "a.b.c", "a.b", "a.b"},
        {path("a.b.c"), 0, "a.b.c", "", "a.b"},
        {path("a.b.c"), 3, "a.b.c", "a.b.c", "a.b"},
        {{empty, empty}, 2, ".", ".", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        EXPECT_EQ(Node::segmentsAsString(c.segments), c.all);
        EXPECT_EQ(Node::segmentsUpToAsString(c.segments, c.upTo), c.firstN);
        // Both an empty path and a path of one segment give "" here, so dropping the last segment
        // must not count below zero.
        EXPECT_EQ(Node::segmentsAsStringSkipLast(c.segments), c.skipLast);
        // TokenPath has to give the same text as the static functions that work on plain token
        // lists, so both are held to the same expected values.
        const TokenPath kept(c.segments);
        EXPECT_EQ(kept.text(), c.all);
        EXPECT_EQ(kept.textUpTo(c.upTo), c.firstN);
    }
}

TEST(Segments, AKeptPathGivesBackEachTokenAndRangesOfItsText) {
    // The tokens span two lines and mix names with brackets, so type, line and column have to be
    // kept for each token and cannot be taken from the first one.
    const std::vector<Token> tokens = {ident("Math", 3, 9), ident("Vec3", 3, 16),
                                       tok(TokenType::LeftBracket, "[", 4, 2), tok(TokenType::RightBracket, "]", 4, 3)};
    const TokenPath kept(tokens);
    // Goes through copy assignment and then a move, after which kept and moved are both read.
    // Storage shared by mistake or left behind in copy would show as a difference. The moved-from
    // copy is not read again.
    TokenPath copy;
    copy = kept;
    const TokenPath moved(std::move(copy));
    for (const TokenPath* path : {&kept, &moved}) {
        // Fatal on purpose: the loop below indexes the path up to tokens.size(), so a shorter path
        // would be read past its end.
        ASSERT_EQ(path->size(), tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token back = (*path)[i];
            EXPECT_EQ(back.lexeme, tokens[i].lexeme);
            EXPECT_EQ(back.type, tokens[i].type);
            EXPECT_EQ(back.line, tokens[i].line);
            EXPECT_EQ(back.column, tokens[i].column);
            EXPECT_TRUE(path->position(i).isAt(tokens[i]));
        }
    }
    // Both bounds are indexes and the last is included: 1 to 2 gives "Vec3" and "[", joined by a
    // dot. A last index past the end is cut to the final segment, and 2 to 1 is an empty range,
    // not an error.
    EXPECT_EQ(kept.text(1, 2), "Vec3.[");
    EXPECT_EQ(kept.text(2, 9), "[.]") << "a range past the end reads what is there";
    EXPECT_EQ(kept.text(2, 1), "");
    // Takes a count, unlike the bounds of text above: 2 keeps segments 0 and 1.
    EXPECT_EQ(kept.firstSegments(2).text(), "Math.Vec3");
    EXPECT_EQ(kept.back().column, 3u);
    EXPECT_TRUE(TokenPath().empty());
    // An empty path accepts a range too, and the cut must not turn its size of 0 into a huge last
    // index.
    EXPECT_EQ(TokenPath().text(0, 3), "");

    // Both names share a line here, in contrast to the path above. The second must still report
    // its own column, 10, and not the 5 of the first.
    const TokenPath oneLine({ident("Math", 2, 5), ident("Vec3", 2, 10)});
    EXPECT_EQ(oneLine.lexeme(1), "Vec3");
    EXPECT_EQ(oneLine.position(1).column, 10u);
    EXPECT_EQ(oneLine.back().line, 2u);
    // The joined text is "a.b.c", the same as for three plain names. Splitting it at the dots
    // would give "a" for segment 0, so the path has to remember where a segment ends.
    const TokenPath dotted({ident("a.b"), ident("c")});
    EXPECT_EQ(dotted.lexeme(0), "a.b") << "a lexeme with a dot is read whole";
    EXPECT_EQ(dotted.text(1, 1), "c");

    // Twenty one-letter names and the 19 dots between them make 39 characters.
    const std::vector<Token> many(20, ident("s"));
    EXPECT_EQ(TokenPath(many).text().size(), 39u) << "more segments than the builder gathers in place";
}

TEST(NodeBuilderReference, BuildsLeftNestedMemberAccessesOnTheFirstName) {
    // No segments means no expression, so callers must be ready for null.
    EXPECT_EQ(NodeBuilder::reference({}), nullptr);

    ExprPtr single = NodeBuilder::reference(path("group"));
    // The pointer is tested before isConstant is called, and the assertion is fatal because the
    // lines below dereference it.
    ASSERT_TRUE(single && single->isConstant());
    EXPECT_EQ(single->asConstant()->getToken().lexeme, "group");
    EXPECT_EQ(single->getFirstToken().lexeme, "group");

    // The path a.b.c becomes (a.b).c: the outermost node holds the last name, and each receiver
    // leads one name to the left until the constant a is reached.
    ExprPtr chain = NodeBuilder::reference(path("a.b.c"));
    ASSERT_TRUE(chain && chain->isMemberAccess());
    auto outer = chain->asMemberAccess();
    EXPECT_EQ(outer->getMemberToken().lexeme, "c");
    // A built member access has no first token set, while the single constant above reports its
    // own name. Code that needs the start of a chain has to follow the receivers down to the root.
    EXPECT_EQ(outer->getFirstToken().type, TokenType::Unset);
    // The cast gives null if the receiver is of another kind, which the next assertion catches
    // before the pointer is used.
    auto middle = outer->getReceiver()->asMemberAccess();
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->getMemberToken().lexeme, "b");
    auto root = middle->getReceiver()->asConstant();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getToken().lexeme, "a");
    EXPECT_EQ(outer->toFlatString(false, false), "a.b.c");
}

// Positions are held in 32 bits: one past that range stops at the largest
// value instead of wrapping round to a small, wrong one.
TEST(TokenPositions, BeyondThirtyTwoBitsStopAtTheLargestValue) {
    const size_t largest = 0xffffffffu;
    // One below the limit must come through unchanged, so that clamping starts no earlier than it
    // has to.
    const Token near(TokenType::Identifier, "a", largest - 1, 7);
    EXPECT_EQ(near.line, largest - 1);
    EXPECT_EQ(near.column, 7u);
    const Token beyond(TokenType::Identifier, "a", largest + 2, (size_t{1} << 40) + 3);
    EXPECT_EQ(beyond.line, largest);
    EXPECT_EQ(beyond.column, largest);
}

TEST(TokenMarkers, DefaultAbsentAndKeywordTokens) {
    // A default token and Token::None() both have empty text and differ in type, Unset against
    // Absent. Code that tells them apart has to look at the type, since the lexeme says nothing.
    const Token unset;
    EXPECT_EQ(unset.type, TokenType::Unset);
    EXPECT_EQ(unset.lexeme, "");
    EXPECT_EQ(unset.line, 0u);
    const Token absent = Token::None();
    EXPECT_EQ(absent.type, TokenType::Absent);
    EXPECT_EQ(absent.lexeme, "");
    EXPECT_EQ(absent.column, 0u);

    struct Case {
        TokenType type;
        const char* text;
    };
    // Keyword looks up the spelling from the kind alone and leaves the position at 0. Identifier
    // stands for the kinds without a fixed spelling and gets empty text.
    const std::vector<Case> cases = {
        {TokenType::Is, "is"},         {TokenType::Becomes, "becomes"}, {TokenType::Fn, "fn"},
        {TokenType::Static, "static"}, {TokenType::True, "true"},       {TokenType::False, "false"},
        {TokenType::Operator, "operator"}, {TokenType::Const, "const"}, {TokenType::External, "external"},
        {TokenType::ImportKeyword, "import"}, {TokenType::As, "as"},    {TokenType::Identifier, ""},
    };
    for (const auto& c : cases) {
        const Token keyword = Token::Keyword(c.type);
        EXPECT_EQ(keyword.type, c.type);
        EXPECT_EQ(keyword.lexeme, c.text);
        EXPECT_EQ(keyword.line, 0u);
    }
}

// A token given back by a compact form equals the one it was made from.
void expectSameToken(const Token& back, const Token& token) {
    // These checks are not fatal, so one failure reports all the fields that differ. The lexeme is
    // added to the message because the caller's loop does not name its case.
    EXPECT_EQ(back.type, token.type) << token.lexeme;
    EXPECT_EQ(back.lexeme, token.lexeme);
    EXPECT_EQ(back.line, token.line) << token.lexeme;
    EXPECT_EQ(back.column, token.column) << token.lexeme;
}

// A name or literal kept compactly gives back the token it was made from,
// whether its text fits in place (up to 14 bytes) or lives in a block of its
// own, through copies and moves alike.
TEST(TokenMarkers, CompactTokensKeepTextAndPosition) {
    // The lengths sit around the in-place limit: 0, 6, exactly 14, then 15 (13 letters and two
    // quotes), and 300. Lines and columns at 0xffffffff check that the full 32-bit range survives.
    const std::vector<Token> cases = {
        Token(TokenType::Identifier, "", 1, 1),
        Token(TokenType::Number, "2.5e-3", 4, 17),
        Token(TokenType::Identifier, std::string(14, 'a'), 0xffffffffu, 9),
        Token(TokenType::StringLiteral, "\"" + std::string(13, 'b') + "\"", 2, 3),
        Token(TokenType::MultilineString, std::string(300, 'c'), 7, 0xffffffffu),
    };
    for (const auto& token : cases) {
        const CompactToken kept(token);
        expectSameToken(kept.get(), token);
        EXPECT_TRUE(kept.sameAs(token));
        // Only the copy is moved from, so kept is still valid for the assignment below.
        CompactToken copy(kept);
        CompactToken moved(std::move(copy));
        expectSameToken(moved.get(), token);
        // Starts with 40 characters, too long to fit in place, so assigning over it has to release
        // a block. The loop then assigns a copy and a temporary, and ends on empty text, so it
        // also covers the change from a block back to in-place text.
        CompactToken assigned(Token(TokenType::Identifier, std::string(40, 'z'), 1, 1));
        assigned = kept;
        expectSameToken(assigned.get(), token);
        assigned = CompactToken(cases.front());
        expectSameToken(assigned.get(), cases.front());
    }
}

// A kept operator or keyword token gives back exactly the token it was made
// from, whether it packs (the kind's own text, a position that fits) or not.
TEST(TokenMarkers, KeptTokensComeBackWhole) {
    // 1073741824 is within what a Token can hold, so the value goes in exact. If the packed form
    // has less room for it, it must fall back to another way of keeping it and not shorten it.
    const size_t far = size_t{1} << 30;
    // "plus", "((" and the empty LeftParen have a known kind but not that kind's own text.
    // Rebuilding the lexeme from the kind would turn "plus" into "+", so such tokens must keep
    // their text.
    const std::vector<Token> cases = {
        Token(TokenType::Plus, "+", 3, 4),        Token(TokenType::Arrow, "->", 1, 9),
        Token(TokenType::Plus, "plus", 3, 4),     Token(TokenType::LeftParen, "((", 2, 2),
        Token(TokenType::LeftParen, "", 2, 2),    Token(TokenType::Is, "is", far, 1),
        Token(TokenType::Identifier, "name", 5, 6), Token(TokenType::EndOfFile, "", 7, 0),
        Token::None(),
    };
    for (const auto& token : cases) expectSameToken(PackedToken(token).get(), token);
    EXPECT_TRUE(Token(TokenType::Arrow, "->", 1, 1).hasFixedLexeme());
    // Empty text counts as fixed for EndOfFile, because that is the kind's own spelling. The same
    // empty text on an Identifier does not, since a name has no spelling that follows from its
    // kind.
    EXPECT_TRUE(Token(TokenType::EndOfFile, "", 1, 1).hasFixedLexeme());
    EXPECT_FALSE(Token(TokenType::Arrow, "-", 1, 1).hasFixedLexeme());
    EXPECT_FALSE(Token(TokenType::Identifier, "", 1, 1).hasFixedLexeme());
}
