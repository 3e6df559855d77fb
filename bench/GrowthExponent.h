#pragma once
// How a benchmark's figure grows with the size of its input, as an exponent
// of the size (1 is linear, 2 quadratic): between two sizes, and from each
// measured size to the next.

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

namespace KorvoBench {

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

}  // namespace KorvoBench
