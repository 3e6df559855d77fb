#pragma once
// What a lookup of an engine object by name in an assembly tree found, kept
// while the tree is unchanged and the object still has that name: the
// listeners look the same names up in every step, and a walk over the tree
// costs as much as the rest of reading an output. A name that found nothing
// is looked up again every time.

#include <string>

#include "zanSDK/Assembly.h"

namespace KorvoZan::Internal {

class NamedLookup {
public:
    // The object `find(name)` gives. The tree's revision is checked before
    // the kept object is touched: a removal changes it.
    template <typename T, typename Find>
    T* get(const zanSDK::Assembly& tree, const std::string& name, Find&& find) {
        T* found = static_cast<T*>(found_);
        if (!found || revision_ != tree.getRevision() || found->getName().str() != name) {
            found = find(name);
            found_ = found;
            revision_ = tree.getRevision();
        }
        return found;
    }

private:
    unsigned long revision_ = 0;
    void* found_ = nullptr;  // a T, the same for every call of one lookup
};

}  // namespace KorvoZan::Internal
