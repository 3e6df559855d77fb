#pragma once
// Test helper: the keys of a registry table, sorted, for comparing with the
// expected names.

#include <set>
#include <string>

namespace KorvoBundleTest {

template <typename Map>
std::set<std::string> keysOf(const Map& map) {
    std::set<std::string> keys;
    for (const auto& entry : map) {
        keys.insert(entry.first);
    }
    return keys;
}

}  // namespace KorvoBundleTest
