#pragma once
// How many times a benchmark that keeps its least disturbed run repeats
// its runs: five, or KORVO_BENCH_ROUNDS when set, so that a run under
// valgrind --tool=callgrind can measure one round of each.

#include <cstdlib>

namespace KorvoBench {

inline int benchRounds() {
    const char* set = std::getenv("KORVO_BENCH_ROUNDS");
    const int rounds = set ? std::atoi(set) : 0;
    return rounds > 0 ? rounds : 5;
}

}  // namespace KorvoBench
