/*
 * Turns the raw declarations of the bundle to generate, and of the bundles after it, into a
 * BundleModel with types, bases and re-declared members resolved to class keys. A Resolver first
 * indexes the models of the bundles it is given, so a name may refer to a model declared later or
 * in another bundle; classDecl then builds one class at a time from that index. The index points
 * into the caller's bundles instead of copying them. Sorting, operators and the check of the hook
 * names follow once the classes exist.
 */
#include "BundleResolver.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "Join.h"

namespace Korvo::BundleGen {

namespace {

class Resolver {
public:
    explicit Resolver(const std::vector<RawBundle>& bundles) {
        for (const auto& bundle : bundles) {
            for (const auto& model : bundle.models) {
                // The key joins namespace and name, as in Korvo::Gamma::Tile, so a short name may
                // recur in another namespace. The same key twice would make lookups ambiguous and
                // is refused, across bundles too.
                auto key = join(model.namespaces, "::") + "::" + model.name;
                if (!models.emplace(key, &model).second) {
                    throw std::runtime_error("model " + key + " is declared twice");
                }
            }
        }
    }

    // A name resolves in the document's own namespace, then in each enclosing
    // one, then as written (fully qualified).
    TypeRef type(std::vector<std::string> segments, const std::vector<std::string>& namespaces) const {
        TypeRef ref;
        // An array's last two segments are the brackets: Tile, [, ] sets array and leaves the
        // single segment Tile to resolve. The segments are taken by value so that they can be cut
        // here.
        if (segments.size() >= 2 && segments.back() == "]") {
            ref.array = true;
            segments.resize(segments.size() - 2);
        }
        if (segments.empty()) {
            return ref;
        }
        // A primitive name counts only when it stands alone, and it is tested before the models,
        // so an unqualified Int is the primitive even where a model of that name is in reach.
        if (segments.size() == 1) {
            static const std::map<std::string, ValueKind> primitives{{"Real", ValueKind::Real},
                                                                     {"Int", ValueKind::Int},
                                                                     {"Bool", ValueKind::Bool},
                                                                     {"String", ValueKind::String}};
            auto primitive = primitives.find(segments.front());
            if (primitive != primitives.end()) {
                ref.kind = primitive->second;
                return ref;
            }
        }
        ref.kind = ValueKind::Object;
        ref.classKey = modelKey(segments, namespaces);
        return ref;
    }

    std::string modelKey(const std::vector<std::string>& segments, const std::vector<std::string>& namespaces) const {
        // depth is the number of namespace segments kept, from the full namespace down to 0; the
        // decrement in the condition is why it starts one higher. For Tile in Korvo::Gamma the
        // candidates are Korvo::Gamma::Tile, Korvo::Tile and Tile, and the innermost match wins.
        for (size_t depth = namespaces.size() + 1; depth-- > 0;) {
            std::vector<std::string> candidate(namespaces.begin(), namespaces.begin() + depth);
            candidate.insert(candidate.end(), segments.begin(), segments.end());
            auto key = join(candidate, "::");
            if (models.count(key)) {
                return key;
            }
        }
        throw std::runtime_error("unknown model type " + join(segments, ".") + " in namespace " +
                                 join(namespaces, "."));
    }

    const RawModel& model(const std::string& key) const { return *models.at(key); }

    // The base name is resolved in the namespace of the document that declares the class, not in
    // that of a derived class. An empty string marks a root, and the walks below stop on it.
    std::string baseOf(const std::string& key) const {
        const auto& raw = model(key);
        return raw.extendsSegments.empty() ? std::string() : modelKey(raw.extendsSegments, raw.namespaces);
    }

    // A class counts as derived from itself. The step limit ends the walk on a cyclic chain, since
    // a chain without repeats has no more keys than there are models.
    bool derivesFrom(std::string key, const std::string& base) const {
        for (size_t steps = 0; !key.empty() && steps <= models.size(); ++steps) {
            if (key == base) {
                return true;
            }
            key = baseOf(key);
        }
        return false;
    }

    // The base chain from the direct base up to the root; throws on a cycle.
    std::vector<std::string> chain(const std::string& key) const {
        std::vector<std::string> out;
        for (auto base = baseOf(key); !base.empty(); base = baseOf(base)) {
            // Testing key as well as the bases gathered catches both shapes of cycle: A, B, A
            // returns to the start, while A, B, C, B loops without reaching A again.
            if (base == key || std::find(out.begin(), out.end(), base) != out.end()) {
                throw std::runtime_error("the base chain of " + key + " is a cycle");
            }
            out.push_back(base);
        }
        return out;
    }

    ClassDecl classDecl(const std::string& key) const {
        const auto& raw = model(key);
        ClassDecl decl;
        decl.key = key;
        decl.name = raw.name;
        decl.namespaces = raw.namespaces;
        decl.baseKey = baseOf(key);

        // Members of the bases: the first declaration (from the root down) holds the field.
        std::map<std::string, MemberDecl> inherited;
        auto bases = chain(key);
        // Walking from the root down and keeping the first entry gives the field to the topmost
        // level: if Holder declares part and a class below it narrows part, ownerKey and fieldType
        // still come from Holder.
        for (auto base = bases.rbegin(); base != bases.rend(); ++base) {
            const auto& baseRaw = model(*base);
            for (const auto& member : baseRaw.members) {
                if (!inherited.count(member.name)) {
                    auto type = this->type(member.typeSegments, baseRaw.namespaces);
                    inherited[member.name] = {member.name, type, false, *base, type};
                }
            }
        }
        for (const auto& member : raw.members) {
            auto type = this->type(member.typeSegments, raw.namespaces);
            auto same = [&](const MemberDecl& m) { return m.name == member.name; };
            if (std::any_of(decl.members.begin(), decl.members.end(), same)) {
                throw std::runtime_error("member " + member.name + " of " + key + " is declared twice");
            }
            auto base = inherited.find(member.name);
            if (base == inherited.end()) {
                decl.members.push_back({member.name, type, false, key, type});
                continue;
            }
            const auto& field = base->second.fieldType;
            // The field keeps its first type, so the new type must fit it: objects on both sides,
            // both arrays or both single, and a class that derives from the field's class.
            // Repeating the same class passes; a scalar such as Int is refused even when
            // unchanged.
            if (!type.isObject() || !field.isObject() || type.array != field.array ||
                !derivesFrom(type.classKey, field.classKey)) {
                throw std::runtime_error("member " + member.name + " of " + key +
                                         " re-declares an inherited member with a type that does not narrow it");
            }
            decl.members.push_back({member.name, type, true, base->second.ownerKey, field});
        }

        for (const auto& method : raw.methods) {
            // Names are compared without their parameters, so two overloads of one method are
            // refused as well.
            auto sameName = [&](const auto& other) { return other.name == method.name; };
            if (std::any_of(decl.members.begin(), decl.members.end(), sameName) ||
                std::any_of(decl.methods.begin(), decl.methods.end(), sameName)) {
                throw std::runtime_error("method " + method.name + " of " + key +
                                         " has the name of another member or method of the model");
            }
            MethodDecl out{method.name, method.isStatic, {}, this->type(method.resultSegments, raw.namespaces)};
            for (const auto& parameter : method.parameters) {
                out.parameters.push_back({parameter.name, this->type(parameter.typeSegments, raw.namespaces)});
            }
            decl.methods.push_back(std::move(out));
        }
        return decl;
    }

private:
    std::map<std::string, const RawModel*> models;
};

}  // namespace

BundleModel BundleResolver::resolve(const std::vector<RawBundle>& bundles, const std::set<std::string>& onInitHooks,
                                    const std::set<std::string>& constructorHooks) {
    if (bundles.empty()) {
        throw std::runtime_error("no bundle to generate");
    }
    Resolver resolver(bundles);
    BundleModel out;
    out.name = bundles.front().name;
    for (size_t i = 0; i < bundles.size(); ++i) {
        if (i > 0) {
            out.dependencies.push_back(bundles[i].name);
        }
        for (const auto& model : bundles[i].models) {
            auto decl = resolver.classDecl(join(model.namespaces, "::") + "::" + model.name);
            decl.handWrittenOnInit = onInitHooks.count(decl.key) > 0;
            decl.handWrittenConstructor = constructorHooks.count(decl.key) > 0;
            (i == 0 ? out.classes : out.foreignClasses).push_back(std::move(decl));
        }
    }
    // Keys are unique by now, so sorting by key gives one fixed order, whatever order the models
    // were read in.
    auto byKey = [](const ClassDecl& a, const ClassDecl& b) { return a.key < b.key; };
    std::sort(out.classes.begin(), out.classes.end(), byKey);
    std::sort(out.foreignClasses.begin(), out.foreignClasses.end(), byKey);

    for (const auto& raw : bundles.front().operators) {
        OperatorDecl op{raw.sign, {}, resolver.type(raw.resultSegments, raw.namespaces)};
        for (const auto& parameter : raw.parameters) {
            op.parameters.push_back({parameter.name, resolver.type(parameter.typeSegments, raw.namespaces)});
        }
        if (op.parameters.empty() || op.parameters.size() > 2) {
            throw std::runtime_error("operator " + raw.sign + " needs one or two operands");
        }
        out.operators.push_back(std::move(op));
    }
    // Hooks are looked up among the bundle's own classes, so one that names a dependency's class
    // is refused too, although the loop above has set its flag.
    for (const auto& hook : onInitHooks) {
        if (!std::any_of(out.classes.begin(), out.classes.end(), [&](const ClassDecl& c) { return c.key == hook; })) {
            throw std::runtime_error("onInit hook for unknown class " + hook);
        }
    }
    for (const auto& hook : constructorHooks) {
        if (!std::any_of(out.classes.begin(), out.classes.end(), [&](const ClassDecl& c) { return c.key == hook; })) {
            throw std::runtime_error("constructor hook for unknown class " + hook);
        }
    }
    return out;
}

}  // namespace Korvo::BundleGen
