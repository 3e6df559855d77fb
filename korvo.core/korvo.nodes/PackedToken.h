#pragma once
// A token kept as its kind and position alone when the kind fixes its text
// (punctuation, keywords, markers); any other token is kept whole.

#include "korvo.nodes/TokenPosition.h"

#include <memory>

namespace Korvo {

class PackedToken {
public:
    PackedToken() = default;
    explicit PackedToken(const Token& token);
    PackedToken(PackedToken&&) = default;
    PackedToken& operator=(PackedToken&&) = default;

    Token get() const;
    TokenType type() const { return whole ? whole->type : position.type; }

private:
    TokenPosition position;
    std::unique_ptr<Token> whole;
};

}  // namespace Korvo
