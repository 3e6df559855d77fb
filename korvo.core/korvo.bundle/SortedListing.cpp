#include "korvo.bundle/SortedListing.h"

#include <algorithm>

namespace Korvo::Bundle::Internal {

std::vector<std::filesystem::path> sortedListing(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace Korvo::Bundle::Internal
