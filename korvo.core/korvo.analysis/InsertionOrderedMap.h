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
        if (position(key) != npos)
            return false;
        entries.emplace_back(key, std::move(value));
        if (!index.empty() || entries.size() > kScanned)
            indexFrom(index.empty() ? 0 : entries.size() - 1);
        return true;
    }

    // The value under the key, or a default-constructed one.
    Value find(const Key& key) const {
        const std::size_t at = position(key);
        return at == npos ? Value{} : entries[at].second;
    }

    bool contains(const Key& key) const { return position(key) != npos; }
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
    // Most maps hold a few entries: those are searched in order, without
    // hashing; a larger map is indexed by hash.
    static constexpr std::size_t kScanned = 8;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t position(const Key& key) const {
        if (index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key)
                    return i;
            return npos;
        }
        auto it = index.find(key);
        return it == index.end() ? npos : it->second;
    }

    void indexFrom(std::size_t first) {
        for (std::size_t i = first; i < entries.size(); ++i)
            index.emplace(entries[i].first, i);
    }

    std::vector<Entry> entries;
    std::unordered_map<Key, std::size_t, Hash> index;
};

}  // namespace Korvo::Internal
