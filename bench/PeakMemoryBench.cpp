// Peak heap memory per byte of model text, for parsing alone and for a whole
// load (parse, analysis, sort, evaluation) of the generated model of N
// members. Every allocation of the program is counted, so the peak is exact.
// Prints, after the table, how the bytes per input byte grow against the
// smallest model (the reference) and what a load costs against parsing the
// same text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "GeneratedModel.h"
#include "HeapCounter.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"

namespace {

Korvo::DocPtr parse(const std::string& text) {
    Korvo::ErrorReporter reporter;
    return Korvo::Parser::parseDocument(text, "<no file>", reporter);
}

std::shared_ptr<Korvo::Core::Object> load(const std::string& text) {
    Korvo::Core::Api::KorvoContext ctx(std::vector<std::string>{});
    auto root = Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
    if (!root || ctx.hasErrors()) std::fprintf(stderr, "the generated model did not load cleanly\n");
    return root;
}

// Bytes per input byte, by benchmark and member count, for the summary.
std::map<std::string, std::map<long, double>> perByte;

template <typename Work>
void measure(benchmark::State& state, const char* name, Work work) {
    const std::string text = KorvoBench::generatedModel(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(work(text));
    const double bytes = static_cast<double>(peakBytesOf([&] { return work(text); }));
    const double ratio = bytes / static_cast<double>(text.size());
    perByte[name][state.range(0)] = ratio;
    state.counters["input_bytes"] = static_cast<double>(text.size());
    state.counters["peak_bytes"] = bytes;
    state.counters["peak_bytes_per_input_byte"] = ratio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void PeakMemoryParse(benchmark::State& state) { measure(state, "parse", parse); }
void PeakMemoryLoad(benchmark::State& state) { measure(state, "load", load); }

#define MEMBER_COUNTS ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(PeakMemoryParse) MEMBER_COUNTS;
BENCHMARK(PeakMemoryLoad) MEMBER_COUNTS->Iterations(1);

void printSummary() {
    for (const auto& [name, bySize] : perByte) {
        if (bySize.empty()) continue;
        const auto& [referenceSize, reference] = *bySize.begin();
        for (const auto& [size, ratio] : bySize) {
            std::printf("%s, %ld members: %.1f peak bytes per input byte, %.2f times the %ld-member reference\n",
                        name.c_str(), size, ratio, ratio / reference, referenceSize);
        }
    }
    const auto parses = perByte.find("parse");
    const auto loads = perByte.find("load");
    if (parses == perByte.end() || loads == perByte.end()) return;
    for (const auto& [size, ratio] : loads->second) {
        const auto parsed = parses->second.find(size);
        if (parsed != parses->second.end()) {
            std::printf("load against parse, %ld members: %.2f times the parse's peak\n", size,
                        ratio / parsed->second);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
