#pragma once
// A set of names in the order first inserted. An object marks the few
// members that hold defaults this way: a few short names sit in one buffer,
// each after its length, so most objects keep no string per name and no
// table of them, and a search compares lengths before any text. Names that
// outgrow the buffer move, in order, to a hashed table, so that an object
// with many defaults (a model of many members) is not searched name by name.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Core {

class PackedNameSet {
public:
    PackedNameSet() = default;
    PackedNameSet(const PackedNameSet& other);
    PackedNameSet& operator=(const PackedNameSet& other);
    PackedNameSet(PackedNameSet&&) noexcept = default;
    PackedNameSet& operator=(PackedNameSet&&) noexcept = default;
    ~PackedNameSet();

    bool contains(std::string_view name) const;
    // Adds the name when absent; true when added.
    bool insert(std::string_view name);
    bool empty() const { return packed.empty() && !many; }

    // Calls visit(std::string_view) for each name, in insertion order.
    template <typename Visit>
    void forEach(Visit visit) const {
        if (many) {
            for (const auto& entry : *many) visit(std::string_view(entry.first));
            return;
        }
        for (std::size_t at = 0; at < packed.size();) {
            const std::size_t length = static_cast<unsigned char>(packed[at++]);
            visit(std::string_view(packed).substr(at, length));
            at += length;
        }
    }

private:
    using Table = Internal::InsertionOrderedMap<std::string, bool>;

    // The buffer's most bytes: most objects hold a few short names, in 8 to
    // 63 bytes, and each length then takes one byte.
    static constexpr std::size_t kRoom = 63;

    bool packedContains(std::string_view name) const;
    // Moves the buffer's names, in order, to the table.
    void spill();

    std::string packed;
    // The names once they outgrew the buffer, which is then empty.
    std::unique_ptr<Table> many;
};

}  // namespace Korvo::Core
