#include "zan/TimeGovernor.h"

#include <spdlog/spdlog.h>

namespace zan {

TimeGovernor::TimeGovernor() = default;
TimeGovernor::~TimeGovernor() = default;

bool TimeGovernor::setTimeStep(Real step) {
    if (!(step > 0) || !isFinite(step)) {
        SPDLOG_ERROR("Time step {} is not a positive number; it stays {}", step, timeStep_);
        return false;
    }
    timeStep_ = step;
    return true;
}

} // namespace zan
