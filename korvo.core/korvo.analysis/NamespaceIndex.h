#pragma once
// The top-level models and variables of the documents of an analysis by
// name, answering what a namespace's lookup cache holds for a name without
// building the cache: each name is resolved when it is first looked up. An
// index may extend a base index of documents that come after its own, so
// that documents analysed once need not be indexed again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvo.nodes/NodePtrs.h"

namespace Korvo::Analysis {

class NamespaceIndex {
public:
    // Takes the documents' members and namespaces as they are now; the
    // base's documents follow them.
    explicit NamespaceIndex(const std::vector<std::shared_ptr<Document>>& documents,
                            std::shared_ptr<const NamespaceIndex> base = nullptr);

    // The node the cache of a document of namespace `from` holds for `name`.
    NodePtr resolve(const std::vector<std::string>& from, const std::string& name) const;
    // Whether a document of this index, not of its base, offers a node for the name.
    bool offersOwn(const std::vector<std::string>& from, const std::string& name) const;
    // Whether a top-level member `name` of a document without namespace, put
    // before these documents, would become what `name` resolves to from `from`.
    bool yieldsToTopLevel(const std::vector<std::string>& from, const std::string& name) const;
    // Caches every name into the document in the order a full fill takes:
    // documents, then members, then prefixes.
    void fill(Document& into) const;

    // The prefixes under which the members of namespace `to` are visible from
    // `from`, shortest first.
    static std::vector<std::string> prefixes(const std::vector<std::string>& from, const std::vector<std::string>& to);
    // The name under which a top-level member is cached; empty when it is not cached.
    static std::string cacheName(const NodePtr& member);

private:
    struct Member {
        std::size_t document;
        std::size_t position;  // among the document's cached members
        NodePtr node;
    };
    struct Candidate {
        std::size_t document;  // counted from the first document of the whole chain
        std::size_t position;
        std::size_t overlap;
        const NodePtr* node;
    };

    // Appends the candidates of this index's own documents, numbered from `first`.
    void collect(const std::vector<std::string>& from, const std::string& name, std::size_t first,
                 std::vector<Candidate>& out) const;
    // Every candidate along the chain of bases, in document order.
    std::vector<Candidate> candidates(const std::vector<std::string>& from, const std::string& name) const;

    std::shared_ptr<const NamespaceIndex> base;
    std::vector<std::shared_ptr<Document>> documents;
    std::vector<std::vector<std::pair<std::string, NodePtr>>> members;  // cached members per document
    std::unordered_map<std::string, std::vector<Member>> byName;
    // The hashes of the names in byName, read from their ends (collect).
    std::unordered_set<std::uint64_t> nameHashes;
};

}  // namespace Korvo::Analysis
