/*
 * Checks the contact reduction, the one value of these properties that can be refused.
 */
#include "zanVehicle/TrackInternalMergeProperties.h"

#include <spdlog/spdlog.h>

namespace zanVehicle {

TrackInternalMergeProperties::TrackInternalMergeProperties() = default;

TrackInternalMergeProperties::~TrackInternalMergeProperties() = default;

bool TrackInternalMergeProperties::setContactReduction(int reduction) {
    if (reduction < NONE || reduction > AGGRESSIVE) {
        SPDLOG_ERROR("Contact reduction {} is not 0 to 3 and is refused", reduction);
        return false;
    }
    // Reached only for 0 to 3, so a refused 4 leaves the earlier setting in place.
    contactReduction_ = reduction;
    return true;
}

} // namespace zanVehicle
