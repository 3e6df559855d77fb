#include "korvo.analysis/AnalysisContext.h"

#include <algorithm>

#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.analysis/NamespaceView.h"
#include "korvo.analysis/SharedDocuments.h"

#include "korvo.analysis/SymbolTree.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ArrayType.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Analysis {

namespace {

// Index of the first segment of the path that cannot be followed through the
// members of the model and the model types of those members.
std::size_t findFirstMissingTypeWithOffset(const TokenPath& segments, ModelDeclaration& model,
                                           std::size_t offset) {
    // Iterative: a member typed with its own model must not recurse for ever.
    ModelDeclaration* current = &model;
    std::shared_ptr<ModelDeclaration> hold;
    std::size_t i = offset;
    while (true) {
        auto member = current->findFirstMemberWithType(std::string(segments.lexeme(i)));
        if (!member || !member->isFormerVarDeclaration() || i + 1 == segments.size())
            return i;
        auto type = member->getType();
        auto next = type ? type->asModelDeclaration() : nullptr;
        if (!next)
            return i + 1;
        hold = next;
        current = hold.get();
        ++i;
    }
}

// The first overload of `op` in document order with one parameter per operand
// that each operand type is assignable to.
std::shared_ptr<OperatorOverload> findOperator(const std::vector<std::shared_ptr<Document>>& documents, TokenType op,
                                               const std::vector<std::shared_ptr<Type>>& operands) {
    auto accepts = [&operands, op](const OperatorOverload& overload) {
        const auto& params = overload.getParameters();
        if (params.size() != operands.size() || overload.getOpToken().type != op)
            return false;
        for (std::size_t i = 0; i < operands.size(); ++i)
            if (!operands[i] || !operands[i]->isAssignableTo(params[i]->getType()))
                return false;
        return true;
    };
    for (const auto& document : documents)
        for (const auto& member : document->getMembers())
            if (auto overload = member->isOperatorOverload() ? member->asOperatorOverload() : nullptr;
                overload && accepts(*overload))
                return overload;
    return nullptr;
}

}  // namespace

AnalysisContext::AnalysisContext(std::vector<BundleLookup> bundles, std::shared_ptr<ErrorReporter> reporter)
    : realType(PrimitiveType::create(PrimitiveTypeType::Real)),
      stringType(PrimitiveType::create(PrimitiveTypeType::String)),
      boolType(PrimitiveType::create(PrimitiveTypeType::Bool)),
      intType(PrimitiveType::create(PrimitiveTypeType::Int)),
      bundles(std::move(bundles)),
      reporter(std::move(reporter)) {}

AnalysisContext::~AnalysisContext() {
    // Walked in place: a list of all documents, each pointer copied, would
    // be made only to be let go.
    forEachDocument([this](const std::shared_ptr<Document>& document) {
        if (!isShared(*document))
            document->unbind();
    });
    for (const auto& node : removedNodes)
        node->unbind();
}

void AnalysisContext::shareDocuments(std::shared_ptr<SharedDocuments> documents) {
    shared = std::move(documents);
}

bool AnalysisContext::isShared(const Document& document) const {
    return shared && shared->contains(document);
}

std::shared_ptr<SharedDocuments> AnalysisContext::shareAnalysedDocuments() const {
    // Keyed here, not in every load that makes the views.
    std::map<std::string, std::shared_ptr<NamespaceView>> views;
    for (const auto& view : nsViews)
        views.emplace(Internal::join(view->getNamespace(), ".", 0), view);
    return std::make_shared<SharedDocuments>(findAllDocuments(), nsIndex, std::move(views));
}

void AnalysisContext::release() {
    bundles.clear();
    removedNodes.clear();
}

void AnalysisContext::retainInvalidMembers(const std::vector<std::shared_ptr<Node>>& members) {
    for (const auto& member : members)
        if (member && !member->isValid())
            removedNodes.push_back(member);
}

std::vector<std::shared_ptr<Document>> AnalysisContext::findAllDocuments() const {
    std::vector<std::shared_ptr<Document>> documents;
    forEachDocument([&](const std::shared_ptr<Document>& document) { documents.push_back(document); });
    return documents;
}

std::vector<const Document*> AnalysisContext::findAllDocumentAddresses() const {
    std::vector<const Document*> documents;
    forEachDocument([&](const std::shared_ptr<Document>& document) { documents.push_back(document.get()); });
    return documents;
}

std::shared_ptr<Type> AnalysisContext::findType(Document& doc, const TokenPath& segments) {
    if (segments.size() == 1) {
        const std::string_view name = segments.lexeme(0);
        if (name == "Real")
            return realType;
        if (name == "Bool")
            return boolType;
        if (name == "String")
            return stringType;
        if (name == "Int")
            return intType;
        return findModelDeclaration(doc, segments);
    }
    if (segments.size() > 2 && segments.type(segments.size() - 1) == TokenType::RightBracket) {
        auto elementType = findType(doc, segments.firstSegments(segments.size() - 2));
        return elementType ? ArrayType::create(elementType) : nullptr;
    }
    return findModelDeclaration(doc, segments);
}

std::shared_ptr<ModelDeclaration> AnalysisContext::findModelDeclaration(Document& doc,
                                                                        const TokenPath& segments) {
    auto node = doc.nsLookup(segments.asString());
    // The kind tells the class: a cast, not a lookup of the model's own pointer.
    return node && node->isModelDeclaration() ? std::static_pointer_cast<ModelDeclaration>(std::move(node)) : nullptr;
}

std::shared_ptr<ModelDeclaration> AnalysisContext::findModelDeclarationByNameIn(const std::string& name,
                                                                                Document& doc) {
    for (const auto& member : doc.getMembers())
        if (auto model = member->asModelDeclaration(); model && model->getName() == name)
            return model;
    return nullptr;
}

std::vector<std::shared_ptr<Node>> AnalysisContext::findMembersInAllDocuments(const Token& name, Document& doc) {
    std::vector<std::shared_ptr<Node>> result;
    for (const auto& document : findAllDocuments()) {
        if (!document->compareNamespace(doc))
            continue;
        auto found = document->findMembers(name.lexeme);
        result.insert(result.end(), found.begin(), found.end());
    }
    return result;
}

std::shared_ptr<OperatorOverload> AnalysisContext::findBinaryOperator(TokenType op, const std::shared_ptr<Type>& lhs,
                                                                      const std::shared_ptr<Type>& rhs) {
    return findOperator(findAllDocuments(), op, {lhs, rhs});
}

std::shared_ptr<OperatorOverload> AnalysisContext::findUnaryOperator(TokenType op,
                                                                     const std::shared_ptr<Type>& operand) {
    return findOperator(findAllDocuments(), op, {operand});
}

std::vector<std::shared_ptr<VarAssignment>> AnalysisContext::findTypeOf(const TokenPath& segments,
                                                                        ModelDeclaration& model) {
    std::vector<std::shared_ptr<VarAssignment>> out;
    if (!segments.empty())
        findTypeOfWithOffset(segments, model, out, 0);
    return out;
}

void AnalysisContext::findTypeOfWithOffset(const TokenPath& segments, ModelDeclaration& model,
                                           std::vector<std::shared_ptr<VarAssignment>>& out, std::size_t offset) {
    // Walks one segment per step rather than recursing, so that a path
    // through a self-typed member is bounded by the number of segments.
    ModelDeclaration* current = &model;
    std::shared_ptr<ModelDeclaration> hold;
    for (std::size_t i = offset; i < segments.size(); ++i) {
        auto member = current->findFirstMemberWithType(std::string(segments.lexeme(i)));
        if (!member || !member->isFormerVarDeclaration()) {
            out.clear();
            return;
        }
        if (i + 1 == segments.size()) {
            out.push_back(member);
            return;
        }
        auto type = member->getType();
        auto next = type ? type->asModelDeclaration() : nullptr;
        if (!next) {
            out.clear();
            return;
        }
        out.push_back(member);
        hold = next;
        current = hold.get();
    }
}

Token AnalysisContext::findFirstMissingType(const TokenPath& segments, ModelDeclaration& model) {
    if (segments.empty())
        return Token::None();
    auto index = findFirstMissingTypeWithOffset(segments, model, 0);
    return index < segments.size() ? segments[index] : segments.back();
}

std::vector<std::string> AnalysisContext::resolveNsPaths(Document& from, Document& to) {
    return NamespaceIndex::prefixes(from.getNamespace(), to.getNamespace());
}

// Documents of one namespace share one cache. On documents without a cache
// the caches are filled on demand, a name when it is first looked up; a cache
// that holds names already is added to in full, in the order a fill takes.
//
// With shared documents, only the others are indexed, over the shared index;
// every document, shared or not, is given a view of its namespace that asks
// the shared documents' view of that namespace for the names the others do
// not offer. The shared documents' own views are theirs again once the
// sharing ends (SharedDocuments::restoreLookups).
void AnalysisContext::cacheNsLookups() {
    const auto documents = findAllDocuments();
    std::vector<std::shared_ptr<Document>> own;
    for (const auto& d : documents)
        if (!isShared(*d))
            own.push_back(d);
    const bool fresh = std::none_of(own.begin(), own.end(),
                                    [](const std::shared_ptr<Document>& d) { return d->hasNsCache(); });
    auto index = std::make_shared<const NamespaceIndex>(own, shared ? shared->getIndex() : nullptr);
    nsIndex = index;
    nsViews.clear();
    // By the joined namespace, which each document keeps while it lives.
    Internal::InsertionOrderedMap<std::string_view, Document*> built;
    built.reserve(documents.size());
    for (const auto& d : documents) {
        const std::string_view key = d->dottedNamespace();
        if (Document* const* first = built.lookup(key)) {
            d->copyNsCacheFrom(**first);
            continue;
        }
        if (fresh || shared) {
            auto view = std::make_shared<NamespaceView>(index, d->getNamespace(), shared ? shared->viewOf(*d) : nullptr);
            view->recordNames(recordingNames);
            nsViews.push_back(view);
            d->setNsLookup(std::move(view));
        } else {
            index->fill(*d);
        }
        built.insertAbsent(key, d.get());
    }
}

void AnalysisContext::clearNsLookups() {
    for (const auto& document : findAllDocuments())
        document->clearNsCache();
}

std::unordered_map<std::string, unsigned long> AnalysisContext::countSymbols() {
    return countSymbols(findAllDocuments());
}

std::unordered_map<std::string, unsigned long> AnalysisContext::countSymbols(
    const std::vector<std::shared_ptr<Document>>& documents) {
    std::unordered_map<std::string, unsigned long> counts;
    for (const auto& document : documents) {
        for (const auto& member : document->getMembers()) {
            std::string name;
            if (member->isModelDeclaration())
                name = static_cast<const ModelDeclaration&>(*member).getNameWithNamespace(".");
            else if (member->isVarAssignment())
                name = static_cast<const VarAssignment&>(*member).getNameWithNamespace(".");
            if (!name.empty())
                ++counts[name];
        }
    }
    return counts;
}

std::vector<std::shared_ptr<Node>> AnalysisContext::findTopoNodesFor(const std::shared_ptr<ModelDeclaration>& model) {
    std::vector<std::shared_ptr<Node>> roots;
    for (const auto& document : findAllDocuments()) {
        for (const auto& member : document->getMembers()) {
            if (member->isVarAssignment()) {
                roots.push_back(member);
            } else if (member->isModelDeclaration()) {
                const auto* declaration = static_cast<const ModelDeclaration*>(member.get());
                if (declaration->isConst() || declaration == model.get())
                    roots.push_back(member);
            }
        }
    }
    return roots;
}

void AnalysisContext::initSymbolTree(const std::vector<std::shared_ptr<Node>>& roots) {
    symbolTree = SymbolTree::fromRootNodes(roots, reporter);
}

}  // namespace Korvo::Analysis
