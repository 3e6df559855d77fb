#include "ClassSourceEmitter.h"

#include <algorithm>

#include "CppNames.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

ClassSourceEmitter::ClassSourceEmitter(const ClassDecl& decl, const ClassIndex& index)
    : decl(decl), index(index), C(decl.name), base(baseClass(decl)) {}

// namespace Korvo::Gamma {
//
// ... factory, constructor, getters, getDynamic, setDynamic, listings,
// ... initialisation, references, dispatch, generated natives
// }  // namespace Korvo::Gamma
void ClassSourceEmitter::definitions(std::ostream& out) const {
    out << "\nnamespace " << namespaceOf(decl) << " {\n\n";
    factory(out);
    constructor(out);
    getters(out);
    getDynamic(out);
    objectAt(out);
    setDynamic(out);
    extractEntries(out);
    extractObjectFields(out);
    initialisation(out);
    references(out);
    methodDispatch(out);
    storingMethods(out);
    out << "}  // namespace " << namespaceOf(decl) << "\n";
}

// namespace {
// std::shared_ptr<Object> Tile__factory__create() {
//     return std::make_shared<Tile>();
// }
// }  // namespace
void ClassSourceEmitter::factory(std::ostream& out) const {
    out << "namespace {\nstd::shared_ptr<Object> " << factoryName(decl) << "() {\n    return std::make_shared<" << C
        << ">();\n}\n}  // namespace\n\n";
}

// Objects of one class share one list of type names. constructFields() is
// there only for a class with a hand-written constructor hook.
//
// Tile::Tile() {
//     static const TypeList types = extendedTypeList("Korvo::Gamma::Tile");
//     typeList = &types;
//     constructFields();
// }
//
// The destructor of a class with object members, its own or its bases',
// lets go of what the object holds before the fields go, so that a chain of
// objects is freed one after the other, not by nesting; a class without
// them leaves its dynamic members to Object's destructor:
//
// Tile::~Tile() {
//     releaseReferences();
// }
void ClassSourceEmitter::constructor(std::ostream& out) const {
    out << C << "::" << C << "() {\n    static const TypeList types = extendedTypeList(\"Korvo::" << decl.key
        << "\");\n    typeList = &types;\n";
    if (decl.handWrittenConstructor) {
        out << "    constructFields();\n";
    }
    const auto members = index.chainMembers(decl);
    const bool holdsObjects = std::any_of(members.begin(), members.end(),
                                          [](const auto& entry) { return entry.second.member.type.isObject(); });
    out << "}\n\n" << C << "::~" << C << "()" << (holdsObjects ? " {\n    releaseReferences();\n}" : " = default;")
        << "\n\n";
}

// An own member returns its field; a re-declared one narrows the field of the
// level that holds it, an empty pointer (or entry) where the class is wider:
//
// std::shared_ptr<::Korvo::Gamma::Tile> Stack::top() const {
//     return top_;
// }
//
// std::shared_ptr<::Korvo::Alpha::Parts::Deep::SpecialPart> Stack::part() const {
//     return narrow<::Korvo::Alpha::Parts::Deep::SpecialPart>(this->part_);
// }
//
// std::vector<std::shared_ptr<::Korvo::Alpha::Parts::Deep::SpecialPart>> Stack::parts() const {
//     return narrowAll<::Korvo::Alpha::Parts::Deep::SpecialPart>(this->parts_);
// }
void ClassSourceEmitter::getters(std::ostream& out) const {
    for (const auto& member : decl.members) {
        out << valueType(member.type) << " " << C << "::" << identifier(member.name) << "() const {\n";
        if (!member.redeclared) {
            out << "    return " << fieldName(member.name) << ";\n";
        } else if (member.type.array) {
            out << "    return narrowAll<" << cppClass(member.type.classKey) << ">(this->" << fieldName(member.name)
                << ");\n";
        } else {
            out << "    return narrow<" << cppClass(member.type.classKey) << ">(this->"
                << fieldName(member.name) << ");\n";
        }
        out << "}\n\n";
    }
}

// The name is compared as a view, lengths first: member lookups run down
// these chains for every path a load evaluates. Getters are called through
// this->, so that a member called "name" is not taken for the parameter.
//
// Any Stack::getDynamic(const std::string& name) const {
//     if (std::string_view(name) == "part") {
//         return wrap(this->part());
//     }
//     ... every own and re-declared member
//     return ::Korvo::Alpha::Parts::Holder::getDynamic(name);
// }
void ClassSourceEmitter::getDynamic(std::ostream& out) const {
    out << "Any " << C << "::getDynamic(const std::string& name) const {\n";
    for (const auto& member : decl.members) {
        out << "    if (std::string_view(name) == \"" << member.name << "\") {\n        return wrap(this->"
            << identifier(member.name) << "());\n    }\n";
    }
    out << "    return " << base << "::getDynamic(name);\n}\n\n";
}

// What getDynamic would hold, without an Any: an own single-object member's
// field, a re-declared one through its narrowing getter, and null for every
// other member, which getDynamic never gives as an object:
//
// const Object* Stack::objectAt(const std::string& name) const {
//     if (std::string_view(name) == "part") {
//         return this->part().get();
//     }
//     if (std::string_view(name) == "top") {
//         return this->top_.get();
//     }
//     if (std::string_view(name) == "tiles") {
//         return nullptr;
//     }
//     return ::Korvo::Alpha::Parts::Holder::objectAt(name);
// }
void ClassSourceEmitter::objectAt(std::ostream& out) const {
    out << "const Object* " << C << "::objectAt(const std::string& name) const {\n";
    for (const auto& member : decl.members) {
        out << "    if (std::string_view(name) == \"" << member.name << "\") {\n        return ";
        if (!member.type.isSingleObject()) {
            out << "nullptr";
        } else if (member.redeclared) {
            out << "this->" << identifier(member.name) << "().get()";
        } else {
            out << "this->" << fieldName(member.name) << ".get()";
        }
        out << ";\n    }\n";
    }
    out << "    return " << base << "::objectAt(name);\n}\n\n";
}

// A re-declared member converts to its narrower class but is stored in the
// field that holds it. An array is emptied before its elements are converted.
//
// void Tile::setDynamic(const std::string& name, Any&& value) {
//     if (std::string_view(name) == "width") {
//         this->width_ = value.asReal();
//         return;
//     }
//     if (std::string_view(name) == "corners") {
//         this->corners_.clear();
//         for (const auto& element : value.asArray()) {
//             this->corners_.push_back(element.asReal());
//         }
//         return;
//     }
//     if (std::string_view(name) == "owner") {
//         this->owner_ = toObject<::Korvo::Alpha::Thing>(value);
//         return;
//     }
//     ::Korvo::Core::Object::setDynamic(name, std::move(value));
// }
void ClassSourceEmitter::setDynamic(std::ostream& out) const {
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
}

// Every member of every level, in byte-wise name order, read through the
// virtual getDynamic so that the deepest narrowing applies; then the
// object's dynamic fields:
//
// void Stack::extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const {
//     out.emplace_back("owner", getDynamic("owner"));
//     out.emplace_back("part", getDynamic("part"));
//     ... parts, tiles, top
//     Object::extractEntriesTo(out);
// }
void ClassSourceEmitter::extractEntries(std::ostream& out) const {
    out << "void " << C << "::extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const {\n";
    for (const auto& [name, entry] : index.chainMembers(decl)) {
        out << "    out.emplace_back(\"" << name << "\", getDynamic(\"" << name << "\"));\n";
    }
    out << "    Object::extractEntriesTo(out);\n}\n\n";
}

// Every single-object member of every level, in byte-wise name order,
// through the getter of the deepest level that declares it:
//
// void Stack::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const {
//     out.push_back(this->::Korvo::Alpha::Parts::Holder::owner());
//     out.push_back(this->::Korvo::Gamma::Tiles::Stack::part());
//     out.push_back(this->::Korvo::Gamma::Tiles::Stack::top());
//     Object::extractObjectFieldsTo(out);
// }
void ClassSourceEmitter::extractObjectFields(std::ostream& out) const {
    out << "void " << C << "::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const {\n";
    for (const auto& [name, entry] : index.chainMembers(decl)) {
        if (entry.member.type.isSingleObject()) {
            out << "    out.push_back(this->" << cppClass(entry.levelKey) << "::" << identifier(name) << "());\n";
        }
    }
    out << "    Object::extractObjectFieldsTo(out);\n}\n\n";
}

// Initialisation enters the single-object members that a level re-declares,
// then those it declares, then its base's level's:
//
// void Stack::listInitMembers(std::vector<std::shared_ptr<Object>>& out) const {
//     if (auto member = part()) {
//         out.push_back(std::move(member));
//     }
//     if (auto member = top()) {
//         out.push_back(std::move(member));
//     }
//     ::Korvo::Alpha::Parts::Holder::listInitMembers(out);
// }
void ClassSourceEmitter::initialisation(std::ostream& out) const {
    out << "void " << C << "::listInitMembers(std::vector<std::shared_ptr<Object>>& out) const {\n";
    for (bool redeclaredGroup : {true, false}) {
        for (const auto& member : decl.members) {
            if (member.redeclared == redeclaredGroup && member.type.isSingleObject()) {
                out << "    if (auto member = " << identifier(member.name)
                    << "()) {\n        out.push_back(std::move(member));\n    }\n";
            }
        }
    }
    out << "    " << base << "::listInitMembers(out);\n}\n\n";
}

// The fields this level declares, then the base's: every stored reference
// once, re-declared members through their base's field. A root class calls
// the object's visitDynamicReferences and dropDynamicReferences instead.
//
// void Stack::visitReferences(const ReferenceVisitor& visit) const {
//     visitOwnReferences(visit);
// }
//
// void Stack::dropReferences() {
//     dropOwnReferences();
// }
//
// void Stack::visitOwnReferences(const ReferenceVisitor& visit) const {
//     if (this->top_) {
//         visit(this->top_);
//     }
//     for (const auto& element : this->tiles_) {
//         if (element) {
//             visit(element);
//         }
//     }
//     ::Korvo::Alpha::Parts::Holder::visitOwnReferences(visit);
// }
//
// void Stack::dropOwnReferences() {
//     this->top_.reset();
//     this->tiles_.clear();
//     ::Korvo::Alpha::Parts::Holder::dropOwnReferences();
// }
void ClassSourceEmitter::references(std::ostream& out) const {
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
        if (!member.redeclared && member.type.isObject()) {
            out << "    this->" << fieldName(member.name) << (member.type.array ? ".clear();\n" : ".reset();\n");
        }
    }
    out << "    " << base << "::drop" << baseOwn << "References();\n}\n\n";
}

// Only the class's own table is consulted; an unknown name gets the root's
// answer (a logged error and Undefined):
//
// Any Tile::callDynamic(const std::string& name, const std::vector<Any>& args) {
//     auto entry = Gamma__Tile__methodMap.find(name);
//     if (entry == Gamma__Tile__methodMap.end()) {
//         return Object::callDynamic(name, args);
//     }
//     return entry->second(this, args);
// }
//
// const ::Korvo::Bundles::MethodTable& Tile::methodTable() {
//     return Gamma__Tile__methodMap;
// }
void ClassSourceEmitter::methodDispatch(std::ostream& out) const {
    out << "Any " << C << "::callDynamic(const std::string& name, const std::vector<Any>& args) {\n";
    out << "    auto entry = " << tableName(decl) << ".find(name);\n";
    out << "    if (entry == " << tableName(decl) << ".end()) {\n        return Object::callDynamic(name, args);\n    }\n";
    out << "    return entry->second(this, args);\n}\n\n";
    out << "const ::Korvo::Bundles::MethodTable& " << C << "::methodTable() {\n    return " << tableName(decl)
        << ";\n}\n\n";
}

// The static methods that make a new object and store each argument, as
// given, in the member of its name (stores-arguments in bundlegen.txt):
//
// std::shared_ptr<::Korvo::Gamma::Tile> Tile::make(double width, std::string label) {
//     auto made = std::make_shared<Tile>();
//     made->width_ = std::move(width);
//     made->label_ = std::move(label);
//     return made;
// }
void ClassSourceEmitter::storingMethods(std::ostream& out) const {
    for (const auto& method : decl.methods) {
        if (!method.storesArguments) {
            continue;
        }
        out << valueType(method.result) << " " << C << "::" << identifier(method.name) << "("
            << parameterList(method.parameters) << ") {\n";
        out << "    auto made = std::make_shared<" << C << ">();\n";
        for (const auto& parameter : method.parameters) {
            out << "    made->" << fieldName(parameter.name) << " = std::move(" << identifier(parameter.name)
                << ");\n";
        }
        out << "    return made;\n}\n\n";
    }
}

}  // namespace Korvo::BundleGen
