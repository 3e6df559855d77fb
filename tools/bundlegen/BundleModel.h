#pragma once
// What the emitter writes for one bundle, read off its analysed declarations:
// classes with their members, methods and operators, and the registry keys
// the runtime builds for them.

#include <set>
#include <string>
#include <vector>

namespace Korvo::BundleGen {

// The scalar kinds a member, parameter or result can have; Object means a
// model type, named by its factory key ("Math::Vec3").
enum class ValueKind { Real, Int, Bool, String, Object, None };

struct TypeRef {
    ValueKind kind = ValueKind::None;
    bool array = false;
    std::string classKey;  // for Object only

    bool isObject() const { return kind == ValueKind::Object; }
    bool isSingleObject() const { return isObject() && !array; }
    bool operator==(const TypeRef& other) const {
        return kind == other.kind && array == other.array && classKey == other.classKey;
    }
};

struct MemberDecl {
    std::string name;
    TypeRef type;
    bool redeclared = false;   // narrows a member that a base class declares
    std::string ownerKey;      // the class that first declared the member (holds its field)
    TypeRef fieldType;         // the type of that field (the widest one)
};

struct ParameterDecl {
    std::string name;
    TypeRef type;
};

struct MethodDecl {
    std::string name;
    bool isStatic = false;
    std::vector<ParameterDecl> parameters;
    TypeRef result;
    std::string staticKey;         // registry key, static methods only
    bool storesArguments = false;  // body generated: a new object holding the arguments
};

struct OperatorDecl {
    std::string sign;      // "+", "-", "*", "/"
    std::vector<ParameterDecl> parameters;
    TypeRef result;
    std::string key;       // registry key, "Math::operator_+::Math.Vec3::Math.Vec3"
    std::string function;  // entry name, "operator_Plus_Math_Vec3_Math_Vec3"
};

struct ClassDecl {
    std::string key;           // factory key, "Physics::Signals::Input"
    std::string name;          // "Input"
    std::vector<std::string> namespaces;  // {"Physics", "Signals"}
    std::string baseKey;       // empty: derives from Korvo::Core::Object
    std::vector<MemberDecl> members;      // own and re-declared, declaration order
    std::vector<MethodDecl> methods;      // declaration order
    bool handWrittenOnInit = false;
    bool handWrittenConstructor = false;
};

struct BundleModel {
    std::string name;
    std::vector<ClassDecl> classes;        // this bundle's, in byte-wise key order
    std::vector<ClassDecl> foreignClasses; // classes of the bundles it builds on
    std::vector<OperatorDecl> operators;   // declaration order
    std::vector<std::string> dependencies; // bundle names whose headers are included
    // Entries refuse an empty object argument (returning Undefined) unless
    // the method is listed: "Math::AffineTransform::from" for all of its
    // object parameters, "Math::AffineTransform::fromAxes:2" for one.
    bool requireObjects = false;
    std::set<std::string> acceptEmpty;
};

}  // namespace Korvo::BundleGen
