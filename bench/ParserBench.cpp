// Throughput of lexing, and of lexing plus parsing, a generated model text
// of about 10 MB.

#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/Parser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Models with annotations, typed and nested members, methods and
// expressions of every kind, repeated until the text reaches `bytes`.
std::string generateModelText(size_t bytes) {
    std::string text = "import \"Physics3D/Bodies.korvo\"\noperator +(a: Math.Vec3, b: Math.Vec3) -> Math.Vec3\n\n";
    for (size_t i = 0; text.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        text += "# model " + n + "\n";
        text += "Robot" + n + " is Physics3D.Bodies.Body:\n";
        text += "    .zan_solver: \"direct\"\n";
        text += "    .zan_gain: -2.5e-3\n";
        text += "    mass is Real: 2.5 * " + n + " + 1\n";
        text += "    position: Math.Vec3(1, -2, (3 + " + n + ") / 4)\n";
        text += "    limits is Real[]: [-1.5, 1.5, 0.25, .75]\n";
        text += "    link becomes Physics3D.Bodies.Body:\n";
        text += "        mass: base.mass * 0.5\n";
        text += "        .note: \"link of robot " + n + "\"\n";
        text += "        geometry.size: Math.Vec3(0.1, 0.2, 0.3).scaled(2)[0]\n";
        text += "    `odd name`.x: -link.mass\n";
        text += "    fn reach(x: Real, y: Math.Vec3) -> Real\n";
        text += "    static fn make(a: Real[]) -> Robot" + n + "\n\n";
    }
    return text;
}

const std::string& modelText() {
    static const std::string text = generateModelText(10 * 1000 * 1000);
    return text;
}

void BM_Lex(benchmark::State& state) {
    const std::string& text = modelText();
    for (auto _ : state) {
        Korvo::ErrorReporter reporter;
        auto tokens = Korvo::Lexer::tokenize(text.data(), text.size(), "bench.korvo", reporter);
        benchmark::DoNotOptimize(tokens.data());
        if (reporter.getErrorCount() != 0) state.SkipWithError("the generated text has lexical errors");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LexAndParse(benchmark::State& state) {
    const std::string& text = modelText();
    for (auto _ : state) {
        Korvo::ErrorReporter reporter;
        auto doc = Korvo::Parser::parseDocument(text.data(), text.size(), "bench.korvo", reporter);
        benchmark::DoNotOptimize(doc.get());
        if (reporter.getErrorCount() != 0) state.SkipWithError("the generated text has syntax errors");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexAndParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
