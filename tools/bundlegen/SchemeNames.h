#pragma once
// What the emitters of a bundle's C++ spell alike: the names the generated
// classes give fields, factories, method tables and native entries, and the
// expression that converts a Korvo::Core::Any to a member's or argument's type.

#include <stdexcept>
#include <string>

#include "BundleModel.h"
#include "CppNames.h"
#include "Join.h"

namespace Korvo::BundleGen {

inline const char* const kAny = "::Korvo::Core::Any";
inline const char* const kObject = "::Korvo::Core::Object";

// The first line of every generated file.
inline std::string generatedNotice(const BundleModel& bundle) {
    return "// Generated from the model text of the " + bundle.name + " bundle by korvo_bundlegen; do not edit.\n";
}

// Member "x" is held in the field "x_", which no reserved word can be.
inline std::string fieldName(const std::string& member) { return member + "_"; }

// "Korvo::Physics::Signals" for "Physics::Signals::Input".
inline std::string namespaceOf(const ClassDecl& decl) { return "Korvo::" + join(decl.namespaces, "::"); }

// The C++ base class: the class of the model's base, or the root object.
inline std::string baseClass(const ClassDecl& decl) {
    return decl.baseKey.empty() ? std::string(kObject) : cppClass(decl.baseKey);
}

// "Input__factory__create", file-local in the class's namespace.
inline std::string factoryName(const ClassDecl& decl) { return decl.name + "__factory__create"; }

// "Physics__Signals__Input__methodMap" for "Physics::Signals::Input".
inline std::string tableName(const ClassDecl& decl) {
    std::string name = decl.key;
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 2)) {
        name.replace(at, 2, "__");
    }
    return name + "__methodMap";
}

// "Physics__Signals_Input_wrapper_process" for the method "process" of "Physics::Signals::Input".
inline std::string wrapperName(const ClassDecl& decl, const MethodDecl& method) {
    return join(decl.namespaces, "__") + "_" + decl.name + "_wrapper_" + method.name;
}

// Converts the Any named `value` as setDynamic and the native entries do:
// "value.asReal()", or "toObject<::Korvo::Math::Vec3>(value)" for an object.
inline std::string convert(const TypeRef& type, const std::string& value) {
    switch (type.kind) {
        case ValueKind::Real: return value + ".asReal()";
        case ValueKind::Int: return value + ".asInt()";
        case ValueKind::Bool: return value + ".asBool()";
        case ValueKind::String: return value + ".asString()";
        case ValueKind::Object: return "toObject<" + cppClass(type.classKey) + ">(" + value + ")";
        case ValueKind::None: break;
    }
    throw std::runtime_error("a value without type cannot be converted");
}

}  // namespace Korvo::BundleGen
