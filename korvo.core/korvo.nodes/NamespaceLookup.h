#pragma once
// What fills a document's namespace lookup cache on demand: the cache asks it
// for a name the first time the name is looked up, instead of holding every
// name of every document up front.

#include "korvo.nodes/NodePtrs.h"

#include <string>

namespace Korvo {

class NamespaceLookup {
public:
    virtual ~NamespaceLookup() = default;
    // The node the cache holds for the name, or null.
    virtual NodePtr lookup(const std::string& name) = 0;
    // The same, for a caller that takes only a variable or a constant model
    // and reads any other node as none.
    virtual NodePtr lookupValue(const std::string& name) { return lookup(name); }
    // Caches every name into the document, as a cache filled up front holds them.
    virtual void fill(Document& document) = 0;
};

}  // namespace Korvo
