/*
 * Turns object names into identifiers and remembers them by UUID, so that later references can be
 * resolved with lookupId. An object must therefore be registered before it is looked up.
 */
#include "korvo.zan/export/EnsureUniqueId.h"

#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace KorvoZan {

std::string sanitizedName(const std::string& name) {
    std::string result = name;
    for (char& c : result) {
        // A line feed or a backquote cannot stand in a written name either:
        // the printer would write "_" for it, after the names were made unique.
        if (c == '.' || c == '\n' || c == '`') {
            c = '_';
        }
    }
    return result;
}

std::string EnsureUniqueId::ensureUniqueId(const std::string& name, const zan::Uuid& uuid,
                                           std::unordered_set<std::string>& names) {
    const std::string uuidText = uuid.str();
    if (name.empty()) {
        SPDLOG_TRACE("Adding name {} to UUID {}", uuidText, uuidText);
        ids_by_uuid.emplace(uuidText, uuidText);
        return uuidText;
    }
    // Checked before the name set is touched, so a throw leaves both tables as they were.
    if (ids_by_uuid.count(uuidText) != 0) {
        throw std::runtime_error(fmt::format("UUID {} used twice", uuidText));
    }
    std::string id = sanitizedName(name);
    // "a.b" and "a_b" both become "a_b", so the second gets "a_b_" and its UUID. That longer form
    // is not put into names; a caller that needs it reserved inserts it itself.
    if (names.count(id) != 0) {
        id += "_" + uuidText;
    } else {
        names.insert(id);
    }
    SPDLOG_TRACE("Adding name {} to UUID {}", id, uuidText);
    ids_by_uuid.emplace(uuidText, id);
    return id;
}

std::string EnsureUniqueId::lookupId(const zan::Uuid& uuid) {
    const std::string uuidText = uuid.str();
    SPDLOG_TRACE("Lookup up UUID {}", uuidText);
    auto found = ids_by_uuid.find(uuidText);
    if (found == ids_by_uuid.end()) {
        throw std::runtime_error(fmt::format("UUID {} not found in names map", uuidText));
    }
    return found->second;
}

// The set of names belongs to the caller and must be cleared separately.
void EnsureUniqueId::clear() { ids_by_uuid.clear(); }

}  // namespace KorvoZan
