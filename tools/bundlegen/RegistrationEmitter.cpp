#include "RegistrationEmitter.h"

#include "CppNames.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

namespace {

// "&::Korvo::Gamma::Tile__factory__create"
std::string factoryPointer(const ClassDecl& decl) { return "&::" + namespaceOf(decl) + "::" + factoryName(decl); }

std::string memberKind(const TypeRef& type) {
    switch (type.kind) {
        case ValueKind::Real: return "Real";
        case ValueKind::Int: return "Int";
        case ValueKind::Bool: return "Bool";
        case ValueKind::String: return "String";
        default: return "Object";
    }
}

}  // namespace

// extern "C" void Gamma_register_factories(::Korvo::Core::EvaluatorContext* context);
// // What the registration function enters, ...
// const std::vector<std::string>& Gamma_registration_order();
// // Every class generated for the bundle, ...
// const std::vector<::Korvo::Bundles::ClassInfo>& Gamma_generated_classes();
void RegistrationEmitter::declarations(std::ostream& out) const {
    out << "\nextern \"C\" void " << bundle.name << "_register_factories(::Korvo::Core::EvaluatorContext* context);\n";
    out << "// What the registration function enters, in its order: \"binary <key>\", \"unary <key>\",\n"
        << "// \"factory <key>\", \"static <key>\" or \"member <class key>::<method>\".\n";
    out << "const std::vector<std::string>& " << bundle.name << "_registration_order();\n";
    out << "// Every class generated for the bundle, for tests that walk the scheme.\n";
    out << "const std::vector<::Korvo::Bundles::ClassInfo>& " << bundle.name << "_generated_classes();\n";
}

// namespace {
// // One process-wide table per class, empty until registration.
// ::Korvo::Bundles::MethodTable Gamma__Tile__methodMap;
// ::Korvo::Bundles::MethodTable Gamma__Tiles__Stack__methodMap;
// }  // namespace
void RegistrationEmitter::methodTables(std::ostream& out) const {
    out << "namespace {\n// One process-wide table per class, empty until registration.\n";
    for (const auto& decl : bundle.classes) {
        out << "::Korvo::Bundles::MethodTable " << tableName(decl) << ";\n";
    }
    out << "}  // namespace\n";
}

void RegistrationEmitter::definitions(std::ostream& out) const {
    auto entries = registrations();
    registrationFunction(out, entries);
    registrationOrder(out, entries);
    generatedClasses(out);
}

// Operators first, then every class in key order with its factory and its
// natives in declaration order; static natives go to the context, member
// natives to the class's own table.
std::vector<RegistrationEmitter::Registration> RegistrationEmitter::registrations() const {
    std::vector<Registration> entries;
    for (const auto& op : bundle.operators) {
        auto function = "&::Korvo::" + bundle.name + "::" + op.function;
        if (op.parameters.size() == 2) {
            entries.push_back({"context->registerBinaryOperatorMethod(\"" + op.key + "\", " + function + ");",
                               "binary " + op.key});
        } else {
            entries.push_back({"context->unaryOperatorMethods[\"" + op.key + "\"] = " + function + ";",
                               "unary " + op.key});
        }
    }
    for (const auto& decl : bundle.classes) {
        entries.push_back({"context->registerFactory(\"" + decl.key + "\", " + factoryPointer(decl) + ");",
                           "factory " + decl.key});
        for (const auto& method : decl.methods) {
            if (method.isStatic) {
                entries.push_back({"context->registerStaticMethod(\"" + method.staticKey + "\", &" +
                                       wrapperName(decl, method) + ");",
                                   "static " + method.staticKey});
            } else {
                entries.push_back({tableName(decl) + "[\"" + method.name + "\"] = &" + wrapperName(decl, method) + ";",
                                   "member " + decl.key + "::" + method.name});
            }
        }
    }
    return entries;
}

// extern "C" void Gamma_register_factories(::Korvo::Core::EvaluatorContext* context) {
//     context->registerBinaryOperatorMethod("Gamma::operator_*::Gamma.Tile::Real", &::Korvo::Gamma::operator_Star_Gamma_Tile_Real);
//     context->unaryOperatorMethods["Gamma::operator_-::Gamma.Tile"] = &::Korvo::Gamma::operator_Minus_Gamma_Tile;
//     context->registerFactory("Gamma::Tile", &::Korvo::Gamma::Tile__factory__create);
//     Gamma__Tile__methodMap["scaled"] = &Gamma_Tile_wrapper_scaled;
//     context->registerStaticMethod("Gamma::Tile::make", &Gamma_Tile_wrapper_make);
//     ... Gamma::Tiles::Stack
// }
void RegistrationEmitter::registrationFunction(std::ostream& out, const std::vector<Registration>& entries) const {
    out << "\nextern \"C\" void " << bundle.name << "_register_factories(::Korvo::Core::EvaluatorContext* context) {\n";
    for (const auto& entry : entries) {
        out << "    " << entry.statement << "\n";
    }
    out << "}\n";
}

// const std::vector<std::string>& Gamma_registration_order() {
//     static const std::vector<std::string> order{
//         "binary Gamma::operator_*::Gamma.Tile::Real",
//         "unary Gamma::operator_-::Gamma.Tile",
//         "factory Gamma::Tile",
//         "member Gamma::Tile::scaled",
//         "static Gamma::Tile::make",
//         ...
//     };
//     return order;
// }
void RegistrationEmitter::registrationOrder(std::ostream& out, const std::vector<Registration>& entries) const {
    out << "\nconst std::vector<std::string>& " << bundle.name << "_registration_order() {\n";
    out << "    static const std::vector<std::string> order{\n";
    for (const auto& entry : entries) {
        out << "        \"" << entry.listed << "\",\n";
    }
    out << "    };\n    return order;\n}\n";
}

// Every class with the members of all its levels, in listing order and with
// their narrowed types, and a maker of a value for each object member:
//
// const std::vector<::Korvo::Bundles::ClassInfo>& Gamma_generated_classes() {
//     using ::Korvo::Bundles::MemberKind;
//     static const std::vector<::Korvo::Bundles::ClassInfo> classes{
//         {"Gamma::Tile", "Korvo::Gamma::Tile", &::Korvo::Gamma::Tile__factory__create,
//          {
//              {"corners", MemberKind::Real, true, "", nullptr},
//              ...
//              {"owner", MemberKind::Object, false, "Alpha::Thing", []() -> std::shared_ptr<Object> { return std::make_shared<::Korvo::Alpha::Thing>(); }},
//              ...
//          },
//          &Gamma__Tile__methodMap},
//     };
//     return classes;
// }
void RegistrationEmitter::generatedClasses(std::ostream& out) const {
    out << "\nconst std::vector<::Korvo::Bundles::ClassInfo>& " << bundle.name << "_generated_classes() {\n";
    out << "    using ::Korvo::Bundles::MemberKind;\n";
    out << "    static const std::vector<::Korvo::Bundles::ClassInfo> classes{\n";
    for (const auto& decl : bundle.classes) {
        out << "        {\"" << decl.key << "\", \"Korvo::" << decl.key << "\", " << factoryPointer(decl)
            << ",\n         {\n";
        for (const auto& [name, entry] : index.chainMembers(decl)) {
            const auto& type = entry.member.type;
            out << "             {\"" << name << "\", MemberKind::" << memberKind(type) << ", "
                << (type.array ? "true" : "false") << ", \"" << type.classKey << "\", ";
            if (type.isObject()) {
                out << "[]() -> std::shared_ptr<Object> { return std::make_shared<" << cppClass(type.classKey)
                    << ">(); }";
            } else {
                out << "nullptr";
            }
            out << "},\n";
        }
        out << "         },\n         &" << tableName(decl) << "},\n";
    }
    out << "    };\n    return classes;\n}\n";
}

}  // namespace Korvo::BundleGen
