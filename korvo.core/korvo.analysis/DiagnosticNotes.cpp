#include "korvo.analysis/DiagnosticNotes.h"

#include <unordered_set>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.error/NoteTexts.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/NearestNames.h"

namespace Korvo {

namespace {

using Internal::NearestNames;

std::string inQuotes(const std::string& name) {
    return "\"" + name + "\"";
}

std::string withSuggestion(std::string text, const NearestNames& names) {
    const std::string suggestion = NearestNames::didYouMean(names.closest());
    return suggestion.empty() ? text : text + "; " + suggestion;
}

// The model and its bases, each once, so that a base cycle ends the walk.
template <typename Visit>
void forEachInChain(const ModelDeclaration& model, Visit&& visit) {
    std::unordered_set<const ModelDeclaration*> seen;
    for (const ModelDeclaration* at = &model; at && seen.insert(at).second; at = at->getExtends().get())
        visit(*at);
}

void considerMembers(const ModelDeclaration& model, NearestNames& names) {
    forEachInChain(model, [&](const ModelDeclaration& at) {
        for (const auto& member : at.getMembers())
            if (auto assignment = member ? member->asVarAssignment() : nullptr)
                if (!assignment->getTargetSegments().empty())
                    names.consider(std::string(assignment->getTargetSegments().lexeme(0)));
    });
}

// The identifier segments of a type as written, without an array's brackets.
std::vector<std::string> identifiersOf(const TokenPath& written) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written.type(i) == TokenType::Identifier)
            names.emplace_back(written.lexeme(i));
    return names;
}

}  // namespace

std::string DiagnosticNotes::unknownType(Analysis::AnalysisContext& context, Document& from,
                                         const TokenPath& written, bool suggest) {
    const auto segments = identifiersOf(written);
    if (segments.empty())
        return std::string();
    std::string name = segments.front();
    for (std::size_t i = 1; i < segments.size(); ++i)
        name += "." + segments[i];
    NearestNames names(name, segments.back());
    for (const char* primitive : {"Real", "Int", "Bool", "String"})
        names.consider(primitive);
    for (const auto& document : suggest ? context.findAllDocuments() : std::vector<DocPtr>()) {
        const auto prefixes = context.resolveNsPaths(from, *document);
        if (prefixes.empty())
            continue;
        for (const auto& member : document->getMembers()) {
            auto model = member ? member->asModelDeclaration() : nullptr;
            if (!model)
                continue;
            const std::string own = model->getName();
            names.consider(prefixes.front().empty() ? own : prefixes.front() + "." + own, own);
        }
    }
    return withSuggestion("no type " + inQuotes(name) + " is known here", names);
}

std::string DiagnosticNotes::unknownMember(const ModelDeclaration& owner, const std::string& member, bool suggest) {
    NearestNames names(member);
    if (suggest)
        considerMembers(owner, names);
    return withSuggestion(owner.getNameWithNamespace(".") + " has no member " + inQuotes(member), names);
}

std::string DiagnosticNotes::unknownMethod(const ModelDeclaration& owner, const std::string& method, bool wantStatic,
                                           bool suggest) {
    NearestNames names(method);
    bool other = false;  // a method of that name of the other kind
    forEachInChain(owner, [&](const ModelDeclaration& at) {
        for (const auto& member : at.getMembers()) {
            auto declaration = member ? member->asMethodDeclaration() : nullptr;
            if (!declaration)
                continue;
            if (declaration->getName() == method && declaration->isStatic() != wantStatic)
                other = true;
            if (suggest && declaration->isStatic() == wantStatic)
                names.consider(declaration->getName());
        }
    });
    const std::string ownerName = owner.getNameWithNamespace(".");
    if (other)
        return wantStatic ? method + " of " + ownerName + " is no static method: call it on an object"
                          : method + " of " + ownerName + " is a static method: call it as " + ownerName + "." +
                                method + "(...)";
    return withSuggestion(ownerName + " has no " + (wantStatic ? "static method " : "method ") + inQuotes(method),
                          names);
}

std::string DiagnosticNotes::unknownName(const ModelDeclaration* enclosing, const Document* document,
                                         const std::string& name, bool suggest) {
    NearestNames names(name);
    if (enclosing && suggest)
        considerMembers(*enclosing, names);
    if (document && suggest) {
        for (const auto& member : document->getMembers()) {
            if (auto model = member ? member->asModelDeclaration() : nullptr)
                names.consider(model->getName());
            else if (auto assignment = member ? member->asVarAssignment() : nullptr)
                if (!assignment->getTargetSegments().empty())
                    names.consider(std::string(assignment->getTargetSegments().lexeme(0)));
        }
    }
    const std::string where = enclosing ? " in " + enclosing->getNameWithNamespace(".") : std::string(" here");
    return withSuggestion("no member or variable " + inQuotes(name) + where, names);
}

std::string DiagnosticNotes::prototype(const MethodDeclaration& method) {
    auto owner = method.getOwningModel();
    std::string text = (owner ? owner->getNameWithNamespace(".") + "." : std::string()) + method.getName() + "(";
    const auto& parameters = method.getParameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& parameter = *parameters[i];
        text += (i == 0 ? "" : ", ") + parameter.getName() + ": " +
                (parameter.getType() ? parameter.getType()->toString() : parameter.getTypeSegments().asString());
    }
    text += ")";
    if (method.getReturnType())
        text += " -> " + method.getReturnType()->toString();
    return text;
}

std::string DiagnosticNotes::typeName(const std::shared_ptr<Type>& type) {
    return type ? type->toString() : std::string("nothing");
}

std::string DiagnosticNotes::place(const Token& token, const std::string& sourceId, const std::string& recordSourceId) {
    const std::string line = std::to_string(token.line);
    return sourceId == recordSourceId ? "line " + line : sourceId + ":" + line;
}

namespace {

template <typename Sibling>
std::string colonBefore(const std::vector<std::shared_ptr<Sibling>>& siblings, const VarAssignment& member) {
    if (member.getTargetSegments().empty())
        return std::string();
    const Token first = member.getTargetSegments().front();
    const VarAssignment* previous = nullptr;
    for (const auto& sibling : siblings) {
        if (sibling.get() == static_cast<const Sibling*>(&member))
            break;
        auto assignment = sibling ? sibling->asVarAssignment() : nullptr;
        previous = assignment.get();
    }
    if (!previous || previous->getTargetSegments().empty() || previous->getValue() ||
        !previous->getMembers().empty())
        return std::string();
    const Token before = previous->getTargetSegments().front();
    if (before.line >= first.line || before.column >= first.column)
        return std::string();
    const auto& type = previous->getTypeSegments();
    return NoteTexts::forgottenColon(type.empty() ? before.line : type.position(type.size() - 1).line);
}

}  // namespace

std::string DiagnosticNotes::forgottenColon(const std::vector<std::shared_ptr<VarAssignment>>& siblings,
                                            const VarAssignment& member) {
    return colonBefore(siblings, member);
}

std::string DiagnosticNotes::forgottenColon(const std::vector<std::shared_ptr<Node>>& siblings,
                                            const VarAssignment& member) {
    return colonBefore(siblings, member);
}

}  // namespace Korvo
