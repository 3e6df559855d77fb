/*
 * Keeps the time step and current time, replacing either only with a value that passes its check.
 */
#include "zan/TimeGovernor.h"

#include <spdlog/spdlog.h>

namespace zan {

TimeGovernor::TimeGovernor() = default;
TimeGovernor::~TimeGovernor() = default;

bool TimeGovernor::setTimeStep(Real step) {
    // Written as !(step > 0) so that NaN, which fails every comparison, is refused too; isFinite
    // then stops infinity.
    if (!(step > 0) || !isFinite(step)) {
        SPDLOG_ERROR("Time step {} is not a positive number; it stays {}", step, timeStep_);
        return false;
    }
    timeStep_ = step;
    return true;
}

bool TimeGovernor::setTimeStamp(TimeStamp time) {
    if (!isFinite(time)) {
        SPDLOG_ERROR("Time {} is not a finite number; it stays {}", time, timeStamp_);
        return false;
    }
    timeStamp_ = time;
    return true;
}

} // namespace zan
