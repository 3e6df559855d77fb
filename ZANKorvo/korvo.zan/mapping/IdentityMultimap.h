#pragma once
// A multimap keyed by object identity that keeps every entry it is given, so
// one key may lead to several values. It holds its keys alive, and a lookup
// lists a key's values from the most recently added to the oldest.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KorvoZan::Internal {

template <typename Key, typename Value>
class IdentityMultimap {
public:
    void insert(const std::shared_ptr<Key>& key, Value value) {
        auto& bucket = buckets[key.get()];
        bucket.key = key;
        bucket.values.push_back(std::move(value));
        ++count;
    }

    // The key's values, newest first; empty for a key without entries.
    std::vector<Value> find(const Key* key) const {
        auto it = buckets.find(key);
        if (it == buckets.end()) {
            return {};
        }
        return std::vector<Value>(it->second.values.rbegin(), it->second.values.rend());
    }

    std::size_t size() const { return count; }

private:
    struct Bucket {
        std::shared_ptr<Key> key;
        std::vector<Value> values;
    };

    // Only looked up by key, never walked, so its order does not matter.
    std::unordered_map<const Key*, Bucket> buckets;
    std::size_t count = 0;
};

}  // namespace KorvoZan::Internal
