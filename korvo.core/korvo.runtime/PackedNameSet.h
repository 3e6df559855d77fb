#pragma once
// A small set of names kept in one buffer, each name after its length, in
// the order first inserted. An object marks the few members that hold
// defaults this way: one string of its own instead of a string per name and
// a table of them, and a search that compares lengths before any text.

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvo::Core {

class PackedNameSet {
public:
    bool contains(std::string_view name) const;
    // Adds the name when absent; true when added.
    bool insert(std::string_view name);
    bool empty() const { return packed.empty(); }

    // Calls visit(std::string_view) for each name, in insertion order.
    template <typename Visit>
    void forEach(Visit visit) const {
        std::size_t at = 0;
        while (at < packed.size()) {
            const std::size_t length = readLength(at);
            visit(std::string_view(packed).substr(at, length));
            at += length;
        }
    }

private:
    // Room taken when the names outgrow the string's own: most objects hold
    // a few short names, in 8 to 63 bytes.
    static constexpr std::size_t kRoom = 63;

    // A length is written in 7-bit groups, low group first, the high bit of
    // a byte set when another follows; member names take one byte.
    void appendLength(std::size_t length);
    // Reads the length at `at` and moves `at` past it.
    std::size_t readLength(std::size_t& at) const;
    // The rest of a length whose first byte had its high bit set.
    static std::size_t readLongLength(std::size_t first, const char*& at);

    std::string packed;
};

}  // namespace Korvo::Core
