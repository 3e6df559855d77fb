// The scene export's names: engine names and UUIDs as identifiers.

#include <spdlog/spdlog.h>

#include "korvo.zan/export/ZanToKorvoMapper.h"

namespace KorvoZan {

// Only the engine's name is sanitized; the UUID is returned as its text.
std::string ZanToKorvoMapper::nameOrUuid(const zan::Name& name, const zan::Uuid& uuid) const {
    return name.empty() ? uuid.str() : sanitizedName(name.str());
}

// The index tells apart the shapes of one name, as in wheel_0 and wheel_1. A UUID needs no index.
std::string ZanToKorvoMapper::nameWithIndexOrUuid(const zan::Name& name, std::size_t index,
                                                  const zan::Uuid& uuid) const {
    return name.empty() ? uuid.str() : sanitizedName(name.str()) + "_" + std::to_string(index);
}

// Checks the models and the claimed identifiers but reserves nothing, so two calls without a claim
// in between can return the same name.
std::string ZanToKorvoMapper::uniqueModelName(const zan::Name& name, const zan::Uuid& uuid) {
    if (name.empty()) {
        return uuid.str();
    }
    const std::string plain = sanitizedName(name.str());
    if (models_by_name.count(plain) == 0 && used_identifiers.count(plain) == 0) {
        return plain;
    }
    const std::string fallback = plain + "_" + uuid.str();
    SPDLOG_WARN("Duplicate model name detected for {}, falling back to {}", plain, fallback);
    return fallback;
}

}  // namespace KorvoZan
