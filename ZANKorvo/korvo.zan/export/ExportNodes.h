#pragma once
// Small builders of the syntax-tree pieces that the scene export writes over
// and over: tokens without a source position, dotted paths, and members that
// declare ("is"), retype ("becomes") or set a value.

#include <string>
#include <vector>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"

namespace KorvoZan::Internal {

inline Korvo::Token identifier(const std::string& name) {
    return Korvo::Token(Korvo::TokenType::Identifier, name, 0, 0);
}

inline Korvo::Token stringToken(const std::string& text) {
    return Korvo::Token(Korvo::TokenType::StringLiteral, "\"" + text + "\"", 0, 0);
}

inline Korvo::Token isKeyword() { return Korvo::Token(Korvo::TokenType::Is, "is", 0, 0); }

// One identifier token per piece of the name between points; empty pieces
// are kept.
inline std::vector<Korvo::Token> dottedPath(const std::string& name) {
    std::vector<Korvo::Token> tokens;
    for (const auto& piece : Korvo::Internal::split(name, ".")) {
        tokens.push_back(identifier(piece));
    }
    return tokens;
}

inline std::vector<Korvo::Token> identifiers(std::initializer_list<std::string> names) {
    std::vector<Korvo::Token> tokens;
    for (const auto& name : names) {
        tokens.push_back(identifier(name));
    }
    return tokens;
}

// name is type, with its nested members.
inline Korvo::VarAssignPtr instanceMember(const std::string& name, const std::vector<Korvo::Token>& type,
                                          std::vector<Korvo::VarAssignPtr> members = {}) {
    return Korvo::VarAssignment::create({identifier(name)}, isKeyword(), type, {}, std::move(members), nullptr);
}

// name becomes type, with its nested members.
inline Korvo::VarAssignPtr retypedMember(const std::string& name, const std::vector<Korvo::Token>& type,
                                         std::vector<Korvo::VarAssignPtr> members) {
    return Korvo::VarAssignment::create({identifier(name)}, Korvo::Token::Keyword(Korvo::TokenType::Becomes), type,
                                        {}, std::move(members), nullptr);
}

// target: value, for a target of dotted pieces.
inline Korvo::VarAssignPtr valueMember(const std::vector<Korvo::Token>& target, Korvo::ExprPtr value) {
    return Korvo::VarAssignment::create(target, Korvo::Token::None(), {}, {}, {}, std::move(value));
}

// .name: "text"
inline Korvo::AnnotationPtr stringAnnotation(const std::string& name, const std::string& text) {
    return Korvo::Annotation::create(identifier(name), Korvo::Constant::create(stringToken(text)));
}

}  // namespace KorvoZan::Internal
