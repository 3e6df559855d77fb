/*
 * Follows links with the non-throwing fs::status, then either returns the status, logs an
 * unresolvable link and reports it as not found, or throws.
 */
#include "korvo.bundle/ResolvedStatus.h"

#include <system_error>

#include <spdlog/spdlog.h>

namespace fs = std::filesystem;

namespace Korvo::Bundle::Internal {

namespace {

fs::file_status unresolvable(const fs::path& path, const std::string& reason) {
    SPDLOG_WARN("Ignoring {}: the link cannot be resolved ({})", path.string(), reason);
    return fs::file_status(fs::file_type::not_found);
}

bool isLink(const fs::path& path) {
    std::error_code ignored;
    return fs::is_symlink(fs::symlink_status(path, ignored));
}

} // namespace

fs::file_status resolvedStatus(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested first, because the general error check below would throw for a looping link.
    if (error == std::errc::too_many_symbolic_link_levels) {
        return unresolvable(path, error.message());
    }
    if (error && status.type() != fs::file_type::not_found) {
        throw fs::filesystem_error("status", path, error);
    }
    // A dangling link and a plain missing path both read as not_found; only the link is warned
    // about.
    if (status.type() == fs::file_type::not_found && isLink(path)) {
        return unresolvable(path, "its target does not exist");
    }
    return status;
}

} // namespace Korvo::Bundle::Internal
