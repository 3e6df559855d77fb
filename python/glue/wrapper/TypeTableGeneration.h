#pragma once

// What the shared type table answers for a class, remembered by each
// module (its query cache, by class instead of by name) in a
// KorvoGlue::TypeCache, keyed by the table's generation. Needs the
// wrapper's module (swig_module).

#include <cstddef>

#include "python/glue/TypeCache.h"

namespace {
// The generation of the shared type table: the number of modules in its ring.
inline size_t korvoTypeTableGeneration() {
    size_t count = 1;
    for (const swig_module_info* module = swig_module.next; module && module != &swig_module; module = module->next) {
        ++count;
    }
    return count;
}
}  // namespace
