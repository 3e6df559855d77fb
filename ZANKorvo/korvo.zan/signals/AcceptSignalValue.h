#pragma once
// The check that every value bound for the engine by a signal passes, from
// a script or from the remote control alike: a value that is not a finite
// number would make every later step of the simulation fail (NaN) or drive
// a joint without bound (an infinity), so it is refused with a warning and
// applied nowhere.

#include <spdlog/spdlog.h>

#include <cmath>
#include <utility>

namespace KorvoZan::Internal {

// True for a finite value. Otherwise warns "<carrier> holds <value>, which
// is not a finite number - will not propagate signal!", where `carrier()`
// names what brought the value and where it was going, and returns false.
template <typename Carrier>
bool acceptSignalValue(double value, Carrier&& carrier) {
    if (std::isfinite(value)) {
        return true;
    }
    SPDLOG_WARN("{} holds {}, which is not a finite number - will not propagate signal!",
                std::forward<Carrier>(carrier)(), value);
    return false;
}

}  // namespace KorvoZan::Internal
