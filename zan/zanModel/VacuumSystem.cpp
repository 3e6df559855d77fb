/*
 * Keeps the vacuum level within 0 to 1, at construction and on later changes alike.
 */
#include "zanModel/VacuumSystem.h"

#include <spdlog/spdlog.h>

namespace zanModel {

VacuumSystem::VacuumSystem(zan::Real vacuumLevel) {
    setVacuumLevel(vacuumLevel);
}

VacuumSystem::~VacuumSystem() = default;

bool VacuumSystem::setVacuumLevel(zan::Real level) {
    // Negated so that NaN, which fails both comparisons, is refused too.
    if (!(level >= 0 && level <= 1)) {
        SPDLOG_ERROR("Vacuum level {} of vacuum system {} is not between 0 and 1 and is refused", level,
                     getName().str());
        return false;
    }
    level_ = level;
    return true;
}

} // namespace zanModel
