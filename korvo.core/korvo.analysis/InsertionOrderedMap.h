#pragma once
// A hash map that iterates in insertion order, so that every walk over the
// symbol tree (roots, children, annotation paths) gives the same order on
// every run.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvo::Internal {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    // Inserts when the key is absent; an existing entry stays. True when inserted.
    bool insert(const Key& key, Value value) {
        auto [it, inserted] = index.emplace(key, entries.size());
        if (inserted)
            entries.emplace_back(key, std::move(value));
        return inserted;
    }

    // The value under the key, or a default-constructed one.
    Value find(const Key& key) const {
        auto it = index.find(key);
        return it == index.end() ? Value{} : entries[it->second].second;
    }

    bool contains(const Key& key) const { return index.count(key) != 0; }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    typename std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries.end(); }

    void clear() {
        // Release in reverse order of insertion, like a stack of owners.
        while (!entries.empty())
            entries.pop_back();
        index.clear();
    }

private:
    std::vector<Entry> entries;
    std::unordered_map<Key, std::size_t, Hash> index;
};

}  // namespace Korvo::Internal
