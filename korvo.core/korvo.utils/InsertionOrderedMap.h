#pragma once
// A hash map that iterates in insertion order, so that every walk over it
// (symbol-tree roots, children and annotation paths; an object's members)
// gives the same order on every run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Korvo::Internal {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Inserts when the key is absent; an existing entry stays. True when inserted.
    bool insert(const Key& key, Value value) {
        const std::size_t size = entries.size();
        lookupOrInsert(key, [&] { return std::move(value); });
        return entries.size() != size;
    }

    // The value under the key; when absent, first inserts make().
    template <typename Make>
    const Value& lookupOrInsert(const Key& key, Make make) {
        return lookupOrInsertAs(key, make);
    }

    // lookupOrInsert by a key of another type that compares with Key and
    // whose std::hash equals Key's (a string view for string keys): a Key is
    // made only to insert.
    template <typename LookupKey, typename Make>
    const Value& lookupOrInsertAs(const LookupKey& key, Make make) {
        return lookupOrInsertKeeping(key, [](const LookupKey& absent) { return Key(absent); }, make);
    }

    // lookupOrInsertAs where the key to insert is keep(key): a map whose
    // keys view text kept elsewhere has keep copy the text there first.
    template <typename LookupKey, typename Keep, typename Make>
    const Value& lookupOrInsertKeeping(const LookupKey& key, Keep keep, Make make) {
        const std::uint32_t hash = slots.empty() ? 0 : mix(hashOf(key));
        const std::size_t at = position(key, hash);
        if (at != npos)
            return entries[at].second;
        Key kept = keep(key);
        entries.emplace_back(std::move(kept), make());
        index(hash);
        return entries.back().second;
    }

    // Inserts a key the caller knows is absent, without searching for it.
    void insertAbsent(const Key& key, Value value) {
        entries.emplace_back(key, std::move(value));
        index(slots.empty() ? 0 : mix(Hash{}(entries.back().first)));
    }

    // Holds the source's keys in its order, each with make(its value there),
    // in place of all it held; the source's index serves as is, the keys
    // and their positions being the same.
    template <typename Make>
    void assignKeysOf(const InsertionOrderedMap& source, Make make) {
        entries.clear();
        entries.reserve(source.entries.size());
        for (const auto& [key, value] : source.entries)
            entries.emplace_back(key, make(value));
        slots = source.slots;
    }

    // The value under the key, or a default-constructed one.
    Value find(const Key& key) const {
        const Value* value = lookup(key);
        return value ? *value : Value{};
    }

    // The value under the key, without a copy; null when absent.
    const Value* lookup(const Key& key) const { return lookupAs(key); }
    // lookup by a key of another type, as lookupOrInsertAs takes it.
    template <typename LookupKey>
    const Value* lookupAs(const LookupKey& key) const {
        const std::size_t at = position(key, slots.empty() ? 0 : mix(hashOf(key)));
        return at == npos ? nullptr : &entries[at].second;
    }
    Value* lookup(const Key& key) {
        return const_cast<Value*>(static_cast<const InsertionOrderedMap&>(*this).lookup(key));
    }

    // Room for n entries in all, made at once.
    void reserve(std::size_t n) { entries.reserve(n); }

    bool contains(const Key& key) const { return lookup(key) != nullptr; }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    void clear() {
        // Release in reverse order of insertion, like a stack of owners.
        while (!entries.empty())
            entries.pop_back();
        slots.clear();
    }

private:
    // Most maps hold a few entries: those are searched in order, without
    // hashing. A larger map is indexed by an open-addressed table of slots,
    // each the entry's position + 1 (0 when free) beside the low bits of its
    // key's hash; the table is kept at most half full.
    static constexpr std::size_t kScanned = 8;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Slot {
        std::uint32_t position = 0;
        std::uint32_t hash = 0;
    };

    // The low bits of a hash spread over all its bits: a pointer's hash is
    // its address, whose lowest bits are always zero.
    static std::uint32_t mix(std::size_t hash) {
        std::uint64_t h = hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::uint32_t>(h);
    }

    template <typename LookupKey>
    static std::size_t hashOf(const LookupKey& key) {
        if constexpr (std::is_same_v<LookupKey, Key>)
            return Hash{}(key);
        else
            return std::hash<LookupKey>{}(key);
    }

    template <typename LookupKey>
    std::size_t position(const LookupKey& key, std::uint32_t hash) const {
        if (slots.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key)
                    return i;
            return npos;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.position == 0)
                return npos;
            if (slot.hash == hash && entries[slot.position - 1].first == key)
                return slot.position - 1;
        }
    }

    // Indexes the entry just appended, whose key has the given mixed hash
    // (unused while the map is searched in order).
    void index(std::uint32_t hash) {
        if (!slots.empty() && entries.size() * 2 <= slots.size())
            place(hash, entries.size() - 1);
        else if (!slots.empty() || entries.size() > kScanned)
            rebuild();
    }

    void place(std::uint32_t hash, std::size_t at) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash & mask;
        while (slots[i].position != 0)
            i = (i + 1) & mask;
        slots[i] = Slot{static_cast<std::uint32_t>(at + 1), hash};
    }

    void rebuild() {
        std::size_t capacity = 16;
        while (capacity < entries.size() * 4)
            capacity *= 2;
        slots.assign(capacity, Slot{});
        for (std::size_t at = 0; at < entries.size(); ++at)
            place(mix(Hash{}(entries[at].first)), at);
    }

    std::vector<Entry> entries;
    std::vector<Slot> slots;
};

}  // namespace Korvo::Internal
