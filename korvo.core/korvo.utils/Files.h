#pragma once
// File reading and string helpers shared by the whole system.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Korvo::Internal {

// Separator of path lists (the bundle path).
static const std::string path_sep = ":";

// The most bytes a file read by name may hold: 256 MiB.
constexpr std::size_t maxFileSize = std::size_t(256) << 20;

// The file's bytes, without a leading UTF-8 byte order mark. Throws
// std::runtime_error "Failed to open file \"<path>\"" when it cannot be
// opened, and "Failed to read file \"<path>\": <why>" when it is not a
// regular file (a directory, a device, a pipe) or holds more than
// maxFileSize bytes; such a file is never read, nor waited for.
std::string fileGetContents(const std::filesystem::path& path);
// As above, for the path made absolute first.
std::string fileGetContents(const std::string& path);
std::string fileGetContents(const std::u32string& path);

// Leaves the stream after a UTF-8 byte order mark, or at its start.
void ignoreUTF8Bom(std::ifstream& stream);

std::string ltrim(std::string text);
std::string rtrim(std::string text);
std::string trim(std::string text);

// The parts from index start on, with the separator between neighbours.
std::string join(const std::vector<std::string>& parts, const std::string& separator, size_t start);

// The pieces between delimiters; empty pieces are kept.
std::vector<std::string> split(const std::string& text, const std::string& delimiter);
std::vector<std::string> split(const char* text, char delimiter);

}  // namespace Korvo::Internal
