#pragma once

#include <cstddef>
#include <unordered_map>

namespace KorvoGlue {

// What a lookup answered for a key, remembered until the generation of
// what it looked in changes (for the shared type table: the number of
// modules in its ring, as entries and casts change only when a module
// joins), when everything remembered is forgotten.
template <typename Key, typename Value>
class TypeCache {
public:
    // The remembered value of `key` in `generation`, made by `lookUp(key)`
    // the first time.
    template <typename LookUp>
    const Value& get(const Key& key, std::size_t generation, LookUp lookUp) {
        if (generation != seenGeneration) {
            entries.clear();
            seenGeneration = generation;
        }
        auto found = entries.find(key);
        if (found == entries.end()) {
            found = entries.emplace(key, lookUp(key)).first;
        }
        return found->second;
    }

private:
    std::unordered_map<Key, Value> entries;
    std::size_t seenGeneration = 0;
};

}  // namespace KorvoGlue
