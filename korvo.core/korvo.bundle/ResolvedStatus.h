#pragma once
// The file status that bundle discovery works with: links followed, and a
// link that cannot be resolved taken as absent.

#include <filesystem>

namespace Korvo::Bundle::Internal {

// The status of what the path names, following symbolic links. A link that
// cannot be resolved (it loops or points nowhere) can hold no bundle: it is
// logged as a warning and reads as not found. Other faults throw the
// file-system error.
std::filesystem::file_status resolvedStatus(const std::filesystem::path& path);

} // namespace Korvo::Bundle::Internal
