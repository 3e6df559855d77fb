#pragma once
// How a benchmark's figure grows with the size of its input, as an exponent
// of the size (1 is linear, 2 quadratic): between two sizes, from each
// measured size to the next, and a summary line for each series of
// seconds by size; and the least figure of the runs at each size.

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

namespace KorvoBench {

// Keeps `value` as the figure of `size` when it is the least measured there
// yet: the least disturbed run.
inline void keepLeast(std::map<long, double>& bySize, long size, double value) {
    auto [entry, added] = bySize.try_emplace(size, value);
    if (!added && value < entry->second) entry->second = value;
}

inline double growthExponent(long fromSize, double fromValue, long toSize, double toValue) {
    return std::log(toValue / fromValue) / std::log(double(toSize) / double(fromSize));
}

// "100-200: 1.02, 200-500: 0.98" for the figures by size.
inline std::string stepwiseGrowth(const std::map<long, double>& bySize) {
    std::string steps;
    if (bySize.empty()) return steps;
    for (auto previous = bySize.begin(), next = std::next(previous); next != bySize.end(); previous = next++) {
        char step[96];
        std::snprintf(step, sizeof step, "%s%ld-%ld: %.2f", steps.empty() ? "" : ", ", previous->first, next->first,
                      growthExponent(previous->first, previous->second, next->first, next->second));
        steps += step;
    }
    return steps;
}

// "<series>, 100 to 2000 (0.00073 s to 0.294 s): <what> grows as N^2.00
// (100-200: 1.96, ...)" for each series of at least two sizes.
inline void printGrowth(const std::map<std::string, std::map<long, double>>& secondsBySeries, const char* what) {
    for (const auto& [series, bySize] : secondsBySeries) {
        if (bySize.size() < 2) continue;
        const auto& first = *bySize.begin();
        const auto& last = *bySize.rbegin();
        std::printf("%s, %ld to %ld (%.3g s to %.3g s): %s grows as N^%.2f (%s)\n", series.c_str(), first.first,
                    last.first, first.second, last.second, what,
                    growthExponent(first.first, first.second, last.first, last.second), stepwiseGrowth(bySize).c_str());
    }
}

}  // namespace KorvoBench
