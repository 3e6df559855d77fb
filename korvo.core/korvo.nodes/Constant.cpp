/*
 * Wraps a single token as an expression, with an optional link to the node it is bound to. Both
 * factories finish through ownsItsTokens, and asString strips the delimiters from string kinds by
 * length alone.
 */
#include "korvo.nodes/Constant.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Constant::Constant(CreateKey, const Token& token) : Expression(NodeType::Constant), token(token) {}

Constant::Constant(CreateKey, const TokenPosition& at, std::string_view lexeme)
    : Expression(NodeType::Constant), token(at, lexeme) {}

Constant::~Constant() = default;

ConstantPtr Constant::create(const Token& token) {
    return ownsItsTokens(NodePool::make<Constant>(CreateKey(), token));
}

ConstantPtr Constant::create(const TokenPosition& at, std::string_view lexeme) {
    return ownsItsTokens(NodePool::make<Constant>(CreateKey(), at, lexeme));
}

// One token is both the first and the last of the node, so both ends are switched to it.
ConstantPtr Constant::ownsItsTokens(ConstantPtr node) {
    node->useOwnToken(First);
    node->useOwnToken(Last);
    return node;
}

ConstantPtr Constant::asConstant() { return shared_from_this(); }

void Constant::accept(NodeVisitor& visitor) {
    visitor.visitConstant(shared_from_this());
}

// An existing box is reused, and null frees it, so a box never holds null.
void Constant::setBoundNode(NodePtr node) {
    if (!node) {
        boundNode.reset();
    } else if (boundNode) {
        *boundNode = std::move(node);
    } else {
        boundNode = std::make_unique<NodePtr>(std::move(node));
    }
}

void Constant::unbind() {
    boundNode.reset();
    Expression::unbind();
}

std::string Constant::asString() const {
    const std::string_view text = token.lexeme();
    switch (token.type()) {
        case TokenType::StringLiteral:
            // Cuts one character from each end: a 4-character literal yields its middle 2, and
            // anything under 2 yields an empty string.
            return text.size() < 2 ? std::string() : std::string(text.substr(1, text.size() - 2));
        case TokenType::MultilineString:
            if (text.size() < 3) {
                return std::string();
            }
            // Cuts three from each end, so 8 characters leave 2. With fewer than 6 there is no
            // room for a closing delimiter, and only the opening three are dropped.
            return std::string(text.size() < 6 ? text.substr(3) : text.substr(3, text.size() - 6));
        default:
            return std::string();
    }
}

}  // namespace Korvo
