/*
 * Builds a BundleModel from declarations that are already analysed, so types and bases are read
 * off bound nodes and the keys come from the nodes themselves. walk collects the bundle's own
 * documents, then those of its dependencies, and applies the hand-written facts last. Small free
 * functions convert the nodes, with typeOf serving members, parameters and results alike.
 * FactApplier keeps pointers to the collected classes, so the class lists must be complete and
 * sorted before it is built.
 */
#include "BundleWalker.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "korvo.nodes/ArrayType.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::BundleGen {

namespace {

// A null type gives a default TypeRef, so callers pass on a missing type without a check. A type
// that is no array, primitive or model ends the same way.
TypeRef typeOf(const TypePtr& type) {
    TypeRef ref;
    if (!type) {
        return ref;
    }
    if (auto array = type->asArrayType()) {
        // The element is converted first and the flag set on its result: Tile[] becomes an object
        // ref to Tile with array set. One flag cannot express Tile[][], whose inner result already
        // has it, so that is refused, as are elements without a kind.
        ref = typeOf(array->getTypeOfArray());
        if (ref.array || ref.kind == ValueKind::None) {
            throw std::runtime_error("the generated classes hold no array of type " + type->toString());
        }
        ref.array = true;
    } else if (auto primitive = type->asPrimitiveType()) {
        switch (primitive->getTypeType()) {
            case PrimitiveTypeType::Real: ref.kind = ValueKind::Real; break;
            case PrimitiveTypeType::Int: ref.kind = ValueKind::Int; break;
            case PrimitiveTypeType::Bool: ref.kind = ValueKind::Bool; break;
            case PrimitiveTypeType::String: ref.kind = ValueKind::String; break;
        }
    } else if (auto model = type->asModelDeclaration()) {
        ref.kind = ValueKind::Object;
        ref.classKey = model->toFactoryKey();
    }
    return ref;
}

std::vector<ParameterDecl> parametersOf(const std::vector<ParamPtr>& parameters) {
    std::vector<ParameterDecl> out;
    for (const auto& parameter : parameters) {
        out.push_back({parameter->getName(), typeOf(parameter->getType())});
    }
    return out;
}

// The declaration whose field a member uses: a `becomes` re-declaration is
// followed back through the declarations it narrows.
VarAssignPtr fieldDeclaration(VarAssignPtr member) {
    // Each step goes from a re-declaration to the last of its target types until a declaration
    // without becomes is found. The seen set ends the loop when the links form a circle; member is
    // then still a becomes, so the final test returns null, as it does after an empty target list.
    std::set<const VarAssignment*> seen;
    while (member && member->getTypeModifier().type == TokenType::Becomes && seen.insert(member.get()).second) {
        const auto& narrowed = member->getTargetTypes();
        member = narrowed.empty() ? nullptr : narrowed.back();
    }
    return member && member->getTypeModifier().type != TokenType::Becomes ? member : nullptr;
}

MemberDecl memberOf(const VarAssignPtr& member, const std::string& classKey) {
    MemberDecl out{member->getTargetSegments().front().lexeme, typeOf(member->getType()), false, classKey, {}};
    // An ordinary member is its own field, so both types are equal and this class is the owner.
    out.fieldType = out.type;
    if (member->getTypeModifier().type != TokenType::Becomes) {
        return out;
    }
    auto field = fieldDeclaration(member);
    if (!field || !field->getOwningModel()) {
        throw std::runtime_error("member " + out.name + " of " + classKey + " re-declares no inherited member");
    }
    out.redeclared = true;
    out.ownerKey = field->getOwningModel()->toFactoryKey();
    out.fieldType = typeOf(field->getType());
    // The value lives in the field of the level that first declared it, so both types must be
    // objects, and both arrays or both single; an Int member cannot be re-declared.
    if (!out.type.isObject() || !out.fieldType.isObject() || out.type.array != out.fieldType.array) {
        throw std::runtime_error("member " + out.name + " of " + classKey +
                                 " re-declares an inherited member with a type that is no narrower model type");
    }
    return out;
}

ClassDecl classOf(const ModelDeclaration& model) {
    ClassDecl decl;
    decl.key = model.toFactoryKey();
    decl.name = model.getName();
    decl.namespaces = model.getOwningDocument()->getNamespace();
    if (auto base = model.getExtends()) {
        decl.baseKey = base->toFactoryKey();
    }
    for (const auto& member : model.getMembers()) {
        if (auto method = member->asMethodDeclaration()) {
            decl.methods.push_back({method->getName(), method->isStatic(), parametersOf(method->getParameters()),
                                    typeOf(method->getReturnType()),
                                    method->isStatic() ? method->toStaticKey() : std::string(), false});
            continue;
        }
        auto assignment = member->asVarAssignment();
        // Only a typed single-name line declares a member; a value alone
        // gives an inherited member its default.
        if (assignment && assignment->getTargetSegments().size() == 1 && assignment->hasType()) {
            decl.members.push_back(memberOf(assignment, decl.key));
        }
    }
    return decl;
}

// Signs cannot stand in a C++ identifier, so operatorOf needs them as words; a sign not listed
// here throws.
std::string signWord(const std::string& sign) {
    if (sign == "+") return "Plus";
    if (sign == "-") return "Minus";
    if (sign == "*") return "Star";
    if (sign == "/") return "Slash";
    throw std::runtime_error("unknown operator " + sign);
}

OperatorDecl operatorOf(const OperatorOverload& overload) {
    OperatorDecl op{overload.getOpToken().lexeme, parametersOf(overload.getParameters()),
                    typeOf(overload.getReturnType()), overload.toKey(), ""};
    op.function = "operator_" + signWord(op.sign);
    // The operand types' keys go into the name so that overloads of one sign do not share a
    // function: a + with operands keyed A and B becomes operator_Plus_A_B.
    for (const auto& parameter : overload.getParameters()) {
        op.function += "_" + parameter->getType()->toKey();
    }
    return op;
}

// A null operators pointer leaves overloads out, which is how walk reads dependencies. Classes end
// up sorted by key, while operators keep their document order.
void collect(const std::vector<DocPtr>& documents, std::vector<ClassDecl>& classes,
             std::vector<OperatorDecl>* operators) {
    for (const auto& document : documents) {
        for (const auto& member : document->getMembers()) {
            if (auto model = member->asModelDeclaration()) {
                classes.push_back(classOf(*model));
            } else if (auto overload = member->asOperatorOverload(); overload && operators) {
                operators->push_back(operatorOf(*overload));
            }
        }
    }
    std::sort(classes.begin(), classes.end(), [](const ClassDecl& a, const ClassDecl& b) { return a.key < b.key; });
}

// Applies the hand-written facts; a fact that names nothing of the bundle is
// refused, since a misspelt one would silently change what is generated.
class FactApplier {
public:
    // Own and foreign classes are indexed together because memberOf follows base chains into
    // dependencies. The map points into the bundle's vectors, so they must not grow or be
    // reordered while this object lives.
    FactApplier(BundleModel& bundle, const BundleFacts& facts) : bundle(bundle), facts(facts) {
        for (auto* list : {&bundle.classes, &bundle.foreignClasses}) {
            for (auto& decl : *list) {
                classes[decl.key] = &decl;
            }
        }
    }

    void apply() {
        for (const auto& key : facts.onInit) {
            ownClass("on-init", key).handWrittenOnInit = true;
        }
        for (const auto& key : facts.constructors) {
            ownClass("constructor", key).handWrittenConstructor = true;
        }
        for (const auto& key : facts.storesArguments) {
            markStoresArguments(key);
        }
        for (const auto& entry : facts.acceptEmpty) {
            // An entry is a method key, optionally followed by one colon and a suffix. A colon
            // preceded by another belongs to ::, so the last colon of Tile::make is no separator,
            // while Tile::make:0 loses its :0 before the method is looked up. The set receives the
            // entry whole, suffix included.
            auto colon = entry.rfind(':');
            bool indexed = colon != std::string::npos && colon > 0 && entry[colon - 1] != ':';
            ownMethod("accept-empty", indexed ? entry.substr(0, colon) : entry);
            bundle.acceptEmpty.insert(entry);
        }
        bundle.requireObjects = facts.requireObjects;
    }

private:
    [[noreturn]] void refuse(const std::string& fact, const std::string& key, const std::string& why) const {
        throw std::runtime_error("bundlegen.txt of " + bundle.name + ": " + fact + " " + key + ": " + why);
    }

    ClassDecl& ownClass(const std::string& fact, const std::string& key) {
        // Searches the bundle's own list, not the map, so that a fact about a dependency's class
        // is refused.
        for (auto& decl : bundle.classes) {
            if (decl.key == key) {
                return decl;
            }
        }
        refuse(fact, key, "no class of the bundle");
    }

    std::pair<ClassDecl*, MethodDecl*> ownMethod(const std::string& fact, const std::string& key) {
        for (auto& decl : bundle.classes) {
            for (auto& method : decl.methods) {
                if (decl.key + "::" + method.name == key) {
                    return {&decl, &method};
                }
            }
        }
        refuse(fact, key, "no method of the bundle");
    }

    // The most-derived declaration of a member along the base chain.
    const MemberDecl* memberOf(const ClassDecl& decl, const std::string& name) const {
        // The nearest level wins, so a narrowed member hides the inherited one. A root's empty
        // baseKey is not in the map and ends the walk; seen ends it on a cycle.
        std::set<std::string> seen;
        for (const ClassDecl* level = &decl; level && seen.insert(level->key).second;) {
            for (const auto& member : level->members) {
                if (member.name == name) {
                    return &member;
                }
            }
            auto base = classes.find(level->baseKey);
            level = base == classes.end() ? nullptr : base->second;
        }
        return nullptr;
    }

    void markStoresArguments(const std::string& key) {
        auto [decl, method] = ownMethod("stores-arguments", key);
        // The generated body makes a new object and hands it back, so the method must be static
        // and return a single object of its own class.
        if (!method->isStatic || method->result.array || method->result.classKey != decl->key) {
            refuse("stores-arguments", key, "not a static method that returns its own class");
        }
        for (const auto& parameter : method->parameters) {
            const auto* member = memberOf(*decl, parameter.name);
            // Inherited members count too. The types must be equal, and a re-declared array is
            // refused even then: its field is a vector of the wider element type, and C++ converts
            // a shared_ptr to one of a base class but not a vector of them.
            if (!member || !(member->type == parameter.type) || (member->redeclared && member->type.array)) {
                refuse("stores-arguments", key, "parameter " + parameter.name + " is no member of that type");
            }
        }
        method->storesArguments = true;
    }

    BundleModel& bundle;
    const BundleFacts& facts;
    std::map<std::string, ClassDecl*> classes;
};

}  // namespace

BundleModel BundleWalker::walk(const BundleLoader& loaded, const BundleFacts& facts) {
    BundleModel bundle;
    bundle.name = loaded.config().name;
    bundle.dependencies = loaded.config().dependencies;
    collect(loaded.ownDocuments(), bundle.classes, &bundle.operators);
    collect(loaded.dependencyDocuments(), bundle.foreignClasses, nullptr);
    FactApplier(bundle, facts).apply();
    return bundle;
}

}  // namespace Korvo::BundleGen
