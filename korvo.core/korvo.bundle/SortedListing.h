#pragma once
// Directory listings in sorted order, so discovery is the same on every machine.

#include <filesystem>
#include <vector>

namespace Korvo::Bundle::Internal {

// The paths of the directory's entries, sorted; errors throw.
std::vector<std::filesystem::path> sortedListing(const std::filesystem::path& directory);

} // namespace Korvo::Bundle::Internal
