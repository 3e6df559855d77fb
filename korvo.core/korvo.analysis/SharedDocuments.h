#pragma once
// Documents analysed once, on their own, that later analyses read without
// analysing or unbinding them again: their index of top-level names and one
// lookup view per namespace over that index, which keeps what it resolved.
// An analysis that shares them puts its own documents first and leans on
// these views for every name its own documents do not offer.

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.nodes/NodePtrs.h"

namespace Korvo::Analysis {

class NamespaceIndex;
class NamespaceView;

class SharedDocuments {
public:
    SharedDocuments(const std::vector<DocPtr>& documents, std::shared_ptr<const NamespaceIndex> index,
                    std::map<std::string, std::shared_ptr<NamespaceView>> views);

    bool contains(const Document& document) const { return members.count(&document) != 0; }
    const std::vector<DocPtr>& getDocuments() const { return documents; }
    const std::shared_ptr<const NamespaceIndex>& getIndex() const { return index; }
    // The view of the namespace over these documents alone, made the first
    // time a namespace without a document of its own asks.
    std::shared_ptr<NamespaceView> viewOf(const std::vector<std::string>& ns);
    // viewOf the document's namespace, found by the text the document keeps.
    std::shared_ptr<NamespaceView> viewOf(const Document& document);
    // Points every document back at the view of its namespace.
    void restoreLookups();

private:
    std::vector<DocPtr> documents;
    std::unordered_set<const Document*> members;
    std::shared_ptr<const NamespaceIndex> index;
    std::map<std::string, std::shared_ptr<NamespaceView>, std::less<>> views;  // by namespace joined with "."
    // Each document's view, in the order of the documents, once first restored.
    std::vector<std::shared_ptr<NamespaceView>> ownViews;
};

}  // namespace Korvo::Analysis
