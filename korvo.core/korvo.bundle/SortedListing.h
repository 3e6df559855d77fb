#pragma once
// Directory listings in sorted order, so discovery is the same on every machine.

#include <filesystem>
#include <vector>

namespace Korvo::Bundle::Internal {

// The entries of the directory, sorted by path; each keeps the file type the
// listing gave, so that a walk asks the file system again only for links.
// Errors throw.
std::vector<std::filesystem::directory_entry> sortedEntries(const std::filesystem::path& directory);

// The paths of the directory's entries, sorted; errors throw.
std::vector<std::filesystem::path> sortedListing(const std::filesystem::path& directory);

} // namespace Korvo::Bundle::Internal
