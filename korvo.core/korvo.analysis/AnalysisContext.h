#pragma once
// The state of one analysis run over all documents of a loading session:
// the documents by bundle, the built-in types, the error reporter and the
// symbol tree of the analysed model. Answers the name and operator lookups
// of the analysis passes.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.analysis/BundleLookup.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"

namespace Korvo {

class Node;
class Type;
class Document;
class ModelDeclaration;
class VarAssignment;
class OperatorOverload;
class PrimitiveType;
class ErrorReporter;
class SymbolTree;

namespace Analysis {

class NamespaceIndex;
class NamespaceView;
class SharedDocuments;

class AnalysisContext {
public:
    AnalysisContext(std::vector<BundleLookup> bundles, std::shared_ptr<ErrorReporter> reporter);
    // Unbinds every document first, so that the syntax trees can be freed.
    ~AnalysisContext();

    AnalysisContext(const AnalysisContext&) = delete;
    AnalysisContext& operator=(const AnalysisContext&) = delete;

    // Drops the documents without unbinding them.
    void release();

    // Documents among the bundles' that were analysed before: this analysis
    // reads them through their own lookups but neither analyses nor unbinds
    // them (the caller visits only the others).
    void shareDocuments(std::shared_ptr<SharedDocuments> documents);
    bool isShared(const Document& document) const;
    // Its documents, their index and lookup views, to be shared by later
    // analyses; the views keep every name looked up when `recordNames` was
    // set before the caches were made.
    std::shared_ptr<SharedDocuments> shareAnalysedDocuments() const;
    void recordNames() { recordingNames = true; }

    // Keeps the invalid ones of these members, which a pass is about to remove
    // from its document or model: bound links elsewhere (a base model, a cache
    // entry) may still name them, so they are unbound with the documents.
    void retainInvalidMembers(const std::vector<std::shared_ptr<Node>>& members);

    std::shared_ptr<SymbolTree> getSymbolTree() const { return symbolTree; }
    std::shared_ptr<ErrorReporter> getErrorReporter() const { return reporter; }
    std::shared_ptr<PrimitiveType> getRealType() const { return realType; }
    std::shared_ptr<PrimitiveType> getStringType() const { return stringType; }
    std::shared_ptr<PrimitiveType> getBoolType() const { return boolType; }
    std::shared_ptr<PrimitiveType> getIntType() const { return intType; }

    std::vector<BundleLookup> getBundles() const { return bundles; }
    // Every document, bundles in order and documents in load order.
    std::vector<std::shared_ptr<Document>> findAllDocuments() const;
    // The same documents' addresses, without taking a share of each.
    std::vector<const Document*> findAllDocumentAddresses() const;

    // Name and type lookups, through the namespace cache of the asking document.
    std::shared_ptr<Type> findType(Document& doc, const TokenPath& segments);
    std::shared_ptr<ModelDeclaration> findModelDeclaration(Document& doc, const TokenPath& segments);
    std::shared_ptr<ModelDeclaration> findModelDeclarationByNameIn(const std::string& name, Document& doc);
    std::vector<std::shared_ptr<Node>> findMembersInAllDocuments(const Token& name, Document& doc);

    // The first overload in document order that accepts the operand types.
    std::shared_ptr<OperatorOverload> findBinaryOperator(TokenType op, const std::shared_ptr<Type>& lhs,
                                                         const std::shared_ptr<Type>& rhs);
    std::shared_ptr<OperatorOverload> findUnaryOperator(TokenType op, const std::shared_ptr<Type>& operand);

    // The declaration chain of a member path, empty when it cannot be followed.
    std::vector<std::shared_ptr<VarAssignment>> findTypeOf(const TokenPath& segments,
                                                           ModelDeclaration& model);
    void findTypeOfWithOffset(const TokenPath& segments, ModelDeclaration& model,
                              std::vector<std::shared_ptr<VarAssignment>>& out, std::size_t offset);
    Token findFirstMissingType(const TokenPath& segments, ModelDeclaration& model);

    // Namespace caches.
    void cacheNsLookups();
    void clearNsLookups();
    // The prefixes under which members of `to` are visible from `from`, shortest first.
    std::vector<std::string> resolveNsPaths(Document& from, Document& to);

    // Declarations per namespaced name of every top-level model and variable.
    std::unordered_map<std::string, unsigned long> countSymbols();
    // The same over some of the documents.
    static std::unordered_map<std::string, unsigned long> countSymbols(
        const std::vector<std::shared_ptr<Document>>& documents);

    // Root nodes of the symbol tree for the model, in document order.
    std::vector<std::shared_ptr<Node>> findTopoNodesFor(const std::shared_ptr<ModelDeclaration>& model);
    void initSymbolTree(const std::vector<std::shared_ptr<Node>>& roots);

private:
    // Visits every document, as findAllDocuments lists them.
    template <typename Visit>
    void forEachDocument(Visit&& visit) const {
        for (const auto& bundle : bundles)
            for (const auto& context : bundle.documentContexts)
                if (context && context->document)
                    visit(context->document);
    }

    std::shared_ptr<PrimitiveType> realType;
    std::shared_ptr<PrimitiveType> stringType;
    std::shared_ptr<PrimitiveType> boolType;
    std::shared_ptr<PrimitiveType> intType;
    std::vector<BundleLookup> bundles;
    std::shared_ptr<ErrorReporter> reporter;
    std::shared_ptr<SymbolTree> symbolTree;
    std::vector<std::shared_ptr<Node>> removedNodes;
    std::shared_ptr<SharedDocuments> shared;
    // The index and the views, one per namespace, of the last namespace caches made lazily.
    std::shared_ptr<const NamespaceIndex> nsIndex;
    std::vector<std::shared_ptr<NamespaceView>> nsViews;
    bool recordingNames = false;
};

}  // namespace Analysis
}  // namespace Korvo
