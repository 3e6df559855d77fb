/*
 * Keeps a fixed set of documents together with one namespace view per dotted name, made on demand
 * over a common index. restoreLookups resolves each document's view on its first run and
 * afterwards only hands the kept views out again.
 */
#include "korvo.analysis/SharedDocuments.h"

#include <iterator>

#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.analysis/NamespaceView.h"
#include "korvo.nodes/Document.h"
#include "korvo.utils/Files.h"

namespace Korvo::Analysis {

SharedDocuments::SharedDocuments(const std::vector<DocPtr>& documents, std::shared_ptr<const NamespaceIndex> index,
                                 std::map<std::string, std::shared_ptr<NamespaceView>> views)
    : documents(documents),
      index(std::move(index)),
      views(std::make_move_iterator(views.begin()), std::make_move_iterator(views.end())) {
    // The raw pointers stay valid because the documents vector holds the owning ones.
    for (const auto& document : documents)
        members.insert(document.get());
}

std::shared_ptr<NamespaceView> SharedDocuments::viewOf(const std::vector<std::string>& ns) {
    // operator[] leaves a null entry for a new name, which is filled in place through the
    // reference.
    auto& view = views[Internal::join(ns, ".", 0)];
    if (!view)
        view = std::make_shared<NamespaceView>(index, ns);
    return view;
}

std::shared_ptr<NamespaceView> SharedDocuments::viewOf(const Document& document) {
    const std::string_view key = document.dottedNamespace();
    // The map's transparent comparison lets the string_view search without building a string.
    if (auto found = views.find(key); found != views.end() && found->second)
        return found->second;
    return viewOf(document.getNamespace());
}

// A namespace's view, once made, stays: each document's is looked up once.
void SharedDocuments::restoreLookups() {
    if (ownViews.size() != documents.size()) {
        ownViews.clear();
        for (const auto& document : documents)
            ownViews.push_back(viewOf(*document));
    }
    // Relies on ownViews being in document order: entry i belongs to document i.
    for (std::size_t i = 0; i < documents.size(); ++i)
        documents[i]->setNsLookup(ownViews[i]);
}

}  // namespace Korvo::Analysis
