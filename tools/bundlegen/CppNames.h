#pragma once
// How a bundle's model types are spelled in C++: the names of classes,
// members and parameters, and the types of values, shared by the emitters
// of the C++ classes and of the Python interface.

#include <set>
#include <string>
#include <vector>

#include "BundleModel.h"
#include "Join.h"

namespace Korvo::BundleGen {

inline std::string cppClass(const std::string& key) { return "::Korvo::" + key; }

// Member and parameter names that C++ reserves get a trailing underscore.
inline std::string identifier(const std::string& name) {
    static const std::set<std::string> reserved{
        "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
        "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
        "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
        "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
        "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual",
        "void", "volatile", "while", "xor"};
    return reserved.count(name) ? name + "_" : name;
}

inline std::string elementType(const TypeRef& type) {
    switch (type.kind) {
        case ValueKind::Real: return "double";
        case ValueKind::Int: return "long";
        case ValueKind::Bool: return "bool";
        case ValueKind::String: return "std::string";
        case ValueKind::Object: return "std::shared_ptr<" + cppClass(type.classKey) + ">";
        case ValueKind::None: return "void";
    }
    return "void";
}

inline std::string valueType(const TypeRef& type) {
    return type.array ? "std::vector<" + elementType(type) + ">" : elementType(type);
}

inline std::string parameterList(const std::vector<ParameterDecl>& parameters) {
    std::vector<std::string> out;
    for (const auto& parameter : parameters) {
        out.push_back(valueType(parameter.type) + " " + identifier(parameter.name));
    }
    return join(out, ", ");
}

}  // namespace Korvo::BundleGen
