#pragma once
// The syntax-tree pieces the URDF plugin writes again and again: identifier
// tokens, member paths of plain names, and plain "path: value" assignments.
// Every token stands where the import of the robot stands, so that whatever
// is reported about the robot's members points at that import.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Plugins::Urdf::Internal {

// A position in the importing text; line 0 where there is none.
struct At {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

inline Token identifier(const std::string& name, At at) {
    return Token(TokenType::Identifier, name, at.line, at.column);
}

// The plain names of a path, up to six, viewed in texts that outlive it: the
// path is made into tokens once, by the node that keeps it.
class Names {
public:
    Names(std::initializer_list<std::string_view> names) {
        for (auto name : names) {
            add(name);
        }
    }
    // This path with one more name at its end.
    Names then(std::string_view name) const {
        Names longer = *this;
        longer.add(name);
        return longer;
    }
    TokenPath path(At at) const {
        TokenPath::Builder builder;
        for (std::size_t i = 0; i < count; ++i) {
            builder.add(TokenType::Identifier, names[i], at.line, at.column);
        }
        return builder.finish();
    }

private:
    void add(std::string_view name) { names.at(count++) = name; }

    std::array<std::string_view, 6> names{};
    std::size_t count = 0;
};

inline TokenPath identifiers(const Names& names, At at) {
    return names.path(at);
}

// The absent token, made once: a robot's every plain assignment has it.
inline const Token& absentToken() {
    static const Token absent = Token::None();
    return absent;
}

// "a.b.c: value", with no type and no owning model.
inline VarAssignPtr plainAssignment(const Names& path, const Token& value, At at) {
    return VarAssignment::create(path.path(at), absentToken(), TokenPath(), {}, {}, Constant::create(value));
}

}  // namespace Korvo::Plugins::Urdf::Internal
