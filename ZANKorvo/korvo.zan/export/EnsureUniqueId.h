#pragma once
// The identifiers of one scene export: one per engine UUID, made from the
// object's name with every "." turned into "_", and made unique against the
// names handed out so far by appending "_" and the UUID text. An unnamed
// object is known by its UUID text.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "zan/Uuid.h"

namespace KorvoZan {

class EnsureUniqueId {
public:
    // Registers the UUID and returns its identifier. `names` holds the
    // plain names given out so far and takes this one when it is new. A
    // named object whose UUID is registered already throws
    // std::runtime_error "UUID <uuid> used twice".
    std::string ensureUniqueId(const std::string& name, const zan::Uuid& uuid, std::unordered_set<std::string>& names);
    // The identifier registered for the UUID; throws std::runtime_error
    // "UUID <uuid> not found in names map" for one that is not.
    std::string lookupId(const zan::Uuid& uuid);
    void clear();

private:
    std::unordered_map<std::string, std::string> ids_by_uuid;
};

// The name with every "." replaced by "_", and every line feed and
// backquote, which no written name can hold.
std::string sanitizedName(const std::string& name);

}  // namespace KorvoZan
