#pragma once
// The syntax-tree pieces that the scene export writes over and over: tokens,
// dotted paths, and members that declare ("is"), retype ("becomes") or set a
// value. Every token stands at one place: nowhere (line 0) in a document of
// its own, or at the import that brought the scene in, so that whatever is
// reported about the scene's models points at that import.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"

namespace KorvoZan::Internal {

class ExportNodes {
public:
    // Every token made from now on stands at this line and column.
    void placeTokensAt(std::uint32_t tokenLine, std::uint32_t tokenColumn) {
        line = tokenLine;
        column = tokenColumn;
    }

    Korvo::Token token(Korvo::TokenType type, std::string lexeme) const {
        return Korvo::Token(type, std::move(lexeme), line, column);
    }
    Korvo::Token identifier(const std::string& name) const { return token(Korvo::TokenType::Identifier, name); }
    Korvo::Token stringToken(const std::string& text) const {
        return token(Korvo::TokenType::StringLiteral, "\"" + text + "\"");
    }
    // is, becomes, const, true, false.
    Korvo::Token keyword(Korvo::TokenType type) const { return token(type, Korvo::Token::keywordText(type)); }

    // One identifier token per piece of the name between points; empty
    // pieces are kept.
    std::vector<Korvo::Token> dottedPath(const std::string& name) const {
        std::vector<Korvo::Token> tokens;
        for (const auto& piece : Korvo::Internal::split(name, ".")) {
            tokens.push_back(identifier(piece));
        }
        return tokens;
    }
    std::vector<Korvo::Token> identifiers(std::initializer_list<std::string> names) const {
        std::vector<Korvo::Token> tokens;
        for (const auto& name : names) {
            tokens.push_back(identifier(name));
        }
        return tokens;
    }

    // name is P1.P2...: a model with no qualifier and no annotations, with
    // its members.
    Korvo::ModelDeclPtr declaredModel(const std::string& name, const std::vector<Korvo::Token>& extends,
                                      std::vector<Korvo::NodePtr> members = {}) const {
        return Korvo::ModelDeclaration::create(Korvo::Token::None(), identifier(name), Korvo::Token::None(), extends,
                                               {}, std::move(members));
    }

    // name is type, with its nested members.
    Korvo::VarAssignPtr instanceMember(const std::string& name, const std::vector<Korvo::Token>& type,
                                       std::vector<Korvo::VarAssignPtr> members = {}) const {
        return Korvo::VarAssignment::create({identifier(name)}, keyword(Korvo::TokenType::Is), type, {},
                                            std::move(members), nullptr);
    }
    // name becomes type, with its nested members.
    Korvo::VarAssignPtr retypedMember(const std::string& name, const std::vector<Korvo::Token>& type,
                                      std::vector<Korvo::VarAssignPtr> members) const {
        return Korvo::VarAssignment::create({identifier(name)}, keyword(Korvo::TokenType::Becomes), type, {},
                                            std::move(members), nullptr);
    }
    // target: value, for a target of dotted pieces.
    static Korvo::VarAssignPtr valueMember(const std::vector<Korvo::Token>& target, Korvo::ExprPtr value) {
        return Korvo::VarAssignment::create(target, Korvo::Token::None(), {}, {}, {}, std::move(value));
    }
    // .name: "text"
    Korvo::AnnotationPtr stringAnnotation(const std::string& name, const std::string& text) const {
        return Korvo::Annotation::create(identifier(name), Korvo::Constant::create(stringToken(text)));
    }

private:
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

}  // namespace KorvoZan::Internal
