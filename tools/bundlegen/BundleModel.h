#pragma once
// What the bundle class generator knows of one bundle after reading its model
// text: classes with their members, methods and operators, types resolved.

#include <string>
#include <vector>

namespace Korvo::BundleGen {

// The scalar kinds a member, parameter or result can have; Object means a
// model type, named by its registration key ("Math::Vec3").
enum class ValueKind { Real, Int, Bool, String, Object, None };

struct TypeRef {
    ValueKind kind = ValueKind::None;
    bool array = false;
    std::string classKey;  // for Object only

    bool isObject() const { return kind == ValueKind::Object; }
    bool isSingleObject() const { return isObject() && !array; }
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
};

struct OperatorDecl {
    std::string sign;  // "+", "-", "*", "/"
    std::vector<ParameterDecl> parameters;
    TypeRef result;
};

struct ClassDecl {
    std::string key;           // "Physics::Signals::Input"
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
};

}  // namespace Korvo::BundleGen
