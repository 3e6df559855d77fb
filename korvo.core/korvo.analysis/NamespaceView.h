#pragma once
// The namespace lookup cache of the documents of one namespace, filled on
// demand from the analysis' namespace index and shared by those documents.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.nodes/NamespaceLookup.h"

namespace Korvo::Analysis {

class NamespaceIndex;

class NamespaceView : public NamespaceLookup {
public:
    NamespaceView(std::shared_ptr<const NamespaceIndex> index, std::vector<std::string> ns);

    NodePtr lookup(const std::string& name) override;
    void fill(Document& document) override;

private:
    std::shared_ptr<const NamespaceIndex> index;
    std::vector<std::string> ns;
    std::unordered_map<std::string, NodePtr> resolved;
};

}  // namespace Korvo::Analysis
