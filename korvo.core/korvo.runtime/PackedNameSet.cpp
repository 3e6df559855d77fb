#include "korvo.runtime/PackedNameSet.h"

#include <cstring>

namespace Korvo::Core {

PackedNameSet::PackedNameSet(const PackedNameSet& other)
    : packed(other.packed), many(other.many ? std::make_unique<Table>(*other.many) : nullptr) {}

PackedNameSet& PackedNameSet::operator=(const PackedNameSet& other) {
    if (this != &other) {
        packed = other.packed;
        many = other.many ? std::make_unique<Table>(*other.many) : nullptr;
    }
    return *this;
}

PackedNameSet::~PackedNameSet() = default;

bool PackedNameSet::contains(std::string_view name) const {
    return many ? many->lookupAs(name) != nullptr : packedContains(name);
}

bool PackedNameSet::packedContains(std::string_view name) const {
    // Read in place: a set is asked once per default an object takes, and
    // most of its lengths differ from the name's, so the text is seldom compared.
    const char* at = packed.data();
    const char* const end = at + packed.size();
    while (at < end) {
        const std::size_t length = static_cast<unsigned char>(*at++);
        if (length == name.size() && std::memcmp(at, name.data(), length) == 0)
            return true;
        at += length;
    }
    return false;
}

bool PackedNameSet::insert(std::string_view name) {
    if (contains(name))
        return false;
    if (!many && packed.size() + 1 + name.size() > kRoom)
        spill();
    if (many) {
        many->insertAbsent(std::string(name), true);
        return true;
    }
    // A name or two fit in the string itself; past that, room for all the
    // buffer holds at once, not by doubling from there.
    if (packed.size() + 1 + name.size() > packed.capacity())
        packed.reserve(kRoom);
    packed.push_back(static_cast<char>(name.size()));
    packed.append(name);
    return true;
}

void PackedNameSet::spill() {
    auto table = std::make_unique<Table>();
    forEach([&](std::string_view name) { table->insertAbsent(std::string(name), true); });
    many = std::move(table);
    packed = std::string();
}

}  // namespace Korvo::Core
