#pragma once
// Base of the nodes that compute a value: source range and bound type.

#include "korvo.nodes/Node.h"

namespace Korvo {

class Expression : public Node {
public:
    void accept(NodeVisitor& visitor) override = 0;
    // Drops the bound type.
    void unbind() override;
    ~Expression() override;

    Token getFirstToken() const { return firstToken; }
    void setFirstToken(const Token& token) { firstToken = token; }
    Token getLastToken() const { return lastToken; }
    void setLastToken(const Token& token) { lastToken = token; }

    TypePtr getType() const { return boundType; }
    void setType(TypePtr type) { boundType = std::move(type); }

protected:
    explicit Expression(NodeType type) : Node(type) {}

private:
    TypePtr boundType;
    Token firstToken;
    Token lastToken;
};

}  // namespace Korvo
