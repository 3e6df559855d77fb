#include "korvo.bundle/SortedListing.h"

#include <algorithm>

namespace Korvo::Bundle::Internal {

std::vector<std::filesystem::directory_entry> sortedEntries(const std::filesystem::path& directory) {
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        entries.push_back(entry);
    }
    // Entries of one directory differ in their last component alone, which
    // their whole texts compare as the paths would, and faster.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().native() < b.path().native(); });
    return entries;
}

std::vector<std::filesystem::path> sortedListing(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : sortedEntries(directory)) {
        paths.push_back(entry.path());
    }
    return paths;
}

} // namespace Korvo::Bundle::Internal
