#pragma once
// The syntax-tree pieces the URDF plugin writes again and again: identifier
// tokens without a position, and plain "path: value" assignments.

#include <string>
#include <vector>

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Plugins::Urdf::Internal {

inline Token identifier(const std::string& name) {
    return Token(TokenType::Identifier, name, 0, 0);
}

inline TokenPath identifiers(const std::vector<std::string>& names) {
    std::vector<Token> tokens;
    tokens.reserve(names.size());
    for (const auto& name : names) {
        tokens.push_back(identifier(name));
    }
    return TokenPath(tokens);
}

// "a.b.c: value", with no type and no owning model.
inline VarAssignPtr plainAssignment(const std::vector<std::string>& path, const Token& value) {
    return VarAssignment::create(identifiers(path), Token::None(), TokenPath(), {}, {}, Constant::create(value));
}

}  // namespace Korvo::Plugins::Urdf::Internal
