#include "korvo.analysis/NamespaceView.h"

#include "korvo.analysis/NamespaceIndex.h"
#include "korvo.nodes/Document.h"

namespace Korvo::Analysis {

NamespaceView::NamespaceView(std::shared_ptr<const NamespaceIndex> index, std::vector<std::string> ns,
                             std::shared_ptr<NamespaceView> base)
    : index(std::move(index)), ns(std::move(ns)), base(std::move(base)) {}

// Names found are kept; a name that finds nothing (most often a member's
// name, looked up before the model's members) is kept only by a view over a
// base, which lasts one analysis: a view without one may be shared by every
// load of a process, which would keep each load's names.
NodePtr NamespaceView::lookup(const std::string& name) {
    return find(name, true);
}

// A value lookup that finds nothing would find nothing it takes in a
// model of that name either.
NodePtr NamespaceView::lookupValue(const std::string& name) {
    return find(name, false);
}

// A name that no document of this view's own offers resolves as the base
// view has it; the answer is kept here too, found or not, as neither index
// changes while the views stand. The base is asked again while it records,
// so that it keeps the name.
NodePtr NamespaceView::find(const std::string& name, bool anyKind) {
    NodePtr node;
    if (auto found = resolved.find(name); found != resolved.end()) {
        node = found->second;
    } else if (auto known = fromBase.find(name); known != fromBase.end()) {
        node = base->recording ? base->find(name, anyKind) : known->second;
    } else if (base && !index->offersOwn(ns, name)) {
        node = base->find(name, anyKind);
        fromBase.emplace(name, node);
    } else if ((node = index->resolve(ns, name))) {
        resolved.emplace(name, node);
    }
    if (recording) {
        recorded.insert(name);
        if (anyKind || node)
            recordedForModels.insert(name);
    }
    return node;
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
