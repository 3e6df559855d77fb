#include "SwigEmitter.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "ClassIndex.h"
#include "CppNames.h"
#include "Join.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

namespace {

// SWIG names types from the global namespace without the leading "::".
std::string swigType(const TypeRef& type) {
    std::string text = valueType(type);
    for (size_t at = text.find("::Korvo::"); at != std::string::npos; at = text.find("::Korvo::", at)) {
        if (at == 0 || text[at - 1] == '<') {
            text.erase(at, 2);
        } else {
            at += 2;
        }
    }
    return text;
}

std::string qualified(const ClassDecl& decl) { return "Korvo::" + decl.key; }

// Joints_HingeJoint for Robotics::Joints::HingeJoint; Terrain for
// Terrain::Terrain, whose namespace is the bundle's own.
std::string proxyName(const ClassDecl& decl) {
    std::vector<std::string> parts(decl.namespaces.begin() + 1, decl.namespaces.end());
    parts.push_back(decl.name);
    return join(parts, "_");
}

// Robotics_Joints_HingeJoint: the class named with its bundle.
std::string fullName(const std::string& key) {
    std::string name = key;
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at)) {
        name.replace(at, 2, "_");
    }
    return name;
}

std::string sharedPtr(const ClassDecl& decl) { return "std::shared_ptr< " + qualified(decl) + " >"; }

// The template of a vector of scalars, under the name Python sees.
std::string scalarVector(ValueKind kind) {
    switch (kind) {
        case ValueKind::Real: return "%template(DoubleVector) std::vector<double>;\n";
        case ValueKind::Bool: return "%template(BoolVector) std::vector<bool>;\n";
        case ValueKind::Int: return "%template(LongVector) std::vector<long>;\n";
        default: return "";  // strings: StringVector comes with the object model
    }
}

const char* kDynamicMembers =
    "    void setDynamic(const std::string& key, Korvo::Core::Any&& value);\n"
    "    Korvo::Core::Any getDynamic(const std::string& key) const;\n"
    "    Korvo::Core::Any callDynamic(const std::string& key, const std::vector<Korvo::Core::Any>& args);\n"
    "    void extractObjectFieldsTo(std::vector<std::shared_ptr<Korvo::Core::Object>>& output) const;\n"
    "    void extractEntriesTo(std::vector<std::pair<std::string, Korvo::Core::Any>>& output) const;\n"
    "    void triggerOnInit();\n";

}  // namespace

SwigEmitter::SwigEmitter(const BundleModel& bundle) : bundle(bundle) {}

std::string SwigEmitter::moduleName() const {
    std::string name = "korvo_" + bundle.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::string SwigEmitter::basesInterface() const {
    std::ostringstream out;
    out << "// Generated from the model text of the bundles that " << bundle.name
        << " builds on by korvo_bundlegen; do not edit.\n"
        << "// Imported by " << moduleName() << " for the shared type table only: no Python module.\n\n"
        << "%module(noproxy=\"1\") korvo_model_bases\n\n%import \"korvo_object.i\"\n\n";
    auto ordered = ClassIndex::basesFirst(bundle.foreignClasses);
    for (const ClassDecl* decl : ordered) {
        out << "%shared_ptr(" << qualified(*decl) << ")\n";
    }
    for (const ClassDecl* decl : ordered) {
        out << "%rename(" << fullName(decl->key) << ") " << qualified(*decl) << ";\n";
        out << "namespace " << namespaceOf(*decl) << " { class " << decl->name << " : public "
            << (decl->baseKey.empty() ? std::string("Korvo::Core::Object") : "Korvo::" + decl->baseKey)
            << " {}; }\n";
    }
    // What the module's arrays convert from and to: vectors of scalars, and
    // of the other bundles' classes that native methods take.
    std::set<std::string> templates;
    std::set<std::string> own;
    for (const auto& decl : bundle.classes) {
        own.insert(decl.key);
    }
    auto note = [&](const TypeRef& type) {
        if (!type.array) {
            return;
        }
        if (type.kind != ValueKind::Object) {
            templates.insert(scalarVector(type.kind));
        } else if (!own.count(type.classKey)) {
            templates.insert("%template(" + fullName(type.classKey) + "_Vector) " + swigType(type) + ";\n");
        }
    };
    for (const auto& decl : bundle.classes) {
        for (const auto& member : decl.members) {
            if (member.type.kind != ValueKind::Object) {
                note(member.type);
            }
        }
        for (const auto& method : decl.methods) {
            for (const auto& parameter : method.parameters) {
                note(parameter.type);
            }
        }
    }
    out << "\n";
    for (const auto& line : templates) {
        out << line;
    }
    return out.str();
}

std::string SwigEmitter::moduleInterface(const std::string& basesFile) const {
    std::ostringstream out;
    out << "// Generated from the model text of the " << bundle.name << " bundle by korvo_bundlegen; do not edit.\n"
        << "// The Python module korvo." << moduleName() << " (extension _" << moduleName()
        << "): the bundle's classes and their list classes.\n\n"
        << "%module(package=\"korvo\") " << moduleName() << "\n\n%include \"korvo_common.i\"\n\n"
        << "%{\n#include \"bundles/" << bundle.name << "/" << bundle.name << ".h\"\n%}\n\n"
        << "%import \"" << basesFile << "\"\n\n";

    // The classes of the other bundles have no Python class here: the proxy
    // classes that derive from them derive from the object model's Object,
    // which every model object's interface comes from.
    out << "%pythoncode %{\nfrom . import korvo_object\n\n\nclass korvo_model_bases:\n"
        << "    \"\"\"Classes of other bundles, known to the type table only.\"\"\"\n"
        << "    Object = korvo_object.Object\n";
    for (const auto& decl : bundle.foreignClasses) {
        out << "    " << fullName(decl.key) << " = Object\n";
    }
    out << "%}\n\n";

    auto ordered = ClassIndex::basesFirst(bundle.classes);
    for (const ClassDecl* decl : ordered) {
        out << "%shared_ptr(" << qualified(*decl) << ")\n";
    }
    // An object comes back as its most derived known class, also from a
    // list's pop; a list's items and ends come back as the declared class.
    auto results = [&](const char* macro) {
        out << "\n";
        for (const auto* classes : {&bundle.foreignClasses, &bundle.classes}) {
            for (const auto& decl : *classes) {
                out << macro << "(" << qualified(decl) << ")\n";
            }
        }
    };
    results("%korvo_object_value_result");
    out << "\n";
    for (const ClassDecl* decl : ordered) {
        out << "%korvo_list(" << fullName(decl->key) << "_Vector, " << sharedPtr(*decl) << ")\n";
    }
    // Arrays of objects that getters and methods return are new Python lists.
    results("%korvo_object_list_result");

    for (const ClassDecl* declPtr : ordered) {
        const auto& decl = *declPtr;
        out << "\n%rename(" << proxyName(decl) << ") " << qualified(decl) << ";\n";
        for (const auto& member : decl.members) {
            if (identifier(member.name) != member.name) {
                out << "%rename(" << member.name << ") " << qualified(decl) << "::" << identifier(member.name)
                    << ";\n";
            }
        }
        out << "namespace " << namespaceOf(decl) << " {\nclass " << decl.name << " : public "
            << (decl.baseKey.empty() ? std::string("Korvo::Core::Object") : "Korvo::" + decl.baseKey)
            << " {\npublic:\n    " << decl.name << "();\n";
        for (const auto& member : decl.members) {
            out << "    " << swigType(member.type) << " " << identifier(member.name) << "() const;\n";
        }
        for (const auto& method : decl.methods) {
            std::vector<std::string> parameters;
            for (const auto& parameter : method.parameters) {
                parameters.push_back(swigType(parameter.type) + " " + identifier(parameter.name));
            }
            out << "    " << (method.isStatic ? "static " : "") << swigType(method.result) << " "
                << identifier(method.name) << "(" << join(parameters, ", ") << ");\n";
        }
        if (decl.handWrittenOnInit) {
            out << "    void onInit();\n";
        }
        out << kDynamicMembers << "};\n}\n";
    }
    out << "\n%korvo_finish_module\n";

    return out.str();
}

}  // namespace Korvo::BundleGen
