#pragma once
// CPU seconds of the calling thread, so that time given to other processes
// on a shared machine is not counted.

#include <ctime>

namespace KorvoBench {

inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace KorvoBench
