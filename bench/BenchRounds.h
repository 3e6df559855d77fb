#pragma once
// How many times a benchmark that keeps its least disturbed run repeats
// its runs: five, or KORVO_BENCH_ROUNDS when set, so that a run under
// valgrind --tool=callgrind can measure one round of each.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <vector>

namespace KorvoBench {

inline int benchRounds() {
    const char* set = std::getenv("KORVO_BENCH_ROUNDS");
    const int rounds = set ? std::atoi(set) : 0;
    return rounds > 0 ? rounds : 5;
}

// The seconds of each run of each measurement: the measurements run in
// turn, `rounds` times, so that a change of the machine's load falls on all.
using Samples = std::vector<std::vector<double>>;
inline Samples runRounds(const std::vector<std::function<double()>>& measurements, int rounds) {
    Samples seconds(measurements.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < measurements.size(); ++i) {
            seconds[i].push_back(measurements[i]());
        }
    }
    return seconds;
}

// The fastest run, the least disturbed.
inline double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// The fastest of benchRounds() runs of each measurement, run in turn.
inline std::vector<double> fastestOfEach(const std::vector<std::function<double()>>& measurements) {
    std::vector<double> best;
    for (const auto& runs : runRounds(measurements, benchRounds())) {
        best.push_back(fastest(runs));
    }
    return best;
}

}  // namespace KorvoBench
