// Loading along a bundle path, warm (the files are in the page cache):
//
// - a model along a generated bundle path of 100, 300 and 900 documents:
//   ten bundles, each a chain of dependencies on the one before, with a root
//   and three sub-namespaces, so the namespaces stay fixed while the
//   documents grow; the printed exponent is how the time grows with them;
// - the example model along the standard bundles, and a one-line model along
//   the same bundles, which is the bundles' share of the example's load;
// - the example loaded 1,000 times in a row, with the resident memory and the
//   heap in use after the first, the 100th and the 1,000th load.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GrowthExponent.h"
#include "MedianReporter.h"
#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.runtime/Object.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBundles = 10;
constexpr int kNamespacesPerBundle = 4;  // the root and S1 to S3

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Where document k lies: bundle k % 10, namespace (k / 10) % 4.
std::string qualifiedName(int k) {
    const int space = (k / kBundles) % kNamespacesPerBundle;
    return "B" + std::to_string(k % kBundles) + (space ? ".S" + std::to_string(space) : "") + ".P" +
           std::to_string(k);
}

// A generated bundle path of `documents` model files and a model outside it
// that uses a type of every bundle. Removed with the object.
class GeneratedBundles {
public:
    explicit GeneratedBundles(int documents)
        : root(fs::temp_directory_path() /
               ("korvo-bundle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(documents))) {
        fs::remove_all(root);
        for (int b = 0; b < kBundles; ++b) {
            std::string config = "config is BundleConfig:\n    name: \"B" + std::to_string(b) + "\"\n";
            if (b > 0) config += "    dependencies: [\"B" + std::to_string(b - 1) + "\"]\n";
            write(root / "bundles" / ("B" + std::to_string(b)) / "config.korvo", config);
        }
        for (int k = 0; k < documents; ++k) write(pathOf(k), documentText(k));
        std::string model = "Robot:\n";
        for (int b = 0; b < kBundles; ++b) {
            model += "    part" + std::to_string(b) + " is " + qualifiedName(b) + "\n";
            model += "    part" + std::to_string(b) + ".value: " + std::to_string(b) + ".25\n";
        }
        write(modelFile(), model);
    }
    ~GeneratedBundles() { fs::remove_all(root); }

    std::vector<std::string> bundlePath() const { return {(root / "bundles").string()}; }
    fs::path modelFile() const { return root / "robot.korvo"; }

private:
    fs::path pathOf(int k) const {
        const int space = (k / kBundles) % kNamespacesPerBundle;
        fs::path directory = root / "bundles" / ("B" + std::to_string(k % kBundles));
        if (space) directory /= "S" + std::to_string(space);
        return directory / ("P" + std::to_string(k) + ".korvo");
    }

    // A model with typed members and expressions; outside a bundle root it
    // extends the model of the namespace above, so base chains stay short.
    static std::string documentText(int k) {
        const std::string n = std::to_string(k);
        const bool extends = (k / kBundles) % kNamespacesPerBundle != 0;
        std::string text = "# generated model " + n + "\n";
        if (extends) {
            text += "P" + n + " is " + qualifiedName(k - kBundles) + ":\n";
            text += "    value: " + n + ".5\n";
            text += "    count: " + n + "\n";
            text += "    offset" + n + " is Real: scale + 1\n";
            return text;
        }
        text += "P" + n + ":\n";
        text += "    value is Real: " + n + ".5\n";
        text += "    count is Int: " + n + "\n";
        text += "    scale is Real: value * 2 + count\n";
        text += "    limits is Real[]: [-1.5, 1.5]\n";
        return text;
    }

    fs::path root;
};

std::shared_ptr<Korvo::Core::Object> loadFile(const fs::path& file, const std::vector<std::string>& bundlePath,
                                              benchmark::State& state) {
    Korvo::Core::Api::KorvoContext context(bundlePath);
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(context));
    auto root = Korvo::Core::Api::loadModelFromFile(file, std::nullopt, context);
    if (!root || context.hasErrors()) state.SkipWithError("the model did not load cleanly");
    return root;
}

void BM_LoadAlongGeneratedBundles(benchmark::State& state) {
    GeneratedBundles bundles(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(loadFile(bundles.modelFile(), bundles.bundlePath(), state));
    state.counters["documents"] = static_cast<double>(state.range(0));
}

const std::vector<std::string> standardBundlePath = {std::string(KORVO_SOURCE_DIR) + "/bundles"};
const fs::path exampleModel = fs::path(KORVO_SOURCE_DIR) / "examples/models/driveline.korvo";

void BM_LoadExample(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(loadFile(exampleModel, standardBundlePath, state));
}

// The bundles' share of the example: the same bundles, a model of one line.
void BM_LoadExampleBundlesOnly(benchmark::State& state) {
    for (auto _ : state) {
        Korvo::Core::Api::KorvoContext context(standardBundlePath);
        Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(context));
        auto root = Korvo::Core::Api::loadModelFromString("M:\n    x is Real: 1\n", std::nullopt, context);
        if (!root || context.hasErrors()) state.SkipWithError("the model did not load cleanly");
        benchmark::DoNotOptimize(root);
    }
}

double residentMiB() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    return static_cast<double>(pages) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Heap bytes in use between loads, as the allocator counts them.
double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_ExampleLoadedRepeatedly(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i) {
            loadFile(exampleModel, standardBundlePath, state);
            if (i == 1 || i == 100 || i == 1000) {
                state.counters["rss_MiB_after_" + std::to_string(i)] = residentMiB();
                state.counters["heap_MiB_after_" + std::to_string(i)] = heapMiB();
            }
        }
    }
}

BENCHMARK(BM_LoadAlongGeneratedBundles)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExampleBundlesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExampleLoadedRepeatedly)->Iterations(1)->Unit(benchmark::kMillisecond);

// Prints the usual table, then how the load grows with the documents and the
// bundles' share of the example's load.
class GrowthReporter : public KorvoBench::MedianReporter {
protected:
    void summarize() override {
        const double* few = time("BM_LoadAlongGeneratedBundles", "100");
        const double* many = time("BM_LoadAlongGeneratedBundles", "900");
        if (few && many) {
            std::printf("bundle-load exponent from 100 to 900 documents: %.2f\n",
                        KorvoBench::growthExponent(100, *few, 900, *many));
        }
        const double* whole = time("BM_LoadExample");
        const double* bundles = time("BM_LoadExampleBundlesOnly");
        if (whole && bundles) {
            std::printf("the bundles' share of the example's load: %.0f%%\n", 100.0 * *bundles / *whole);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    GrowthReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
