#include "korvo.analysis/NamespaceView.h"

#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.nodes/Document.h"

namespace Korvo::Analysis {

NamespaceView::NamespaceView(std::shared_ptr<const NamespaceIndex> index, std::vector<std::string> ns)
    : index(std::move(index)), ns(std::move(ns)) {}

NodePtr NamespaceView::lookup(const std::string& name) {
    auto [entry, added] = resolved.try_emplace(name);
    if (added)
        entry->second = index->resolve(ns, name);
    return entry->second;
}

// The table a document of this view's namespace builds, shared into the
// document, which adds to a copy of its own from then on.
void NamespaceView::fill(Document& document) {
    auto table = Document::create("", {});
    for (const auto& segment : ns)
        table->appendToNamespace(segment);
    index->fill(*table);
    document.copyNsCacheFrom(*table);
}

}  // namespace Korvo::Analysis
