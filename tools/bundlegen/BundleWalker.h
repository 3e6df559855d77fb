#pragma once
// Reads what the emitter writes off a loaded bundle's analysed declarations:
// bound bases, bound member types, `becomes` re-declarations, methods and
// operator overloads, with the registry keys the runtime builds for them.

#include "BundleFacts.h"
#include "BundleLoader.h"
#include "BundleModel.h"

namespace Korvo::BundleGen {

class BundleWalker {
public:
    // Throws std::runtime_error for what the generated scheme cannot hold (a
    // re-declaration that is no object, a nested array) and for facts that
    // name no class or method of the bundle.
    static BundleModel walk(const BundleLoader& bundle, const BundleFacts& facts);
};

}  // namespace Korvo::BundleGen
