#include "korvo.analysis/SharedDocuments.h"

#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.analysis/NamespaceView.h"
#include "korvo.nodes/Document.h"
#include "korvo.utils/Files.h"

namespace Korvo::Analysis {

SharedDocuments::SharedDocuments(const std::vector<DocPtr>& documents, std::shared_ptr<const NamespaceIndex> index,
                                 std::map<std::string, std::shared_ptr<NamespaceView>> views)
    : documents(documents), index(std::move(index)), views(std::move(views)) {
    for (const auto& document : documents)
        members.insert(document.get());
}

std::shared_ptr<NamespaceView> SharedDocuments::viewOf(const std::vector<std::string>& ns) {
    auto& view = views[Internal::join(ns, ".", 0)];
    if (!view)
        view = std::make_shared<NamespaceView>(index, ns);
    return view;
}

void SharedDocuments::restoreLookups() {
    for (const auto& document : documents)
        document->setNsLookup(viewOf(document->getNamespace()));
}

}  // namespace Korvo::Analysis
