#include "NativeEntryEmitter.h"

#include <vector>

#include "CppNames.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

namespace {

// An argument as a local of its C++ type:
//     auto a0 = args[0].asReal();
// or, for an array,
//     std::vector<double> a1;
//     for (const auto& element : args[1].asArray()) {
//         a1.push_back(element.asReal());
//     }
void convertArgument(std::ostream& out, const TypeRef& type, const std::string& local, const std::string& source) {
    if (type.array) {
        out << "    " << valueType(type) << " " << local << ";\n";
        out << "    for (const auto& element : " << source << ".asArray()) {\n";
        out << "        " << local << ".push_back(" << convert(type, "element") << ");\n    }\n";
    } else {
        out << "    auto " << local << " = " << convert(type, source) << ";\n";
    }
}

//     if (CONDITION) {
//         return Any();
//     }
void returnUndefinedIf(std::ostream& out, const std::string& condition) {
    out << "    if (" << condition << ") {\n        return Any();\n    }\n";
}

}  // namespace

// An object or array operand is taken by constant reference:
//
// // Free operators, written by hand.
// std::shared_ptr<::Korvo::Gamma::Tile> operator*(const std::shared_ptr<::Korvo::Gamma::Tile>& tile, double factor);
void NativeEntryEmitter::operatorDeclarations(std::ostream& out) const {
    if (!bundle.operators.empty()) {
        out << "\n// Free operators, written by hand.\n";
    }
    for (const auto& op : bundle.operators) {
        std::vector<std::string> parameters;
        for (const auto& parameter : op.parameters) {
            auto type = valueType(parameter.type);
            parameters.push_back(parameter.type.kind == ValueKind::Object || parameter.type.array
                                     ? "const " + type + "& " + identifier(parameter.name)
                                     : type + " " + identifier(parameter.name));
        }
        out << valueType(op.result) << " operator" << op.sign << "(" << join(parameters, ", ") << ");\n";
    }
}

// namespace {
// ... method entries
// }  // namespace
// ... operator entries
void NativeEntryEmitter::entries(std::ostream& out) const {
    out << "\nnamespace {\n";
    for (const auto& decl : bundle.classes) {
        for (const auto& method : decl.methods) {
            methodEntry(out, decl, method);
        }
    }
    out << "\n}  // namespace\n";
    operatorEntries(out);
}

// A member method's entry casts its receiver; a static one has none. An
// entry without parameters names no argument vector. A method without a
// result gives Undefined; one with a result ends in
// `return wrap(self->scaled(std::move(a0)));`.
//
// Any Gamma__Tiles_Stack_wrapper_number(Object* receiver, std::vector<Any> args) {
//     auto* self = dynamic_cast<::Korvo::Gamma::Tiles::Stack*>(receiver);
//     if (self == nullptr) {
//         return Any();
//     }
//     if (args.size() < 1) {
//         return Any();
//     }
//     auto a0 = toObject<::Korvo::Gamma::Tile>(args[0]);
//     if (!a0) {
//         return Any();
//     }
//     self->number(std::move(a0));
//     return Any();
// }
void NativeEntryEmitter::methodEntry(std::ostream& out, const ClassDecl& decl, const MethodDecl& method) const {
    const auto& parameters = method.parameters;
    out << "\nAny " << wrapperName(decl, method) << "(" << (method.isStatic ? "" : "Object* receiver, ")
        << "std::vector<Any>" << (parameters.empty() ? "" : " args") << ") {\n";
    if (!method.isStatic) {
        out << "    auto* self = dynamic_cast<" << cppClass(decl.key) << "*>(receiver);\n";
        returnUndefinedIf(out, "self == nullptr");
    }
    if (!parameters.empty()) {
        returnUndefinedIf(out, "args.size() < " + std::to_string(parameters.size()));
    }
    methodArguments(out, decl, method);
    std::vector<std::string> arguments;
    for (size_t i = 0; i < parameters.size(); ++i) {
        arguments.push_back("std::move(a" + std::to_string(i) + ")");
    }
    auto call = (method.isStatic ? cppClass(decl.key) + "::" : std::string("self->")) + identifier(method.name) +
                "(" + join(arguments, ", ") + ")";
    if (method.result.kind == ValueKind::None) {
        out << "    " << call << ";\n    return Any();\n}\n";
    } else {
        out << "    return wrap(" << call << ");\n}\n";
    }
}

// Arguments a0, a1, ...: arrays converted first to last, then every other
// argument last to first, so that the error of a call with several wrong
// arguments is that of the last one. With require-objects an empty object
// argument is refused, unless accept-empty names the method or parameter.
void NativeEntryEmitter::methodArguments(std::ostream& out, const ClassDecl& decl, const MethodDecl& method) const {
    const auto& parameters = method.parameters;
    for (bool arrays : {true, false}) {
        for (size_t k = 0; k < parameters.size(); ++k) {
            size_t i = arrays ? k : parameters.size() - 1 - k;
            if (parameters[i].type.array == arrays) {
                convertArgument(out, parameters[i].type, "a" + std::to_string(i), "args[" + std::to_string(i) + "]");
            }
        }
    }
    auto methodKey = decl.key + "::" + method.name;
    for (size_t i = 0; i < parameters.size(); ++i) {
        bool mayBeEmpty =
            bundle.acceptEmpty.count(methodKey) || bundle.acceptEmpty.count(methodKey + ":" + std::to_string(i));
        if (bundle.requireObjects && parameters[i].type.isSingleObject() && !mayBeEmpty) {
            returnUndefinedIf(out, "!a" + std::to_string(i));
        }
    }
}

// namespace Korvo::Gamma {
// ... operator entries
// }  // namespace Korvo::Gamma
void NativeEntryEmitter::operatorEntries(std::ostream& out) const {
    if (bundle.operators.empty()) {
        return;
    }
    out << "\nnamespace Korvo::" << bundle.name << " {\n";
    for (const auto& op : bundle.operators) {
        operatorEntry(out, op);
    }
    out << "\n}  // namespace Korvo::" << bundle.name << "\n";
}

// A binary entry takes left and right, a unary one its operand; operands are
// converted in order and, with require-objects, an empty object is refused:
//
// Any operator_Star_Gamma_Tile_Real(Any left, Any right) {
//     auto leftValue = toObject<::Korvo::Gamma::Tile>(left);
//     auto rightValue = right.asReal();
//     if (!leftValue) {
//         return Any();
//     }
//     return wrap(::operator*(leftValue, rightValue));
// }
void NativeEntryEmitter::operatorEntry(std::ostream& out, const OperatorDecl& op) const {
    bool binary = op.parameters.size() == 2;
    out << "\nAny " << op.function << (binary ? "(Any left, Any right) {\n" : "(Any operand) {\n");
    std::vector<std::string> names = binary ? std::vector<std::string>{"left", "right"}
                                            : std::vector<std::string>{"operand"};
    std::vector<std::string> locals;
    for (size_t i = 0; i < op.parameters.size(); ++i) {
        locals.push_back(names[i] + "Value");
        convertArgument(out, op.parameters[i].type, locals[i], names[i]);
    }
    for (size_t i = 0; i < op.parameters.size(); ++i) {
        if (bundle.requireObjects && op.parameters[i].type.isSingleObject()) {
            returnUndefinedIf(out, "!" + locals[i]);
        }
    }
    out << "    return wrap(::operator" << op.sign << "(" << join(locals, ", ") << "));\n}\n";
}

}  // namespace Korvo::BundleGen
