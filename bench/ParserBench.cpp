// Lexing and parsing model text against parsing JSON with nlohmann::json:
// the same records written once as model text and once as JSON, each
// repeated to the same byte count, parsed (and freed) in one program. Prints
// the speed ratio and the bytes each parsed tree holds per text byte.

#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/Parser.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {


// One model with annotations, typed, nested and dotted members, a method and
// expressions of every kind.
std::string modelRecord(const std::string& n) {
    return "Robot" + n + " is Physics3D.Bodies.Body:\n"
           "    .zan_solver: \"direct\"\n"
           "    .zan_gain: -2.5e-3\n"
           "    mass is Real: 2.5 * " + n + " + 1\n"
           "    position: Math.Vec3(1, -2, (3 + " + n + ") / 4)\n"
           "    limits is Real[]: [-1.5, 1.5, 0.25, 0.75]\n"
           "    label is String: \"link of robot " + n + "\"\n"
           "    enabled is Bool: true\n"
           "    link becomes Physics3D.Bodies.Body:\n"
           "        mass: base.mass * 0.5\n"
           "        geometry.size: Math.Vec3(0.1, 0.2, 0.3).scaled(2)[0]\n"
           "    fn reach(x: Real, y: Math.Vec3) -> Real\n\n";
}

// The same record in JSON: objects for the model and its blocks, an object
// per typed value, operators and calls as objects over their operands.
std::string jsonRecord(const std::string& n) {
    return "\"Robot" + n + "\": {\n"
           "    \"is\": \"Physics3D.Bodies.Body\",\n"
           "    \"zan_solver\": \"direct\",\n"
           "    \"zan_gain\": -2.5e-3,\n"
           "    \"mass\": {\"is\": \"Real\", \"value\": {\"+\": [{\"*\": [2.5, " + n + "]}, 1]}},\n"
           "    \"position\": {\"call\": \"Math.Vec3\", \"arguments\": [1, -2, {\"/\": [{\"+\": [3, " + n + "]}, 4]}]},\n"
           "    \"limits\": {\"is\": \"Real[]\", \"value\": [-1.5, 1.5, 0.25, 0.75]},\n"
           "    \"label\": {\"is\": \"String\", \"value\": \"link of robot " + n + "\"},\n"
           "    \"enabled\": {\"is\": \"Bool\", \"value\": true},\n"
           "    \"link\": {\n"
           "        \"becomes\": \"Physics3D.Bodies.Body\",\n"
           "        \"mass\": {\"*\": [\"base.mass\", 0.5]},\n"
           "        \"geometry.size\": {\"index\": [{\"call\": \"scaled\", \"receiver\": {\"call\": \"Math.Vec3\", "
           "\"arguments\": [0.1, 0.2, 0.3]}, \"arguments\": [2]}, 0]}\n"
           "    },\n"
           "    \"reach\": {\"fn\": {\"x\": \"Real\", \"y\": \"Math.Vec3\"}, \"returns\": \"Real\"}\n"
           "}";
}

// Whole records up to about `bytes`.
std::string modelText(size_t bytes) {
    std::string out = "import \"Physics3D/Bodies.korvo\"\n\n";
    for (size_t i = 0; out.size() < bytes; ++i) out += modelRecord(std::to_string(i));
    return out;
}

// Whole records up to the byte count of the model text of `bytes`.
std::string jsonText(size_t bytes) {
    const size_t target = modelText(bytes).size();
    std::string out = "{\n";
    for (size_t i = 0; out.size() + 3 < target; ++i) out += (i ? ",\n" : "") + jsonRecord(std::to_string(i));
    return out + "\n}\n";
}

// Heap bytes in use, as the allocator counts them.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

template <typename Parse>
double treeBytesPerTextByte(const std::string& text, Parse parse) {
    malloc_trim(0);
    const size_t before = heapInUse();
    auto tree = parse(text);
    const size_t after = heapInUse();
    benchmark::DoNotOptimize(tree);
    return static_cast<double>(after - before) / static_cast<double>(text.size());
}

Korvo::DocPtr parseModel(const std::string& text) {
    Korvo::ErrorReporter reporter;
    auto doc = Korvo::Parser::parseDocument(text.data(), text.size(), "bench.korvo", reporter);
    if (reporter.getErrorCount() != 0) std::fprintf(stderr, "the generated model text has syntax errors\n");
    return doc;
}

void BM_KorvoLex(benchmark::State& state) {
    const std::string text = modelText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Korvo::ErrorReporter reporter;
        auto tokens = Korvo::Lexer::scan(text.data(), text.size(), "bench.korvo", reporter);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_KorvoLexAndParse(benchmark::State& state) {
    const std::string text = modelText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto doc = parseModel(text);
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["tree_bytes_per_text_byte"] = treeBytesPerTextByte(text, parseModel);
}

void BM_JsonAccept(benchmark::State& state) {
    const std::string text = jsonText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::accept(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JsonParse(benchmark::State& state) {
    const std::string text = jsonText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["tree_bytes_per_text_byte"] =
        treeBytesPerTextByte(text, [](const std::string& t) { return nlohmann::json::parse(t); });
}

// Text sizes: a large bundle document, a large model, an extreme one.
#define TEXT_SIZES ->Arg(100 * 1000)->Arg(1000 * 1000)->Arg(10 * 1000 * 1000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_KorvoLex) TEXT_SIZES;
BENCHMARK(BM_KorvoLexAndParse) TEXT_SIZES;
BENCHMARK(BM_JsonAccept) TEXT_SIZES;
BENCHMARK(BM_JsonParse) TEXT_SIZES;

// Prints the usual table, then the speed ratios of the model text to JSON.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the CPU time of each benchmark and size: the median when
    // repeated, else the single run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                cpuTime[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [key, time] : cpuTime) {
            if (key.first == "BM_KorvoLex") ratio("lexing against json::accept", key.second, "BM_JsonAccept", time);
            if (key.first == "BM_KorvoLexAndParse") {
                ratio("lexing and parsing against json::parse", key.second, "BM_JsonParse", time);
            }
        }
    }

private:
    // Equal byte counts, so the ratio of times is the ratio of speeds.
    void ratio(const char* what, const std::string& size, const std::string& theirs, double ours) {
        auto found = cpuTime.find({theirs, size});
        if (found != cpuTime.end()) {
            std::printf("speed ratio at %s bytes, %s: %.2f\n", size.c_str(), what, found->second / ours);
        }
    }

    std::map<std::pair<std::string, std::string>, double> cpuTime;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
