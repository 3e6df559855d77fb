/*
 * Finds and stores the first and last token of an expression without copying what the tree already
 * holds. For each side, sources says whether the token is read from the node itself, from the
 * operand on that side, or from the whole array, which is allocated when neither fits or an
 * operand is about to be replaced. Setting goes through setToken, which picks the place; reading
 * goes through token, which follows the operands down at the time of the call. An operand's token
 * is therefore read live, and replacing the operand without keepTokensWhole would change the
 * answer.
 */
#include "korvo.nodes/Expression.h"

#include "korvo.nodes/Array.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Indexing.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/Unary.h"

namespace Korvo {

namespace {

bool sameToken(const Token& a, const Token& b) {
    if (&a == &b) {
        return true;
    }
    // The text is compared last, so tokens at different places are told apart without reading it.
    return a.type == b.type && a.line == b.line && a.column == b.column && a.lexeme == b.lexeme;
}

// A bracket's token kept as its position; false when its text is not the kind's.
bool keepBracket(const Token& token, TokenPosition& out) {
    // The text is not stored, so it has to follow from the kind alone; another token would come
    // back from bracketToken with different text.
    if (!token.hasFixedLexeme()) {
        return false;
    }
    out = TokenPosition::of(token);
    return true;
}

Token bracketToken(const TokenPosition& position) {
    const char* fixed = Token::fixedLexeme(position.type);
    return position.withLexeme(fixed ? fixed : "");
}

}  // namespace

void Expression::unbind() {
    boundType.reset();
}

void Expression::releaseChain(ExprPtr& operand) {
    // A node with another holder must keep its operand, so the walk stops there. Given (a + b) +
    // c, the loop frees that node, then a + b, and leaves a to the pointer's own destructor.
    while (operand && operand.use_count() == 1) {
        ExprPtr next;
        switch (operand->getNodeType()) {
            case NodeType::BinaryOp: next = std::move(static_cast<BinaryOp&>(*operand).lhs); break;
            case NodeType::MemberAccess: next = std::move(static_cast<MemberAccess&>(*operand).receiver); break;
            case NodeType::Call: next = std::move(static_cast<Call&>(*operand).receiver); break;
            case NodeType::Indexing: next = std::move(static_cast<Indexing&>(*operand).receiver); break;
            case NodeType::Unary: next = std::move(static_cast<Unary&>(*operand).operand); break;
            default: return;
        }
        // The old node dies here with its operand already moved out, so a releaseChain in its
        // destructor finds null and returns at once.
        operand = std::move(next);
    }
}

// Null where the expression does not begin or end with an operand: -x ends with x but begins with
// its operator, and a[i] begins with a but ends with a bracket.
const Expression* Expression::operandAt(Side side) const {
    switch (getNodeType()) {
        case NodeType::BinaryOp: {
            const auto& op = static_cast<const BinaryOp&>(*this);
            return (side == First ? op.lhs : op.rhs).get();
        }
        case NodeType::Unary: return side == Last ? static_cast<const Unary&>(*this).operand.get() : nullptr;
        case NodeType::MemberAccess:
            return side == First ? static_cast<const MemberAccess&>(*this).receiver.get() : nullptr;
        case NodeType::Call: return side == First ? static_cast<const Call&>(*this).receiver.get() : nullptr;
        case NodeType::Indexing: return side == First ? static_cast<const Indexing&>(*this).receiver.get() : nullptr;
        default: return nullptr;
    }
}

// Leaves out untouched when the answer is false. A binary operation takes the default, as its
// operator stands between the operands and is at neither end.
bool Expression::ownToken(Side side, Token& out) const {
    switch (getNodeType()) {
        case NodeType::Constant: out = static_cast<const Constant&>(*this).token.get(); return true;
        case NodeType::MemberAccess:
            if (side != Last) return false;
            out = static_cast<const MemberAccess&>(*this).memberToken.get();
            return true;
        case NodeType::Unary:
            if (side != First) return false;
            out = static_cast<const Unary&>(*this).op.get();
            return true;
        case NodeType::Call:
            if (side != Last) return false;
            out = bracketToken(static_cast<const Call&>(*this).close);
            return true;
        case NodeType::Indexing:
            if (side != Last) return false;
            out = bracketToken(static_cast<const Indexing&>(*this).close);
            return true;
        case NodeType::Array: {
            const auto& array = static_cast<const Array&>(*this);
            out = bracketToken(side == First ? array.open : array.close);
            return true;
        }
        default: return false;
    }
}

// For calls, indexing and arrays this writes the bracket's position into the node; for the other
// kinds it compares and changes nothing.
bool Expression::keepOwnToken(Side side, const Token& token) {
    switch (getNodeType()) {
        case NodeType::Call:
            return side == Last && keepBracket(token, static_cast<Call&>(*this).close);
        case NodeType::Indexing:
            return side == Last && keepBracket(token, static_cast<Indexing&>(*this).close);
        case NodeType::Array: {
            auto& array = static_cast<Array&>(*this);
            return keepBracket(token, side == First ? array.open : array.close);
        }
        case NodeType::Constant: return static_cast<const Constant&>(*this).token.sameAs(token);
        case NodeType::MemberAccess:
            return side == Last && static_cast<const MemberAccess&>(*this).memberToken.sameAs(token);
        default: {
            Token own;
            return ownToken(side, own) && sameToken(own, token);
        }
    }
}

Token Expression::token(Side side) const {
    // Down the operands in a loop: the first token of a long sum is its first term's.
    const Expression* node = this;
    while (node->sources[side] == Source::Operand) {
        node = node->operandAt(side);
        if (!node) {
            return Token();
        }
    }
    Token out;
    switch (node->sources[side]) {
        case Source::Own: node->ownToken(side, out); break;
        case Source::Whole: out = node->whole[side]; break;
        default: break;
    }
    return out;
}

// Tries the places that need no allocation first. For a + b, the token of a matches the left
// operand, so just the source is noted; the parenthesis of (a + b) matches nothing, and both
// tokens become whole. Once whole exists, both sides stay in it.
void Expression::setToken(Side side, const Token& token) {
    if (whole) {
        whole[side] = token;
        return;
    }
    if (keepOwnToken(side, token)) {
        sources[side] = Source::Own;
        return;
    }
    const Expression* operand = operandAt(side);
    if (operand && sameToken(operand->token(side), token)) {
        sources[side] = Source::Operand;
        return;
    }
    if (sameToken(Token(), token)) {
        sources[side] = Source::Unset;
        return;
    }
    keepTokensWhole();
    whole[side] = token;
}

void Expression::setTokenOf(Side side, const Expression& operand) {
    if (whole || operandAt(side) != &operand) {
        setToken(side, operand.token(side));
        return;
    }
    sources[side] = Source::Operand;
}

void Expression::keepTokensWhole() {
    if (whole) {
        return;
    }
    // Both tokens are read while sources still tells where they are; changing sources first would
    // make token read the new, empty array.
    Token first = token(First);
    Token last = token(Last);
    whole = std::make_unique<Token[]>(2);
    whole[First] = std::move(first);
    whole[Last] = std::move(last);
    sources[First] = sources[Last] = Source::Whole;
}

}  // namespace Korvo
