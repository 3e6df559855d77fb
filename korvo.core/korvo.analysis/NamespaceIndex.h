#pragma once
// The top-level models and variables of the documents of an analysis by
// name, answering what a namespace's lookup cache holds for a name without
// building the cache: each name is resolved when it is first looked up.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.nodes/NodePtrs.h"

namespace Korvo::Analysis {

class NamespaceIndex {
public:
    // Takes the documents' members and namespaces as they are now.
    explicit NamespaceIndex(const std::vector<std::shared_ptr<Document>>& documents);

    // The node the cache of a document of namespace `from` holds for `name`.
    NodePtr resolve(const std::vector<std::string>& from, const std::string& name) const;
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

    std::vector<std::shared_ptr<Document>> documents;
    std::vector<std::vector<std::pair<std::string, NodePtr>>> members;  // cached members per document
    std::unordered_map<std::string, std::vector<Member>> byName;
};

}  // namespace Korvo::Analysis
