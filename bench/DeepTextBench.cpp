// Loads of model text that grows deep or long in one direction, each series
// over sizes whose largest is at least ten times the smallest:
//   - a member-type chain: model M{i} holds a member c of model M{i-1};
//   - an inheritance chain: model M{i} extends M{i-1}, without members of
//     its own and adding one;
//   - a member chain: level L{k} holds the level below and a value of its
//     own, and the top level sets values of ten levels far below through
//     dotted targets;
//   - a dotted name of N segments as a member's type, as an assignment's
//     target (each segment resolves, through two models that hold each
//     other) and as a value;
//   - a URDF serial chain of N links on fixed and on revolute joints, the
//     plugin's document loaded along the standard bundles (the plugin's own
//     reading of the description is not timed).
// Text is parsed, analysed, sorted and evaluated by loadModelFromString
// (or loadModelFromDocument) on a context of its own; the time is the
// thread's CPU time, the least of the repetitions (--benchmark_repetitions).
// The summary gives, for each series, the growth exponent of the time from
// one size to the next and over the whole range (1 is linear, 2 quadratic).
//
// Run it on one core: taskset -c 3 build/bench/bench_DeepTextBench
// --benchmark_repetitions=3. Sizes that a series cannot reach in a given
// build are left out with --benchmark_filter.

#include <benchmark/benchmark.h>


#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GrowthMain.h"
#include "ThreadSeconds.h"
#include "bundles/StandardBundles.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/Object.h"

namespace {

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

std::string memberTypeChain(int levels) {
    std::string text = "M0:\n    x is Int: 1\n";
    for (int i = 1; i <= levels; ++i)
        text += "M" + std::to_string(i) + ":\n    c is M" + std::to_string(i - 1) + "\n";
    return text;
}

std::string bareInheritanceChain(int levels) {
    std::string text = "M0:\n    x is Int: 0\n";
    for (int i = 1; i <= levels; ++i) text += "M" + std::to_string(i) + " is M" + std::to_string(i - 1) + "\n";
    return text;
}

std::string inheritanceChain(int levels) {
    std::string text = "M0:\n    x0 is Int: 0\n";
    for (int i = 1; i <= levels; ++i) {
        const std::string n = std::to_string(i);
        text += "M" + n + " is M" + std::to_string(i - 1) + ":\n    x" + n + " is Int: " + n + "\n";
    }
    return text;
}

// The top level also sets the value of ten levels, spread over the depth.
std::string memberChain(int levels) {
    std::string text = "L0:\n    x is Int: 0\n";
    for (int k = 1; k < levels; ++k)
        text += "L" + std::to_string(k) + ":\n    s is L" + std::to_string(k - 1) + "\n    x is Int: " +
                std::to_string(k) + "\n";
    std::string down;
    for (int depth = 1; depth < levels; ++depth) {
        down += "s.";
        if (depth % (levels / 10) == 0) text += "    " + down + "x: -" + std::to_string(depth) + "\n";
    }
    return text;
}

std::string dottedName(int segments) {
    std::string name = "a";
    for (int i = 1; i < segments; ++i) name += ".a";
    return name;
}

std::string dottedType(int segments) { return "M:\n    x is " + dottedName(segments) + "\n"; }
// Each segment resolves, through two models whose members hold each other.
std::string dottedTarget(int segments) {
    std::string target = "m";
    for (int i = 1; i < segments; ++i) target += i % 2 ? ".b" : ".a";
    return "A:\n    b is B\n    v is Int: 1\nB:\n    a is A\nM:\n    m is A\n    " + target + ".v: 2\n";
}
std::string dottedValue(int segments) { return "M:\n    x is Int: " + dottedName(segments) + "\n"; }

std::string urdfChain(int links, const std::string& joint) {
    std::string text = "<robot name=\"serial\">\n";
    for (int i = 0; i < links; ++i) {
        text += "  <link name=\"link" + std::to_string(i) +
                "\"><inertial><origin xyz=\"0 0 0.15\"/><mass value=\"1\"/>"
                "<inertia ixx=\"0.008\" ixy=\"0\" ixz=\"0\" iyy=\"0.008\" iyz=\"0\" izz=\"0.002\"/></inertial>"
                "<collision><origin xyz=\"0 0 0.15\"/><geometry><box size=\"0.1 0.1 0.3\"/></geometry>"
                "</collision></link>\n";
        if (i == 0) continue;
        text += "  <joint name=\"joint" + std::to_string(i) + "\" type=\"" + joint + "\"><parent link=\"link" +
                std::to_string(i - 1) + "\"/><child link=\"link" + std::to_string(i) +
                "\"/><origin xyz=\"0 0 0.3\"/><axis xyz=\"0 1 0\"/>"
                "<limit lower=\"-3\" upper=\"3\" effort=\"100\" velocity=\"2\"/></joint>\n";
    }
    return text + "</robot>\n";
}

// The least time of each series and size.
std::map<std::string, std::map<long, double>> figures;

void keep(benchmark::State& state, const char* series, double seconds) {
    state.SetIterationTime(seconds);
    KorvoBench::keepLeast(figures[series], state.range(0), seconds);
}

// Loads the text as a model of its own, without bundles.
void loadText(benchmark::State& state, const char* series, const std::string& text) {
    for (auto _ : state) {
        const double start = KorvoBench::threadSeconds();
        {
            Korvo::Core::Api::KorvoContext context(std::vector<std::string>{});
            auto root = Korvo::Core::Api::loadModelFromString(text, std::nullopt, context);
            benchmark::DoNotOptimize(root);
            state.counters["errors"] = double(context.getErrors().size());
        }
        keep(state, series, KorvoBench::threadSeconds() - start);
    }
}

// Loads the URDF plugin's document of the robot along the standard bundles.
void loadRobot(benchmark::State& state, const char* series, const std::string& joint) {
    const std::string description = urdfChain(int(state.range(0)), joint);
    for (auto _ : state) {
        Korvo::Plugins::Urdf::UrdfPlugin plugin;
        Korvo::ErrorReporter pluginReporter;
        auto document = plugin.parse(description, nullptr, pluginReporter);
        const std::string robot = document->getMembers().front()->asModelDeclaration()->getName();
        const double start = KorvoBench::threadSeconds();
        bool clean = false;
        {
            Korvo::Core::Api::KorvoContext context(std::vector<std::string>{bundles});
            Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(context));
            auto root = Korvo::Core::Api::loadModelFromDocument(document, robot, context);
            clean = root && !context.hasErrors();
        }
        keep(state, series, KorvoBench::threadSeconds() - start);
        if (!clean) state.SkipWithError("the robot did not load cleanly");
    }
}

void BM_MemberTypeChain(benchmark::State& state) {
    loadText(state, "member-type chain", memberTypeChain(int(state.range(0))));
}
void BM_BareInheritanceChain(benchmark::State& state) {
    loadText(state, "inheritance chain, no members", bareInheritanceChain(int(state.range(0))));
}
void BM_InheritanceChain(benchmark::State& state) {
    loadText(state, "inheritance chain, a member each", inheritanceChain(int(state.range(0))));
}
void BM_MemberChain(benchmark::State& state) { loadText(state, "member chain", memberChain(int(state.range(0)))); }
void BM_DottedType(benchmark::State& state) {
    loadText(state, "dotted name as a type", dottedType(int(state.range(0))));
}
void BM_DottedTarget(benchmark::State& state) {
    loadText(state, "dotted name as a target", dottedTarget(int(state.range(0))));
}
void BM_DottedValue(benchmark::State& state) {
    loadText(state, "dotted name as a value", dottedValue(int(state.range(0))));
}
void BM_UrdfFixedChain(benchmark::State& state) { loadRobot(state, "URDF chain, fixed joints", "fixed"); }
void BM_UrdfRevoluteChain(benchmark::State& state) { loadRobot(state, "URDF chain, revolute joints", "revolute"); }

void sizes(benchmark::internal::Benchmark* series, std::vector<long> args) {
    for (long n : args) series->Arg(n);
    series->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MemberTypeChain)->Apply([](auto* b) { sizes(b, {250, 500, 1000, 2000, 4000, 8000, 16000}); });
BENCHMARK(BM_BareInheritanceChain)->Apply([](auto* b) { sizes(b, {200, 500, 1000, 2000, 5000, 10000}); });
BENCHMARK(BM_InheritanceChain)->Apply([](auto* b) { sizes(b, {200, 500, 1000, 2000, 5000, 10000}); });
BENCHMARK(BM_MemberChain)->Apply([](auto* b) { sizes(b, {200, 500, 1000, 2000, 5000, 10000}); });
BENCHMARK(BM_DottedType)->Apply([](auto* b) { sizes(b, {10000, 25000, 50000, 100000}); });
BENCHMARK(BM_DottedTarget)->Apply([](auto* b) { sizes(b, {1000, 2500, 10000, 25000, 100000}); });
BENCHMARK(BM_DottedValue)->Apply([](auto* b) { sizes(b, {10000, 25000, 50000, 100000}); });
BENCHMARK(BM_UrdfFixedChain)->Apply([](auto* b) { sizes(b, {100, 300, 1000, 3000, 10000}); });
BENCHMARK(BM_UrdfRevoluteChain)->Apply([](auto* b) { sizes(b, {100, 300, 1000, 3000, 10000}); });

}  // namespace

int main(int argc, char** argv) {
    return KorvoBench::runThenPrintGrowth(argc, argv, figures, "time");
}
