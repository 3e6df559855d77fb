#pragma once
// A table of native entries under text keys that copies cheaply: a copy
// shares the entries until one side changes them, and only then takes a
// table of its own. Every load starts from a copy of the standard
// registries, and hardly any changes it.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Korvo::Core {

template <typename Entry>
class Registry {
public:
    using Map = std::unordered_map<std::string, Entry>;
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;  // entries change through the operations below only

    const_iterator begin() const { return read().begin(); }
    const_iterator end() const { return read().end(); }
    const_iterator find(const std::string& key) const { return read().find(key); }
    std::size_t count(const std::string& key) const { return read().count(key); }
    const Entry& at(const std::string& key) const { return read().at(key); }
    bool empty() const { return read().empty(); }
    std::size_t size() const { return read().size(); }

    Entry& operator[](const std::string& key) { return write()[key]; }
    template <typename... Args>
    std::pair<const_iterator, bool> emplace(Args&&... args) {
        return write().emplace(std::forward<Args>(args)...);
    }
    std::pair<const_iterator, bool> insert(const value_type& entry) { return write().insert(entry); }
    std::size_t erase(const std::string& key) { return write().erase(key); }

    friend bool operator==(const Registry& a, const Registry& b) {
        return a.entries == b.entries || a.read() == b.read();
    }
    friend bool operator!=(const Registry& a, const Registry& b) { return !(a == b); }

private:
    const Map& read() const {
        static const Map none;
        return entries ? *entries : none;
    }

    // A table shared with a copy is copied before it changes.
    Map& write() {
        if (!entries)
            entries = std::make_shared<Map>();
        else if (entries.use_count() > 1)
            entries = std::make_shared<Map>(*entries);
        return *entries;
    }

    std::shared_ptr<Map> entries;
};

}  // namespace Korvo::Core
