#pragma once
// The namespace lookup cache of the documents of one namespace, filled on
// demand from the analysis' namespace index and shared by those documents.
// A view over an index that extends a base index may lean on a view of the
// same namespace over the base: a name that no document of its own offers
// resolves as the base view has it, and that view keeps what it found.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.nodes/NamespaceLookup.h"

namespace Korvo::Analysis {

class NamespaceIndex;

class NamespaceView : public NamespaceLookup {
public:
    NamespaceView(std::shared_ptr<const NamespaceIndex> index, std::vector<std::string> ns,
                  std::shared_ptr<NamespaceView> base = nullptr);

    NodePtr lookup(const std::string& name) override;
    NodePtr lookupValue(const std::string& name) override;
    void fill(Document& document) override;

    const std::vector<std::string>& getNamespace() const { return ns; }
    // Keeps every name looked up while on, found or not.
    void recordNames(bool on) { recording = on; }
    const std::set<std::string>& recordedNames() const { return recorded; }
    // The recorded names whose result a model of that name could change: all
    // but those only looked up for a variable or constant model, finding none.
    const std::set<std::string>& recordedNamesForModels() const { return recordedForModels; }

private:
    NodePtr find(const std::string& name, bool anyKind);

    std::shared_ptr<const NamespaceIndex> index;
    std::vector<std::string> ns;
    std::shared_ptr<NamespaceView> base;
    std::unordered_map<std::string, NodePtr> resolved;
    // What the base view answered for names this view's documents do not offer.
    std::unordered_map<std::string, NodePtr> fromBase;
    bool recording = false;
    std::set<std::string> recorded;
    std::set<std::string> recordedForModels;
};

}  // namespace Korvo::Analysis
