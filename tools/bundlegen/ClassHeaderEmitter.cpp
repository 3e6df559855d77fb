#include "ClassHeaderEmitter.h"

#include "CppNames.h"
#include "SchemeNames.h"

namespace Korvo::BundleGen {

namespace {

// Scalars start at zero rather than indeterminate, until the evaluator assigns them.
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

}  // namespace

// namespace Korvo::Gamma::Tiles {
//
// class Stack : public ::Korvo::Alpha::Parts::Holder {
// public:
//     Stack();
//     ~Stack() override;
//
//     ... getters, object overrides, natives
//     void onInit() override;              (when written by hand)
//
// protected:
//     ... level helpers, fields
//
//     ... the constructor hook, for a class such as Tile that has one
// };
//
// }  // namespace Korvo::Gamma::Tiles
void ClassHeaderEmitter::declaration(std::ostream& out) const {
    const auto& C = decl.name;
    out << "\nnamespace " << namespaceOf(decl) << " {\n\n";
    out << "class " << C << " : public " << baseClass(decl) << " {\npublic:\n";
    out << "    " << C << "();\n    ~" << C << "() override;\n\n";
    getters(out);
    objectOverrides(out);
    natives(out);
    if (decl.handWrittenOnInit) {
        out << "    void onInit() override;\n";
    }
    out << "\nprotected:\n";
    levelHelpers(out);
    fields(out);
    constructorHook(out);
    out << "};\n\n}  // namespace " << namespaceOf(decl) << "\n";
}

// One per own and re-declared member; a re-declared one returns the narrower type:
//     std::shared_ptr<::Korvo::Alpha::Parts::Deep::SpecialPart> part() const;
//     std::vector<std::shared_ptr<::Korvo::Gamma::Tile>> tiles() const;
void ClassHeaderEmitter::getters(std::ostream& out) const {
    for (const auto& member : decl.members) {
        out << "    " << valueType(member.type) << " " << identifier(member.name) << "() const;\n";
    }
}

// What every generated class overrides of Korvo::Core::Object, and its table:
//
//     ::Korvo::Core::Any getDynamic(const std::string& name) const override;
//     const ::Korvo::Core::Object* objectAt(const std::string& name) const override;
//     void setDynamic(const std::string& name, ::Korvo::Core::Any&& value) override;
//     ... extractEntriesTo, extractObjectFieldsTo, visitReferences,
//     ... dropReferences, callDynamic
//     // The member natives registered for this very class.
//     static const ::Korvo::Bundles::MethodTable& methodTable();
void ClassHeaderEmitter::objectOverrides(std::ostream& out) const {
    out << "\n    " << kAny << " getDynamic(const std::string& name) const override;\n";
    out << "    const " << kObject << "* objectAt(const std::string& name) const override;\n";
    out << "    void setDynamic(const std::string& name, " << kAny << "&& value) override;\n";
    out << "    void extractEntriesTo(std::vector<std::pair<std::string, " << kAny << ">>& out) const override;\n";
    out << "    void extractObjectFieldsTo(std::vector<std::shared_ptr<" << kObject
        << ">>& out) const override;\n";
    out << "    void visitReferences(const ReferenceVisitor& visit) const override;\n";
    out << "    void dropReferences() override;\n";
    out << "    " << kAny << " callDynamic(const std::string& name, const std::vector<" << kAny
        << ">& args) override;\n";
    out << "    // The member natives registered for this very class.\n";
    out << "    static const ::Korvo::Bundles::MethodTable& methodTable();\n";
}

// The declared methods, those written by hand first, then those whose bodies
// the generator writes (stores-arguments):
//
//     // Native methods, written by hand.
//     std::shared_ptr<::Korvo::Gamma::Tile> scaled(double factor) const;
//
//     // Native methods made by the generator: a new object holding each argument.
//     static std::shared_ptr<::Korvo::Gamma::Tile> make(double width, std::string label);
void ClassHeaderEmitter::natives(std::ostream& out) const {
    for (bool generated : {false, true}) {
        bool first = true;
        for (const auto& method : decl.methods) {
            if (method.storesArguments != generated) {
                continue;
            }
            if (first) {
                first = false;
                out << (generated ? "\n    // Native methods made by the generator: a new object holding each "
                                    "argument.\n"
                                  : "\n    // Native methods, written by hand.\n");
            }
            out << "    " << (method.isStatic ? "static " : "") << valueType(method.result) << " "
                << identifier(method.name) << "(" << parameterList(method.parameters) << ")"
                << (method.isStatic ? "" : " const") << ";\n";
        }
    }
}

// What a level calls on its base's level, beside the public virtual operations:
//     void listInitMembers(std::vector<std::shared_ptr<::Korvo::Core::Object>>& out) const override;
//     void visitOwnReferences(const ReferenceVisitor& visit) const;
//     void dropOwnReferences();
void ClassHeaderEmitter::levelHelpers(std::ostream& out) const {
    out << "    void listInitMembers(std::vector<std::shared_ptr<" << kObject << ">>& out) const override;\n";
    out << "    void visitOwnReferences(const ReferenceVisitor& visit) const;\n";
    out << "    void dropOwnReferences();\n";
}

// One per own member, in declaration order; a re-declared member keeps its
// value in the field of the level that first declared it:
//     double width_ = 0.0;
//     std::shared_ptr<::Korvo::Alpha::Thing> owner_;
void ClassHeaderEmitter::fields(std::ostream& out) const {
    for (const auto& member : decl.members) {
        if (!member.redeclared) {
            out << "    " << valueType(member.type) << " " << fieldName(member.name) << initialiser(member.type)
                << ";\n";
        }
    }
}

// Only for a class whose new objects hold more than empty fields:
//
// private:
//     // Written by hand: stores what a new object holds beyond empty fields.
//     void constructFields();
void ClassHeaderEmitter::constructorHook(std::ostream& out) const {
    if (decl.handWrittenConstructor) {
        out << "\nprivate:\n    // Written by hand: stores what a new object holds beyond empty fields.\n";
        out << "    void constructFields();\n";
    }
}

}  // namespace Korvo::BundleGen
