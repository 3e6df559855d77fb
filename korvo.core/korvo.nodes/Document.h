#pragma once
// One parsed source text: the root of every syntax tree, with its namespace,
// top-level members and namespace lookup cache.

#include "korvo.nodes/NamespaceLookup.h"
#include "korvo.nodes/Node.h"

#include <unordered_map>

namespace Korvo {

class Document : public Node, public std::enable_shared_from_this<Document> {
public:
    static DocPtr create(std::string sourceId, std::vector<NodePtr> members);
    Document(CreateKey, std::string sourceId, std::vector<NodePtr> members);

    DocPtr asDocument() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Document() override;

    std::string getSourceId() const { return sourceId; }
    void setSourceId(const std::string& id) { sourceId = id; }
    const std::vector<std::string>& getNamespace() const { return ns; }
    void appendToNamespace(std::string segment);
    const std::vector<NodePtr>& getMembers() const { return members; }
    void appendToMembers(NodePtr member);

    // Namespace as text.
    std::string joinNamespace(const std::string& separator) const;
    // The namespace joined with ".", kept beside the segments: every load
    // groups the documents by it.
    const std::string& dottedNamespace() const { return dottedNs; }
    std::string joinNamespaceSkipFirst(const std::string& separator) const;
    std::string joinNamespaceWithPrefix(const std::string& separator, const std::string& prefix) const;
    bool compareNamespace(const Document& other) const;
    void copyNamespace(Document& other);

    // Namespace lookup cache: names as written in this document -> declarations.
    void cacheNsLookup(const std::string& name, NodePtr node, const DocPtr& provider);
    NodePtr nsLookup(const std::string& name) const;
    NodePtr nsLookupConstOrVar(const std::string& name) const;
    void copyNsCacheFrom(Document& other);
    void clearNsCache();
    // Fills the cache on demand from `lookup`; the cache must be empty. A
    // later cacheNsLookup first fills it whole.
    void setNsLookup(std::shared_ptr<NamespaceLookup> lookup);
    bool hasNsCache() const { return nsCache || nsLazy; }

    // Searches of the top-level members in source order.
    NodePtr findFirstMember(const std::string& name) const;
    NodePtr findFirstMemberOfType(const std::string& name, NodeType kind) const;
    NodePtr findLastMemberOfType(NodeType kind) const;
    std::vector<NodePtr> findMembers(const std::string& name) const;
    std::vector<ImportPtr> findImports() const;
    // The names of the model declarations among the members, in order.
    std::vector<std::string> modelNames() const;
    void removeMember(const NodePtr& node);
    void removeInvalidMembers();

private:
    std::string sourceId;
    std::vector<std::string> ns;
    std::string dottedNs;
    std::vector<NodePtr> members;
    // Documents of one namespace share one table; a document that adds to
    // a shared table first takes a copy of its own.
    std::shared_ptr<std::unordered_map<std::string, NodePtr>> nsCache;
    std::shared_ptr<NamespaceLookup> nsLazy;
};

}  // namespace Korvo
