// Lexing and parsing model text against parsing JSON with nlohmann::json:
// the same records written once as model text and once as JSON, each
// repeated to the same byte count, parsed (and freed) in one program. Prints
// the speed ratio and the bytes each parsed tree holds per text byte; the
// same figure for the example model and for the standard bundles' documents,
// each parsed as a document of its own.

#include "MedianReporter.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/Parser.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

// The heap blocks taken while `counting` is set, each with the allocator's
// header: the allocator's own totals would miss blocks it hands out again
// from its per-thread caches.
bool counting = false;
long long countedBytes = 0;

long long chunkBytes(void* block) {
    return static_cast<long long>(malloc_usable_size(block) + sizeof(size_t));
}

}  // namespace

void* operator new(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    if (counting) countedBytes += chunkBytes(block);
    return block;
}
void operator delete(void* block) noexcept {
    if (block && counting) countedBytes -= chunkBytes(block);
    std::free(block);
}
void operator delete(void* block, size_t) noexcept { operator delete(block); }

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

// Nodes are placed in chunks shared from one parse to the next, so a chunk
// counts as the bytes placed in it rather than as a heap block.
template <typename Parse>
double treeBytesPerTextByte(size_t textBytes, Parse parse) {
    const auto before = Korvo::NodePool::usage();
    countedBytes = 0;
    counting = true;
    auto tree = parse();
    counting = false;
    const auto after = Korvo::NodePool::usage();
    benchmark::DoNotOptimize(tree);
    const auto placed = static_cast<long long>(after.bytesPlaced - before.bytesPlaced);
    const auto chunks = static_cast<long long>(after.chunkBytes - before.chunkBytes);
    return static_cast<double>(countedBytes - chunks + placed) / static_cast<double>(textBytes);
}

template <typename Parse>
double treeBytesPerTextByte(const std::string& text, Parse parse) {
    return treeBytesPerTextByte(text.size(), [&] { return parse(text); });
}

Korvo::DocPtr parseFile(const std::string& text, const std::string& sourceId) {
    Korvo::ErrorReporter reporter;
    auto doc = Korvo::Parser::parseDocument(text.data(), text.size(), sourceId, reporter);
    if (reporter.getErrorCount() != 0) std::fprintf(stderr, "%s has syntax errors\n", sourceId.c_str());
    return doc;
}

Korvo::DocPtr parseModel(const std::string& text) {
    return parseFile(text, "bench.korvo");
}

// The model files under `path` (a file or a directory), in path order, by path.
std::vector<std::pair<std::string, std::string>> modelFiles(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> paths{path};
    if (std::filesystem::is_directory(path)) {
        paths.clear();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.path().extension() == ".korvo") paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : paths) {
        std::ifstream in(file, std::ios::binary);
        files.emplace_back(file.string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

// Parses the example (0) or the standard bundles' documents (1), each file a
// document of its own; the tree figure holds all of them at once.
void BM_KorvoParseFiles(benchmark::State& state) {
    const auto files = modelFiles(state.range(0) == 0 ? std::string(KORVO_SOURCE_DIR) + "/examples/models/driveline.korvo"
                                                      : std::string(KORVO_SOURCE_DIR) + "/bundles");
    size_t bytes = 0;
    for (const auto& file : files) bytes += file.second.size();
    auto parseAll = [&] {
        std::vector<Korvo::DocPtr> documents;
        for (const auto& [path, text] : files) documents.push_back(parseFile(text, path));
        return documents;
    };
    for (auto _ : state) benchmark::DoNotOptimize(parseAll());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["tree_bytes_per_text_byte"] = treeBytesPerTextByte(bytes, parseAll);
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

// The two parses in turn, each timed on its own, so that both meet the
// machine in the same state: on a shared machine whose speed drifts from
// second to second, separate benchmarks can disagree by more than the gap
// they measure. Counters: the median time of each, and json::parse's over
// ours (above 1 is faster than json::parse).
double median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_PairedLexAndParseAgainstJson(benchmark::State& state) {
    const std::string model = modelText(static_cast<size_t>(state.range(0)));
    const std::string json = jsonText(static_cast<size_t>(state.range(0)));
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(parseModel(model).get());
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(nlohmann::json::parse(json).size());
        const auto end = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
        theirs.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
    }
    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    state.counters["korvo_us"] = ourMedian;
    state.counters["json_us"] = theirMedian;
    state.counters["speed_ratio"] = theirMedian / ourMedian;
}

// Text sizes: a large bundle document, a large model, an extreme one.
#define TEXT_SIZES ->Arg(100 * 1000)->Arg(1000 * 1000)->Arg(10 * 1000 * 1000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_KorvoLex) TEXT_SIZES;
BENCHMARK(BM_KorvoLexAndParse) TEXT_SIZES;
BENCHMARK(BM_JsonAccept) TEXT_SIZES;
BENCHMARK(BM_JsonParse) TEXT_SIZES;
BENCHMARK(BM_PairedLexAndParseAgainstJson) TEXT_SIZES;
BENCHMARK(BM_KorvoParseFiles)->ArgName("bundles")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the speed ratios of the model text to JSON.
class RatioReporter : public KorvoBench::MedianReporter {
protected:
    void summarize() override {
        for (const auto& [key, time] : times()) {
            if (key.first == "BM_KorvoLex") ratio("lexing against json::accept", key.second, "BM_JsonAccept", time);
            if (key.first == "BM_KorvoLexAndParse") {
                ratio("lexing and parsing against json::parse", key.second, "BM_JsonParse", time);
            }
        }
    }

private:
    // Equal byte counts, so the ratio of times is the ratio of speeds.
    void ratio(const char* what, const std::string& size, const std::string& theirs, double ours) {
        if (const double* reference = time(theirs, size)) {
            std::printf("speed ratio at %s bytes, %s: %.2f\n", size.c_str(), what, *reference / ours);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // glibc raises its trim and mmap thresholds after the first large block
    // is freed, so each figure would depend on which benchmarks ran before
    // it. Setting them (to their usual values) keeps them fixed: every
    // parser meets the same allocator whatever runs first.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    RatioReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
