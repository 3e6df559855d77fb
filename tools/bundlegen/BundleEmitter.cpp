#include "BundleEmitter.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "CppNames.h"
#include "Join.h"

namespace Korvo::BundleGen {

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string fieldName(const std::string& member) { return member + "_"; }

std::string initialiser(const TypeRef& type) {
    if (type.array) {
        return "";
    }
    switch (type.kind) {
        case ValueKind::Real: return " = 0.0";
        case ValueKind::Int: return " = 0";
        case ValueKind::Bool: return " = false";
        default: return "";
    }
}

// Converts one Any (named `value`) as name-based access and entries do.
std::string convert(const TypeRef& type, const std::string& value) {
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

std::string memberKind(const TypeRef& type) {
    switch (type.kind) {
        case ValueKind::Real: return "Real";
        case ValueKind::Int: return "Int";
        case ValueKind::Bool: return "Bool";
        case ValueKind::String: return "String";
        default: return "Object";
    }
}

std::string tableName(const ClassDecl& decl) { return replaceAll(decl.key, "::", "__") + "__methodMap"; }

std::string wrapperName(const ClassDecl& decl, const MethodDecl& method) {
    return join(decl.namespaces, "__") + "_" + decl.name + "_wrapper_" + method.name;
}

std::string factoryName(const ClassDecl& decl) { return decl.name + "__factory__create"; }

std::string namespaceOf(const ClassDecl& decl) { return "Korvo::" + join(decl.namespaces, "::"); }

// A static method that makes a new object and stores each argument, as
// given, in the member of its name.
std::string storingMethod(const ClassDecl& decl, const MethodDecl& method) {
    std::ostringstream out;
    out << valueType(method.result) << " " << decl.name << "::" << identifier(method.name) << "("
        << parameterList(method.parameters) << ") {\n";
    out << "    auto made = std::make_shared<" << decl.name << ">();\n";
    for (const auto& parameter : method.parameters) {
        out << "    made->" << fieldName(parameter.name) << " = std::move(" << identifier(parameter.name) << ");\n";
    }
    out << "    return made;\n}\n\n";
    return out.str();
}

const char* kAny = "::Korvo::Core::Any";
const char* kObject = "::Korvo::Core::Object";

}  // namespace

BundleEmitter::BundleEmitter(const BundleModel& bundle) : bundle(bundle) {
    for (const auto& decl : bundle.classes) {
        classes[decl.key] = &decl;
    }
    for (const auto& decl : bundle.foreignClasses) {
        classes[decl.key] = &decl;
    }
}

const ClassDecl& BundleEmitter::classOf(const std::string& key) const {
    auto found = classes.find(key);
    if (found == classes.end()) {
        throw std::runtime_error("unknown class " + key);
    }
    return *found->second;
}

namespace {

// Every member a class answers, by name: the declaration of the most-derived
// level that declares it, and that level's key.
struct ChainMember {
    MemberDecl member;
    std::string levelKey;
};

}  // namespace

std::string BundleEmitter::header() const {
    std::ostringstream out;
    out << "#pragma once\n// Generated from the model text of the " << bundle.name
        << " bundle by korvo_bundlegen; do not edit.\n\n";
    out << "#include <memory>\n#include <string>\n#include <string_view>\n#include <utility>\n#include <vector>\n\n";
    out << "#include \"bundles/BundleSupport.h\"\n";
    for (const auto& dependency : bundle.dependencies) {
        out << "#include \"bundles/" << dependency << "/" << dependency << ".h\"\n";
    }
    out << "\n";
    for (const auto& decl : bundle.classes) {
        out << "namespace " << namespaceOf(decl) << " {\nclass " << decl.name << ";\n}\n";
    }

    // Bases before the classes built on them.
    std::vector<const ClassDecl*> ordered;
    std::set<std::string> done;
    std::function<void(const ClassDecl&)> visit = [&](const ClassDecl& decl) {
        if (done.count(decl.key)) {
            return;
        }
        done.insert(decl.key);
        if (!decl.baseKey.empty()) {
            auto own = std::find_if(bundle.classes.begin(), bundle.classes.end(),
                                    [&](const ClassDecl& c) { return c.key == decl.baseKey; });
            if (own != bundle.classes.end()) {
                visit(*own);
            }
        }
        ordered.push_back(&decl);
    };
    for (const auto& decl : bundle.classes) {
        visit(decl);
    }

    for (const ClassDecl* declPtr : ordered) {
        const auto& decl = *declPtr;
        auto base = decl.baseKey.empty() ? std::string(kObject) : cppClass(decl.baseKey);
        out << "\nnamespace " << namespaceOf(decl) << " {\n\n";
        out << "class " << decl.name << " : public " << base << " {\npublic:\n";
        out << "    " << decl.name << "();\n    ~" << decl.name << "() override;\n\n";
        for (const auto& member : decl.members) {
            out << "    " << valueType(member.type) << " " << identifier(member.name) << "() const;\n";
        }
        out << "\n    " << kAny << " getDynamic(const std::string& name) const override;\n";
        out << "    void setDynamic(const std::string& name, " << kAny << "&& value) override;\n";
        out << "    void extractEntriesTo(std::vector<std::pair<std::string, " << kAny
            << ">>& out) const override;\n";
        out << "    void extractObjectFieldsTo(std::vector<std::shared_ptr<" << kObject
            << ">>& out) const override;\n";
        out << "    void triggerOnInit() override;\n";
        out << "    void visitReferences(const ReferenceVisitor& visit) const override;\n";
        out << "    void dropReferences() override;\n";
        out << "    " << kAny << " callDynamic(const std::string& name, const std::vector<" << kAny
            << ">& args) override;\n";
        out << "    // The member natives registered for this very class.\n";
        out << "    static const ::Korvo::Bundles::MethodTable& methodTable();\n";
        for (bool generated : {false, true}) {
            bool first = true;
            for (const auto& method : decl.methods) {
                if (method.storesArguments != generated) {
                    continue;
                }
                if (std::exchange(first, false)) {
                    out << (generated ? "\n    // Native methods made by the generator: a new object holding each "
                                        "argument.\n"
                                      : "\n    // Native methods, written by hand.\n");
                }
                out << "    " << (method.isStatic ? "static " : "") << valueType(method.result) << " "
                    << identifier(method.name) << "(" << parameterList(method.parameters) << ")"
                    << (method.isStatic ? "" : " const") << ";\n";
            }
        }
        if (decl.handWrittenOnInit) {
            out << "    void onInit() override;\n";
        }
        out << "\nprotected:\n    void triggerOnInitMembers();\n";
        out << "    void visitOwnReferences(const ReferenceVisitor& visit) const;\n";
        out << "    void dropOwnReferences();\n";
        for (const auto& member : decl.members) {
            if (!member.redeclared) {
                out << "    " << valueType(member.type) << " " << fieldName(member.name) << initialiser(member.type)
                    << ";\n";
            }
        }
        if (decl.handWrittenConstructor) {
            out << "\nprivate:\n    // Written by hand: stores what a new object holds beyond empty fields.\n";
            out << "    void constructFields();\n";
        }
        out << "};\n\n}  // namespace " << namespaceOf(decl) << "\n";
    }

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
    out << "\nextern \"C\" void " << bundle.name
        << "_register_factories(::Korvo::Core::EvaluatorContext* context);\n";
    out << "// What the registration function enters, in its order: \"binary <key>\", \"unary <key>\",\n"
        << "// \"factory <key>\", \"static <key>\" or \"member <class key>::<method>\".\n";
    out << "const std::vector<std::string>& " << bundle.name << "_registration_order();\n";
    out << "// Every class generated for the bundle, for tests that walk the scheme.\n";
    out << "const std::vector<::Korvo::Bundles::ClassInfo>& " << bundle.name << "_generated_classes();\n";
    return out.str();
}

std::string BundleEmitter::source() const {
    // Members of every level, by name; a deeper level's declaration wins.
    auto chainMembers = [this](const ClassDecl& decl) {
        std::vector<const ClassDecl*> levels;
        for (const ClassDecl* level = &decl;; level = &classOf(level->baseKey)) {
            levels.push_back(level);
            if (level->baseKey.empty()) {
                break;
            }
        }
        std::map<std::string, ChainMember> members;
        for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
            for (const auto& member : (*level)->members) {
                members[member.name] = {member, (*level)->key};
            }
        }
        return members;
    };

    std::ostringstream out;
    out << "// Generated from the model text of the " << bundle.name
        << " bundle by korvo_bundlegen; do not edit.\n\n";
    out << "#include \"bundles/" << bundle.name << "/" << bundle.name << ".h\"\n\n";
    out << "using ::Korvo::Core::Any;\nusing ::Korvo::Core::Object;\n";
    out << "using ::Korvo::Bundles::Internal::narrowAll;\nusing ::Korvo::Bundles::Internal::toObject;\n";
    out << "using ::Korvo::Bundles::Internal::wrap;\n\n";

    out << "namespace {\n// One process-wide table per class, empty until registration.\n";
    for (const auto& decl : bundle.classes) {
        out << "::Korvo::Bundles::MethodTable " << tableName(decl) << ";\n";
    }
    out << "}  // namespace\n";

    for (const auto& decl : bundle.classes) {
        auto base = decl.baseKey.empty() ? std::string(kObject) : cppClass(decl.baseKey);
        const auto& C = decl.name;
        out << "\nnamespace " << namespaceOf(decl) << " {\n\n";
        out << "namespace {\nstd::shared_ptr<Object> " << factoryName(decl) << "() {\n    return std::make_shared<"
            << C << ">();\n}\n}  // namespace\n\n";
        out << C << "::" << C << "() {\n    static const TypeList types = extendedTypeList(\"Korvo::" << decl.key
            << "\");\n    typeList = &types;\n";
        if (decl.handWrittenConstructor) {
            out << "    constructFields();\n";
        }
        out << "}\n\n" << C << "::~" << C << "() = default;\n\n";

        for (const auto& member : decl.members) {
            auto getter = identifier(member.name);
            out << valueType(member.type) << " " << C << "::" << getter << "() const {\n";
            if (!member.redeclared) {
                out << "    return " << fieldName(member.name) << ";\n";
            } else if (member.type.array) {
                out << "    return narrowAll<" << cppClass(member.type.classKey) << ">(this->"
                    << fieldName(member.name) << ");\n";
            } else {
                out << "    return std::dynamic_pointer_cast<" << cppClass(member.type.classKey) << ">(this->"
                    << fieldName(member.name) << ");\n";
            }
            out << "}\n\n";
        }

        // The name is compared as a view, lengths first: member lookups run
        // down these chains for every path a load evaluates.
        out << "Any " << C << "::getDynamic(const std::string& name) const {\n";
        // Getters are called through this->, so that a member called "name"
        // is not taken for the parameter.
        for (const auto& member : decl.members) {
            out << "    if (std::string_view(name) == \"" << member.name << "\") {\n        return wrap(this->"
                << identifier(member.name) << "());\n    }\n";
        }
        out << "    return " << base << "::getDynamic(name);\n}\n\n";

        out << "void " << C << "::setDynamic(const std::string& name, Any&& value) {\n";
        for (const auto& member : decl.members) {
            auto field = "this->" + fieldName(member.name);
            out << "    if (std::string_view(name) == \"" << member.name << "\") {\n";
            if (member.type.array) {
                out << "        " << field << ".clear();\n";
                out << "        for (const auto& element : value.asArray()) {\n";
                out << "            " << field << ".push_back(" << convert(member.type, "element") << ");\n";
                out << "        }\n";
            } else {
                out << "        " << field << " = " << convert(member.type, "value") << ";\n";
            }
            out << "        return;\n    }\n";
        }
        out << "    " << base << "::setDynamic(name, std::move(value));\n}\n\n";

        auto members = chainMembers(decl);
        out << "void " << C << "::extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const {\n";
        for (const auto& [name, entry] : members) {
            out << "    out.emplace_back(\"" << name << "\", getDynamic(\"" << name << "\"));\n";
        }
        out << "    Object::extractEntriesTo(out);\n}\n\n";

        out << "void " << C << "::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const {\n";
        for (const auto& [name, entry] : members) {
            if (entry.member.type.isSingleObject()) {
                out << "    out.push_back(this->" << cppClass(entry.levelKey) << "::" << identifier(name)
                    << "());\n";
            }
        }
        out << "    Object::extractObjectFieldsTo(out);\n}\n\n";

        out << "void " << C << "::triggerOnInit() {\n    if (!beginInit()) {\n        return;\n    }\n";
        out << "    triggerOnInitMembers();\n    onInit();\n}\n\n";
        out << "void " << C << "::triggerOnInitMembers() {\n";
        for (bool redeclaredGroup : {true, false}) {
            for (const auto& member : decl.members) {
                if (member.redeclared == redeclaredGroup && member.type.isSingleObject()) {
                    out << "    if (auto member = " << identifier(member.name)
                        << "()) {\n        member->triggerOnInit();\n    }\n";
                }
            }
        }
        out << "    " << base << "::triggerOnInitMembers();\n}\n\n";

        // The fields this level declares, then the base's: every stored
        // reference once, redeclared members through their base's field.
        const std::string baseOwn = decl.baseKey.empty() ? std::string("Dynamic") : std::string("Own");
        out << "void " << C << "::visitReferences(const ReferenceVisitor& visit) const {\n"
            << "    visitOwnReferences(visit);\n}\n\n";
        out << "void " << C << "::dropReferences() {\n    dropOwnReferences();\n}\n\n";
        out << "void " << C << "::visitOwnReferences(const ReferenceVisitor& visit) const {\n";
        for (const auto& member : decl.members) {
            if (member.redeclared || !member.type.isObject()) {
                continue;
            }
            auto field = "this->" + fieldName(member.name);
            if (member.type.array) {
                out << "    for (const auto& element : " << field << ") {\n"
                    << "        if (element) {\n            visit(element);\n        }\n    }\n";
            } else {
                out << "    if (" << field << ") {\n        visit(" << field << ");\n    }\n";
            }
        }
        out << "    " << base << "::visit" << baseOwn << "References(visit);\n}\n\n";
        out << "void " << C << "::dropOwnReferences() {\n";
        for (const auto& member : decl.members) {
            if (member.redeclared || !member.type.isObject()) {
                continue;
            }
            out << "    this->" << fieldName(member.name) << (member.type.array ? ".clear();\n" : ".reset();\n");
        }
        out << "    " << base << "::drop" << baseOwn << "References();\n}\n\n";

        out << "Any " << C << "::callDynamic(const std::string& name, const std::vector<Any>& args) {\n";
        out << "    auto entry = " << tableName(decl) << ".find(name);\n";
        out << "    if (entry == " << tableName(decl) << ".end()) {\n        return Object::callDynamic(name, args);\n    }\n";
        out << "    return entry->second(this, args);\n}\n\n";
        out << "const ::Korvo::Bundles::MethodTable& " << C << "::methodTable() {\n    return " << tableName(decl)
            << ";\n}\n\n";
        for (const auto& method : decl.methods) {
            if (method.storesArguments) {
                out << storingMethod(decl, method);
            }
        }
        out << "}  // namespace " << namespaceOf(decl) << "\n";
    }

    // Native entries: convert by position (arrays first), refuse a short
    // argument list, call the hand-written method and wrap its result.
    out << "\nnamespace {\n";
    for (const auto& decl : bundle.classes) {
        for (const auto& method : decl.methods) {
            const auto& parameters = method.parameters;
            out << "\nAny " << wrapperName(decl, method) << "("
                << (method.isStatic ? "" : "Object* receiver, ") << "std::vector<Any>"
                << (parameters.empty() ? "" : " args") << ") {\n";
            if (!method.isStatic) {
                out << "    auto* self = dynamic_cast<" << cppClass(decl.key)
                    << "*>(receiver);\n    if (self == nullptr) {\n        return Any();\n    }\n";
            }
            if (!parameters.empty()) {
                out << "    if (args.size() < " << parameters.size() << ") {\n        return Any();\n    }\n";
            }
            // Arrays are converted first to last, then every other argument
            // last to first: the error of a call with several wrong
            // arguments is that of the last one.
            for (bool arrays : {true, false}) {
                for (size_t k = 0; k < parameters.size(); ++k) {
                    size_t i = arrays ? k : parameters.size() - 1 - k;
                    const auto& type = parameters[i].type;
                    if (type.array != arrays) {
                        continue;
                    }
                    auto local = "a" + std::to_string(i);
                    if (type.array) {
                        out << "    " << valueType(type) << " " << local << ";\n";
                        out << "    for (const auto& element : args[" << i << "].asArray()) {\n";
                        out << "        " << local << ".push_back(" << convert(type, "element") << ");\n    }\n";
                    } else {
                        out << "    auto " << local << " = " << convert(type, "args[" + std::to_string(i) + "]")
                            << ";\n";
                    }
                }
            }
            auto methodKey = decl.key + "::" + method.name;
            for (size_t i = 0; i < parameters.size(); ++i) {
                bool mayBeEmpty = bundle.acceptEmpty.count(methodKey) ||
                                  bundle.acceptEmpty.count(methodKey + ":" + std::to_string(i));
                if (bundle.requireObjects && parameters[i].type.isSingleObject() && !mayBeEmpty) {
                    out << "    if (!a" << i << ") {\n        return Any();\n    }\n";
                }
            }
            std::vector<std::string> arguments;
            for (size_t i = 0; i < parameters.size(); ++i) {
                arguments.push_back("std::move(a" + std::to_string(i) + ")");
            }
            auto call = (method.isStatic ? cppClass(decl.key) + "::" : std::string("self->")) +
                        identifier(method.name) + "(" + join(arguments, ", ") + ")";
            if (method.result.kind == ValueKind::None) {
                out << "    " << call << ";\n    return Any();\n}\n";
            } else {
                out << "    return wrap(" << call << ");\n}\n";
            }
        }
    }
    out << "\n}  // namespace\n";

    if (!bundle.operators.empty()) {
        out << "\nnamespace Korvo::" << bundle.name << " {\n";
        for (const auto& op : bundle.operators) {
            bool binary = op.parameters.size() == 2;
            out << "\nAny " << op.function << (binary ? "(Any left, Any right) {\n" : "(Any operand) {\n");
            std::vector<std::string> names = binary ? std::vector<std::string>{"left", "right"}
                                                    : std::vector<std::string>{"operand"};
            std::vector<std::string> locals;
            for (size_t i = 0; i < op.parameters.size(); ++i) {
                const auto& type = op.parameters[i].type;
                auto local = names[i] + "Value";
                if (type.array) {
                    out << "    " << valueType(type) << " " << local << ";\n";
                    out << "    for (const auto& element : " << names[i] << ".asArray()) {\n";
                    out << "        " << local << ".push_back(" << convert(type, "element") << ");\n    }\n";
                } else {
                    out << "    auto " << local << " = " << convert(type, names[i]) << ";\n";
                }
                locals.push_back(local);
            }
            for (size_t i = 0; i < op.parameters.size(); ++i) {
                if (bundle.requireObjects && op.parameters[i].type.isSingleObject()) {
                    out << "    if (!" << locals[i] << ") {\n        return Any();\n    }\n";
                }
            }
            out << "    return wrap(::operator" << op.sign << "(" << join(locals, ", ") << "));\n}\n";
        }
        out << "\n}  // namespace Korvo::" << bundle.name << "\n";
    }

    // Registration: operators first, then every class in key order with its
    // factory and its natives in declaration order. The same walk lists what
    // it registers, for tests of the order.
    std::ostringstream registration;
    std::vector<std::string> order;
    for (const auto& op : bundle.operators) {
        auto function = "&::Korvo::" + bundle.name + "::" + op.function;
        const auto& key = op.key;
        if (op.parameters.size() == 2) {
            registration << "    context->registerBinaryOperatorMethod(\"" << key << "\", " << function << ");\n";
            order.push_back("binary " + key);
        } else {
            registration << "    context->unaryOperatorMethods[\"" << key << "\"] = " << function << ";\n";
            order.push_back("unary " + key);
        }
    }
    for (const auto& decl : bundle.classes) {
        registration << "    context->registerFactory(\"" << decl.key << "\", &::" << namespaceOf(decl)
                     << "::" << factoryName(decl) << ");\n";
        order.push_back("factory " + decl.key);
        for (const auto& method : decl.methods) {
            if (method.isStatic) {
                registration << "    context->registerStaticMethod(\"" << method.staticKey << "\", &"
                             << wrapperName(decl, method) << ");\n";
                order.push_back("static " + method.staticKey);
            } else {
                registration << "    " << tableName(decl) << "[\"" << method.name << "\"] = &"
                             << wrapperName(decl, method) << ";\n";
                order.push_back("member " + decl.key + "::" + method.name);
            }
        }
    }
    out << "\nextern \"C\" void " << bundle.name
        << "_register_factories(::Korvo::Core::EvaluatorContext* context) {\n"
        << registration.str() << "}\n";
    out << "\nconst std::vector<std::string>& " << bundle.name << "_registration_order() {\n";
    out << "    static const std::vector<std::string> order{\n";
    for (const auto& entry : order) {
        out << "        \"" << entry << "\",\n";
    }
    out << "    };\n    return order;\n}\n";

    out << "\nconst std::vector<::Korvo::Bundles::ClassInfo>& " << bundle.name << "_generated_classes() {\n";
    out << "    using ::Korvo::Bundles::MemberKind;\n";
    out << "    static const std::vector<::Korvo::Bundles::ClassInfo> classes{\n";
    for (const auto& decl : bundle.classes) {
        out << "        {\"" << decl.key << "\", \"Korvo::" << decl.key << "\", &::" << namespaceOf(decl)
            << "::" << factoryName(decl) << ",\n         {\n";
        for (const auto& [name, entry] : chainMembers(decl)) {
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
    return out.str();
}

}  // namespace Korvo::BundleGen
