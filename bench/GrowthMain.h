#pragma once
// The main of a benchmark that measures growth: runs the benchmarks with the
// log off, then prints how each series of figures grew with its size.

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <map>
#include <string>

#include "GrowthExponent.h"

namespace KorvoBench {

inline int runThenPrintGrowth(int argc, char** argv, const std::map<std::string, std::map<long, double>>& figures,
                              const char* what) {
    spdlog::set_level(spdlog::level::off);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGrowth(figures, what);
    return 0;
}

}  // namespace KorvoBench
