#pragma once
// Reading a file the engine was given by name: scene files and meshes come
// from other people's tools, so only a regular file of bounded size is read,
// through the one descriptor it was checked on. A device, a pipe or a
// directory is refused before anything is read, and never blocks.

#include <cstddef>
#include <string>

namespace zan::Internal {

// The most bytes a file read by name may hold: 256 MiB.
constexpr std::size_t MaxFileSize = std::size_t(256) << 20;

// The whole file into `contents`. False, with why in `error` (the system's
// word for it, such as "No such file or directory", or "it is not a regular
// file", "it is larger than 256 MiB"), when it cannot be read.
bool readRegularFile(const std::string& path, std::string& contents, std::string& error);

} // namespace zan::Internal
