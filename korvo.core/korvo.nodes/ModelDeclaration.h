#pragma once
// A model type declaration: qualifier, name, base model, annotations, members,
// and what analysis binds on it (base model, owner, symbols, evaluation order).

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/PackedToken.h"
#include "korvo.nodes/Type.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Korvo {

class ModelDeclaration : public Type, public std::enable_shared_from_this<ModelDeclaration> {
public:
    static ModelDeclPtr create(const Token& qualifier, Token name, const Token& extendsQualifier,
                               TokenPath extendsSegments, std::vector<AnnotationPtr> annotations,
                               std::vector<NodePtr> members);
    ModelDeclaration(CreateKey, const Token& qualifier, Token name, const Token& extendsQualifier,
                     TokenPath extendsSegments, std::vector<AnnotationPtr> annotations,
                     std::vector<NodePtr> members);

    ModelDeclPtr asModelDeclaration() override;
    TypePtr asType() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~ModelDeclaration() override;

    std::string toString() const override;
    std::string toKey() const override;
    bool isAssignableTo(const TypePtr& target) const override;

    Token getQualifierToken() const { return qualifier.get(); }
    Token getNameToken() const { return name.get(); }
    std::string getName() const { return std::string(name.lexeme()); }
    Token getExtendsQualifierToken() const { return extendsQualifier.get(); }
    const TokenPath& getExtendsSegments() const { return extendsSegments; }
    std::string extendsSegmentsAsString() const;
    ModelDeclPtr getExtends() const { return extends; }
    void setExtends(ModelDeclPtr base) { extends = std::move(base); }
    const std::vector<AnnotationPtr>& getAnnotations() const { return annotations; }
    void appendToAnnotations(AnnotationPtr annotation);
    const std::vector<NodePtr>& getMembers() const { return members; }
    void appendToMembers(NodePtr member);
    void extendMembers(const std::vector<NodePtr>& more);
    DocPtr getOwningDocument() const { return owningDocument; }
    void setOwningDocument(DocPtr document) { owningDocument = std::move(document); }
    // The sorted paths in place: the caller reads them while nothing sorts
    // or unbinds this model (the evaluator walks them, and evaluation does neither).
    const std::vector<std::shared_ptr<TopologicalPath>>& getTopologicalSort() const;
    void setTopologicalSort(std::vector<std::shared_ptr<TopologicalPath>> paths);
    std::string getSourceIdOrDefault() const;
    bool isConst() const { return qualifier.type() == TokenType::Const; }
    bool isExternal() const { return extendsQualifier.type() == TokenType::External; }
    // Drops the "external" qualifier and takes the given base path.
    void replaceExternalExtendsSegments(TokenPath segments);

    // Member searches; they go on into the bound base models.
    NodePtr findFirstMember(const std::string& name) const;
    NodePtr findFirstMemberOfType(const std::string& name, NodeType kind) const;
    NodePtr findFirstMemberExcludeType(const std::string& name, NodeType kind) const;
    VarAssignPtr findFirstMemberWithType(const std::string& name) const;
    void collectMembersOfType(NodeType kind, std::vector<NodePtr>& out) const;
    std::vector<NodePtr> findMembersOfType(NodeType kind) const;
    std::vector<NodePtr> findMembers(const std::string& name) const;
    void collectOuterMembers(std::map<std::string, NodePtr>& out) const;
    std::vector<NodePtr> getOuterMembers() const;
    std::vector<AnnotationPtr> findModelAnnotations(const std::string& name) const;

    // Symbols this model introduces and extends.
    void setIsNewSymbol(const std::string& name, NodePtr node);
    bool hasNewSymbol(const std::string& name) const;
    void setIsExtendedSymbol(const std::string& name);
    bool isExtendedSymbol(const std::string& name) const;
    // Whether this model or one of its bases extends any symbol at all.
    bool extendsAnySymbolInChain() const;
    VarAssignPtr lookupDeclaration(const std::string& path) const;
    // The length of the longest symbol this model and its bases introduce: a
    // longer path is not looked up, as it names none of them.
    std::size_t longestSymbolInChain() const;
    // The same of the model's own symbols, and the names of its own tables.
    std::size_t longestOwnSymbol() const { return analysed ? analysed->longestNewSymbol : 0; }
    template <typename Visit>
    void forEachOwnNewSymbol(Visit&& visit) const {
        if (analysed)
            for (const auto& entry : analysed->newSymbols)
                visit(entry.first);
    }
    template <typename Visit>
    void forEachOwnExtendedSymbol(Visit&& visit) const {
        if (analysed)
            for (const auto& name : analysed->extendedSymbols)
                visit(name);
    }
    VarAssignPtr lookupDeclarationFromSegments(const std::vector<Token>& segments, std::size_t first,
                                               std::size_t last) const;
    VarAssignPtr lookupDeclarationFromSegments(const TokenPath& segments, std::size_t first, std::size_t last) const;

    bool isEmpty() const;
    // The judgements of the models an isEmpty walk met, kept by a caller that
    // asks of many models while none changes.
    using EmptyJudgements = std::unordered_map<const ModelDeclaration*, std::uint8_t>;
    bool isEmpty(EmptyJudgements& judged) const;
    std::size_t countMembers() const;

    std::string getNameWithNamespace(const std::string& separator) const;
    // The key its factory is registered under, such as "Physics::Signals::Input".
    std::string toFactoryKey() const;
    std::string getNameWithNamespaceSkipFirst(const std::string& separator) const;
    std::string getNameWithNamespaceWithPrefix(const std::string& separator, const std::string& prefix) const;

    void removeMember(const NodePtr& node);
    void removeInvalidMembers();

private:
    // What analysis records on a model, kept apart so that a parsed model
    // that is never analysed does not carry it; made on the first record.
    struct Analysis {
        std::vector<std::shared_ptr<TopologicalPath>> topologicalSort;
        std::vector<std::string> savedNamespace;
        std::unordered_map<std::string, NodePtr> newSymbols;
        std::size_t longestNewSymbol = 0;
        std::unordered_set<std::string> extendedSymbols;
        std::unordered_map<std::string, VarAssignPtr> typedMemberIndex;
        bool typedMemberIndexBuilt = false;
    };

    Analysis& analysis() const;

    // This model and its bound bases, nearest first; a cycle ends the chain.
    std::vector<const ModelDeclaration*> baseChain() const;
    // Calls visit(model) along the same chain, without listing it, until a
    // call returns true; returns whether one did.
    template <typename Visit>
    bool walkBaseChain(Visit&& visit) const;
    // This model's first typed single-segment variable of the name, from a
    // lazily built index; null when there is none.
    const VarAssignPtr* ownTypedMember(const std::string& name) const;
    void membersChanged();
    // The namespace the qualified name uses: the document's, else the saved copy.
    const std::vector<std::string>& effectiveNamespace() const;

    PackedToken qualifier;
    CompactToken name;
    PackedToken extendsQualifier;
    TokenPath extendsSegments;
    ModelDeclPtr extends;
    std::vector<AnnotationPtr> annotations;
    std::vector<NodePtr> members;
    DocPtr owningDocument;
    mutable std::unique_ptr<Analysis> analysed;
};

}  // namespace Korvo
