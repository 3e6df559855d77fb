#pragma once
// Small helpers shared by the runtime tests: the message of a thrown error and
// an annotation with a constant value.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"

namespace Korvo::Testing {

// The message of the runtime error `action` throws, or "<no error>".
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<no error>";
}

// An annotation `.name: lexeme` whose value is a constant of `type`.
inline std::shared_ptr<Annotation> annotation(const std::string& name, TokenType type, const std::string& lexeme) {
    return Annotation::create(Token(TokenType::Identifier, name, 1, 1), Constant::create(Token(type, lexeme, 1, 3)));
}

}  // namespace Korvo::Testing
