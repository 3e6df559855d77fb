#pragma once
// The usual console table, keeping the CPU and real time of each benchmark
// and argument (the median when repeated, else the single run) for a
// summary that a subclass prints after the table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KorvoBench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    using Key = std::pair<std::string, std::string>;  // function name, arguments

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                cpuTime[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedCPUTime();
                wallTime[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        summarize();
    }

    // Runs the benchmarks the command line selects, reporting through `reporter`.
    static int run(int argc, char** argv, MedianReporter& reporter) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    }

protected:
    virtual void summarize() = 0;

    // The time kept for the benchmark, or null when it did not run.
    const double* time(const std::string& function, const std::string& args = "") const {
        auto found = cpuTime.find({function, args});
        return found == cpuTime.end() ? nullptr : &found->second;
    }
    // The real time, for what runs outside this process's CPU time.
    const double* realTime(const std::string& function, const std::string& args = "") const {
        auto found = wallTime.find({function, args});
        return found == wallTime.end() ? nullptr : &found->second;
    }
    const std::map<Key, double>& times() const { return cpuTime; }

private:
    std::map<Key, double> cpuTime;
    std::map<Key, double> wallTime;
};

}  // namespace KorvoBench
