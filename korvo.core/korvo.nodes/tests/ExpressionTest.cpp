/*
 * Checks expression nodes: the text of constants, the first and last tokens that mark an
 * expression's extent, unbinding, and member access chains read as dotted paths. The token tests
 * read the extent back after operands are replaced and over very long chains. The path tests build
 * nested accesses with flat or chainOf, then flatten them, ask whether they lead through a const
 * model, or resolve segments through the types bound along the chain.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

#include <functional>


using namespace Korvo;
using namespace KorvoTest;

namespace {

// Wraps root in one access per segment, the last outermost: a call f() with "y" becomes f().y.
// Unlike flat, it lets the chain start at an expression that is not a plain name.
ExprPtr chainOf(ExprPtr root, const std::string& dotted) {
    for (const auto& segment : path(dotted)) {
        root = MemberAccess::create(root, segment);
    }
    return root;
}

// Takes a path of two segments or more; the innermost node is a constant for the first name, and
// each further segment adds an access around it.
MemberAccessPtr flat(const std::string& dotted) {
    return NodeBuilder::reference(path(dotted))->asMemberAccess();
}

std::vector<std::string> tokenLexemes(const std::vector<Token>& tokens) {
    std::vector<std::string> out;
    for (const auto& token : tokens) {
        out.push_back(token.lexeme);
    }
    return out;
}

}  // namespace

TEST(ConstantText, StringsLoseTheirQuotesOthersGiveNothing) {
    struct Case {
        TokenType type;
        std::string lexeme, text;
    };
    // Quotes are stripped by token type, one or three at either end. Six quotes are an empty
    // triple-quoted string, while two under that type are too few to strip and must give empty
    // text without reading past the end.
    const std::vector<Case> cases = {
        {TokenType::StringLiteral, "\"abc\"", "abc"},
        {TokenType::StringLiteral, "\"\"", ""},
        {TokenType::MultilineString, "\"\"\"x\"\"\"", "x"},
        {TokenType::MultilineString, "\"\"\"\"\"\"", ""},
        {TokenType::Number, "2.5", ""},
        {TokenType::Identifier, "name", ""},
        {TokenType::True, "true", ""},
        // Shorter than any lexed string: no crash.
        {TokenType::StringLiteral, "", ""},
        {TokenType::MultilineString, "\"\"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Constant::create(tok(c.type, c.lexeme))->asString(), c.text) << c.lexeme;
    }
}

TEST(ExpressionTokens, WhatEachFactorySets) {
    const Token value = tok(TokenType::Number, "7", 2, 5);
    auto constant = Constant::create(value);
    EXPECT_EQ(constant->getFirstToken().lexeme, "7");
    EXPECT_EQ(constant->getLastToken().column, 5u);
    EXPECT_EQ(constant->getLastToken().line, 2u);

    auto operand = Constant::create(ident("b", 3, 7));
    auto negated = Unary::create(tok(TokenType::Minus, "-", 3, 5), operand);
    EXPECT_EQ(negated->getFirstToken().lexeme, "-");
    EXPECT_EQ(negated->getLastToken().lexeme, "b");
    EXPECT_EQ(negated->getLastToken().line, 3u);
    EXPECT_EQ(negated->getLastToken().column, 7u);
    EXPECT_EQ(negated->getOpStr(), "-");

    auto array = Array::create({}, tok(TokenType::LeftBracket, "[", 1, 1), tok(TokenType::RightBracket, "]", 1, 2));
    EXPECT_EQ(array->getFirstToken().lexeme, "[");
    EXPECT_EQ(array->getLastToken().lexeme, "]");

    const std::vector<ExprPtr> untouched = {
        BinaryOp::create(constant, operand, tok(TokenType::Plus, "+")),
        MemberAccess::create(constant, ident("m")),
        Call::create(constant, {}),
        Indexing::create(constant, operand),
    };
    for (const auto& expression : untouched) {
        EXPECT_EQ(expression->getFirstToken().type, TokenType::Unset);
        EXPECT_EQ(expression->getLastToken().type, TokenType::Unset);
        EXPECT_EQ(expression->getLastToken().line, 0u);
        EXPECT_EQ(expression->getType(), nullptr);
    }
}

// Whatever token is set is read back unchanged, also when the expression
// keeps it only by reference to its own node or an operand, and also after
// that operand has been replaced.
TEST(ExpressionTokens, ReadBackWhatWasSet) {
    // Factories, not nodes, because the setters below change the expression: seven kinds times
    // eleven first and eleven last tokens make 847 fresh expressions.
    auto makers = std::vector<std::pair<std::string, std::function<ExprPtr()>>>{
        {"constant", [] { return number("7"); }},
        {"sum", [] { return BinaryOp::create(number("1"), number("2"), tok(TokenType::Plus, "+", 1, 3)); }},
        {"member", [] { return MemberAccess::create(number("1"), ident("m", 1, 3)); }},
        {"call", [] { return Call::create(number("1"), {}); }},
        {"index", [] { return Indexing::create(number("1"), number("0")); }},
        {"negation", [] { return Unary::create(tok(TokenType::Minus, "-", 1, 1), number("2")); }},
        {"array", [] { return Array::create({}, tok(TokenType::LeftBracket, "[", 1, 1),
                                            tok(TokenType::RightBracket, "]", 1, 2)); }},
    };
    // Some entries equal a token the expression already holds, such as m at 1:3 or the minus at
    // 1:1, and others belong to no expression above. A line of 2 to the power of 40 does not fit
    // in 32 bits, so compact storage must not cut it off.
    const std::vector<Token> tokens = {
        tok(TokenType::LeftParen, "(", 4, 9),     tok(TokenType::RightBracket, "]", 7, 2),
        tok(TokenType::RightParen, "(", 4, 9),    // a bracket with another text
        tok(TokenType::Number, "7", 1, 1),        tok(TokenType::Identifier, "m", 1, 3),
        tok(TokenType::Number, "1", 1, 1),        tok(TokenType::Number, "2", 1, 1),
        tok(TokenType::Minus, "-", 1, 1),         Token(),
        tok(TokenType::Identifier, "far", 1ul << 40, 3), tok(TokenType::RightBracket, "]", 1ul << 40, 2),
    };
    for (const auto& [name, make] : makers) {
        for (const auto& first : tokens) {
            for (const auto& last : tokens) {
                auto expression = make();
                expression->setFirstToken(first);
                expression->setLastToken(last);
                const std::string what = name + " " + first.lexeme + "@" + std::to_string(first.line) + " " +
                                         last.lexeme + "@" + std::to_string(last.line);
                auto same = [](const Token& a, const Token& b) {
                    return a.type == b.type && a.lexeme == b.lexeme && a.line == b.line && a.column == b.column;
                };
                EXPECT_TRUE(same(expression->getFirstToken(), first)) << what;
                EXPECT_TRUE(same(expression->getLastToken(), last)) << what;
                // A token still read through the operand would now show 9, so the expression has
                // to keep the old token when its operand goes.
                if (auto member = expression->asMemberAccess()) member->setReceiver(number("9"));
                if (auto call = expression->asCall()) call->setReceiver(number("9"));
                if (auto unary = expression->asUnary()) unary->setOperand(number("9"));
                EXPECT_TRUE(same(expression->getFirstToken(), first)) << what << " after a new operand";
                EXPECT_TRUE(same(expression->getLastToken(), last)) << what << " after a new operand";
            }
        }
    }
}

TEST(ExpressionTokens, TakenFromAnOperandFollowTheOperandsChain) {
    ExprPtr sum = number("1");
    // Builds 1 + 2 + 2 and so on, with the operators at columns 3, 7, 11 and the added numbers at
    // 5, 9, 13. The first token leads down through 100000 left operands to the 1, so following it
    // by recursion would need as many stack frames. The last number stands at 5 + 4 * 99999 =
    // 400001.
    for (size_t i = 0; i < 100000; ++i) {
        auto next = BinaryOp::create(sum, Constant::create(tok(TokenType::Number, "2", 1, 5 + 4 * i)),
                                     tok(TokenType::Plus, "+", 1, 3 + 4 * i));
        next->setFirstTokenOf(*next->lhsRef());
        next->setLastTokenOf(*next->rhsRef());
        sum = next;
    }
    EXPECT_EQ(sum->getFirstToken().lexeme, "1");
    EXPECT_EQ(sum->getLastToken().column, 5 + 4 * 99999u);
}

TEST(ExpressionUnbind, KeepsChildrenAndTokens) {
    auto lhs = number("1");
    auto rhs = number("2");
    auto sum = BinaryOp::create(lhs, rhs, tok(TokenType::Plus, "+"));
    sum->setOverloadedOperator(OperatorOverload::create(tok(TokenType::Plus, "+"), {}, {}));
    sum->setType(PrimitiveType::create(PrimitiveTypeType::Real));
    lhs->setType(PrimitiveType::create(PrimitiveTypeType::Int));
    sum->unbind();
    // Runs on an already unbound tree, which must be harmless. Bindings go at both levels, the
    // chosen operator and the types of sum and lhs, while children and tokens stay.
    sum->unbind();
    EXPECT_EQ(sum->getLhs(), lhs);
    EXPECT_EQ(sum->getRhs(), rhs);
    EXPECT_EQ(sum->getOpStr(), "+");
    EXPECT_EQ(sum->getOverloadedOperator(), nullptr);
    EXPECT_EQ(sum->getType(), nullptr);
    EXPECT_EQ(lhs->getType(), nullptr);
}

TEST(MemberAccessPath, FlatChains) {
    struct Case {
        ExprPtr access;
        bool flat;
        size_t length;
        std::string plain, skipOwn, dropThis, skipOwnDropThis;
        std::vector<std::string> names, tokensDroppingThis;
    };
    auto call = Call::create(Constant::create(ident("f")), {});
    auto indexed = Indexing::create(flat("a.b"), number("0"));
    // A member left empty by a parse error: a dot goes before a name only
    // when some text precedes it.
    auto emptyInside = MemberAccess::create(MemberAccess::create(Constant::create(ident("this")), ident("")), ident("b"));
    // skipOwn leaves out the access's own member and dropThis a leading this, matched whole and by
    // case, so This and thisx stay. In the empty-member row, this, an empty name and b join to
    // this..b; without this, the empty part puts no dot before b, leaving b. A chain that starts
    // at a call, string, index or null receiver is not flat and gives length 0 and empty results.
    const std::vector<Case> cases = {
        {flat("x.y"), true, 2, "x.y", "x", "x.y", "x", {"x", "y"}, {"x", "y"}},
        {flat("a.b.c"), true, 3, "a.b.c", "a.b", "a.b.c", "a.b", {"a", "b", "c"}, {"a", "b", "c"}},
        {flat("this.a.b"), true, 3, "this.a.b", "this.a", "a.b", "a", {"this", "a", "b"}, {"a", "b"}},
        {flat("this.a"), true, 2, "this.a", "this", "a", "", {"this", "a"}, {"a"}},
        {flat("This.a"), true, 2, "This.a", "This", "This.a", "This", {"This", "a"}, {"This", "a"}},
        {flat("thisx.a"), true, 2, "thisx.a", "thisx", "thisx.a", "thisx", {"thisx", "a"}, {"thisx", "a"}},
        {emptyInside, true, 3, "this..b", "this.", "b", "", {"this", "", "b"}, {"", "b"}},
        {chainOf(call, "y"), false, 0, "", "", "", "", {}, {}},
        {chainOf(string("s"), "y.z"), false, 0, "", "", "", "", {}, {}},
        {chainOf(indexed, "c"), false, 0, "", "", "", "", {}, {}},
        {MemberAccess::create(nullptr, ident("m")), false, 0, "", "", "", "", {}, {}},
    };
    for (const auto& c : cases) {
        auto access = c.access->asMemberAccess();
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(access->isFlat(), c.flat);
        EXPECT_EQ(access->flatLength(), c.length);
        EXPECT_EQ(access->toFlatString(false, false), c.plain);
        EXPECT_EQ(access->toFlatString(true, false), c.skipOwn);
        EXPECT_EQ(access->toFlatString(false, true), c.dropThis);
        EXPECT_EQ(access->toFlatString(true, true), c.skipOwnDropThis);
        std::vector<std::string> names;
        access->flattenInto(names);
        EXPECT_EQ(names, c.names);
        std::vector<Token> tokens;
        access->flattenTokensInto(tokens, true);
        EXPECT_EQ(tokenLexemes(tokens), c.tokensDroppingThis);
        tokens.clear();
        access->flattenTokensInto(tokens, false);
        EXPECT_EQ(tokenLexemes(tokens), c.names);
    }
}

TEST(MemberAccessPath, LongChainsDoNotExhaustTheStack) {
    std::vector<Token> segments(200000, ident("s"));
    auto access = NodeBuilder::reference(segments)->asMemberAccess();
    EXPECT_TRUE(access->isFlat());
    EXPECT_EQ(access->flatLength(), segments.size());
    EXPECT_EQ(access->toFlatString(false, false).size(), 2 * segments.size() - 1);
    EXPECT_FALSE(access->isConst());
    // Release the chain from the root outward so the test itself stays shallow.
    std::vector<ExprPtr> links;
    // links holds a reference to each access, so clearing the receivers from the outside in does
    // not let one node's end set off the next one's. Otherwise destruction could nest once per
    // segment.
    for (ExprPtr node = access; node && node->isMemberAccess(); node = node->asMemberAccess()->getReceiver()) {
        links.push_back(node);
    }
    access.reset();
    for (auto& link : links) {
        link->asMemberAccess()->setReceiver(nullptr);
    }
}

TEST(MemberAccessPath, ConstModels) {
    auto constModel = model("K", {}, true);
    auto plainModel = model("P");

    auto unbound = flat("a.b");
    EXPECT_FALSE(unbound->isConst());

    auto direct = flat("a.b");
    direct->setMember(constModel);
    EXPECT_TRUE(direct->isConst());

    auto throughReceiver = flat("a.b.c");
    // The outer member is a plain model and const comes from a.b inside, so the check has to go on
    // down the receivers and, in the next case, to the constant at the bottom.
    throughReceiver->setMember(plainModel);
    throughReceiver->getReceiver()->asMemberAccess()->setMember(constModel);
    EXPECT_TRUE(throughReceiver->isConst());

    auto throughConstant = flat("a.b");
    throughConstant->setMember(plainModel);
    throughConstant->getReceiver()->asConstant()->setBoundNode(constModel);
    EXPECT_TRUE(throughConstant->isConst());
    throughConstant->getReceiver()->asConstant()->setBoundNode(plainModel);
    EXPECT_FALSE(throughConstant->isConst());

    auto innerUnbound = flat("a.b.c");
    innerUnbound->setMember(plainModel);
    EXPECT_FALSE(innerUnbound->isConst());
}

TEST(MemberAccessPath, LookupDeclarationFromSegments) {
    auto target = typedVar("c", "Real");
    auto holder = model("Holder");
    // The holder knows the target under a.b.c and under c but not under b.c, so the results below
    // show which index a lookup started from.
    holder->setIsNewSymbol("a.b.c", target);
    holder->setIsNewSymbol("c", target);
    const auto segments = path("a.b.c");

    // x.y with the receiver typed: the receiver's model is asked for the
    // segments from the receiver's index on; offset 0 skips that step.
    auto xy = flat("x.y");
    xy->getReceiver()->setType(holder);
    EXPECT_EQ(xy->lookupDeclarationFromSegments(path("b.c"), 0), nullptr);
    EXPECT_EQ(xy->lookupDeclarationFromSegments(path("b.c"), 1), nullptr);
    EXPECT_EQ(xy->lookupDeclarationFromSegments(path("q.c"), 2), target) << "segment 1 on gives c";

    // a.b.c: the innermost access asks the model of its receiver a first.
    auto abc = flat("a.b.c");
    auto ab = abc->getReceiver()->asMemberAccess();
    ab->getReceiver()->setType(holder);
    // Offset 2 is the index of c; its receiver a.b stands at 1 and a at 0, so the holder typed on
    // a is asked for a.b.c.
    EXPECT_EQ(abc->lookupDeclarationFromSegments(segments, 2), target);
    ab->getReceiver()->setType(nullptr);
    EXPECT_EQ(abc->lookupDeclarationFromSegments(segments, 2), nullptr);

    // Own type step.
    auto own = flat("p.q");
    own->setType(holder);
    // Here the access's own type is asked, from its own index: segment 1 on is c.
    EXPECT_EQ(own->lookupDeclarationFromSegments(path("p.c"), 1), target);

    // abc needs two more indexes below its own, which offset 0 does not leave, so the lookup logs
    // an error and returns null.
    LogCapture log;
    EXPECT_EQ(abc->lookupDeclarationFromSegments(segments, 0), nullptr);
    EXPECT_NE(log.text().find("error: Invalid offset"), std::string::npos) << log.text();
}
