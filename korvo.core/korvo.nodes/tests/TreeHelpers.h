#pragma once
// Small builders for syntax trees in tests.

#include "korvo.nodes/Nodes.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>
#include <string>
#include <vector>

namespace KorvoTest {

using namespace Korvo;

inline Token tok(TokenType type, const std::string& lexeme, size_t line = 1, size_t column = 1) {
    return Token(type, lexeme, line, column);
}

inline Token ident(const std::string& name, size_t line = 1, size_t column = 1) {
    return tok(TokenType::Identifier, name, line, column);
}

// Identifier tokens of a dotted path, e.g. path("a.b.c").
inline std::vector<Token> path(const std::string& dotted) {
    std::vector<Token> segments;
    size_t start = 0;
    while (true) {
        const size_t dot = dotted.find('.', start);
        segments.push_back(ident(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos) {
            return segments;
        }
        start = dot + 1;
    }
}

inline ConstantPtr number(const std::string& lexeme) {
    return Constant::create(tok(TokenType::Number, lexeme));
}

inline ConstantPtr string(const std::string& text) {
    return Constant::create(tok(TokenType::StringLiteral, "\"" + text + "\""));
}

inline ModelDeclPtr model(const std::string& name, std::vector<NodePtr> members = {}, bool isConst = false) {
    return ModelDeclaration::create(isConst ? Token::Keyword(TokenType::Const) : Token::None(), ident(name),
                                    Token::None(), {}, {}, members);
}

// A typed variable "name is Type" (no value).
inline VarAssignPtr typedVar(const std::string& target, const std::string& type) {
    return VarAssignment::create(path(target), Token::Keyword(TokenType::Is), path(type), {}, {}, nullptr);
}

// An assignment "target: value" without type.
inline VarAssignPtr assign(const std::string& target, ExprPtr value) {
    return VarAssignment::create(path(target), Token::None(), {}, {}, {}, std::move(value));
}

inline MethodDeclPtr method(const std::string& name) {
    return MethodDeclaration::create(Token::None(), ident(name), {}, {});
}

// Binds the owner links of a model's direct members, as analysis would.
inline void bindMembers(const ModelDeclPtr& owner) {
    for (const auto& member : owner->getMembers()) {
        if (auto var = member->asVarAssignment()) {
            var->setOwningModel(owner);
        } else if (auto fn = member->asMethodDeclaration()) {
            fn->setOwningModel(owner);
        }
    }
}

// Unbinds the given roots when the scope ends, so that bound test trees,
// which hold reference cycles, are freed.
class UnbindOnExit {
public:
    UnbindOnExit(std::initializer_list<NodePtr> roots) : roots(roots) {}
    ~UnbindOnExit() {
        for (const auto& root : roots) {
            if (root) {
                root->unbind();
            }
        }
    }
    void add(NodePtr root) { roots.push_back(std::move(root)); }

private:
    std::vector<NodePtr> roots;
};

// Routes the default logger into a string ("<level>: <message>" lines) while alive.
class LogCapture {
public:
    LogCapture() : previous(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_pattern("%l: %v");
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }
    std::string text() const { return stream.str(); }

private:
    std::ostringstream stream;
    std::shared_ptr<spdlog::logger> previous;
};

}  // namespace KorvoTest
