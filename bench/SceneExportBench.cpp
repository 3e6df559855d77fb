// Exporting generated engine scenes of N bodies as model text: a chain of
// boxes, each hinged to the one before with its motor on, in a simulation
// with two materials and a contact material. SceneExport times
// assemblyToKorvo (the document and its printing), SceneExportDocument the
// document alone; the reference, LoadExportedText, loads the exported text
// of the same scene onto a simulation. The summary gives the time per body
// at each size, the growth exponent between the smallest and the largest
// scene (1 is linear), and the export's time as a fraction of the load's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "GrowthExponent.h"
#include "MedianReporter.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zan/ContactMaterial.h"
#include "zan/Hinge.h"
#include "zan/IterativeProjectedConeFriction.h"
#include "zan/Material.h"
#include "zan/TargetSpeedController.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/MaterialManager.h"
#include "zanSDK/Simulation.h"

namespace {

const std::string bundlePath = std::string(KORVO_SOURCE_DIR) + "/bundles";
// Summary::summarize takes the first entry as the smallest scene and the third as the largest, so
// keep three sizes in rising order. Its printed headings and the Arg lists at the end of the file
// repeat the numbers by hand and must change along with them.
const int sizes[] = {10, 100, 1000};

// Both members are created by their initializers before the constructor body runs, which is why
// the body can use them at once. The assembly is filled but not added to the simulation here; the
// benchmarks hand the two to the mapper separately.
struct Scene {
    explicit Scene(int bodies) {
        zan::MaterialRef steel = new zan::Material("steel");
        zan::MaterialRef rubber = new zan::Material("rubber");
        simulation->getMaterialManager()->add(steel.get());
        simulation->getMaterialManager()->add(rubber.get());
        simulation->getMaterialManager()
            ->getOrCreateContactMaterial(steel.get(), rubber.get())
            ->setFrictionModel(new zan::IterativeProjectedConeFriction(zan::FrictionModel::DIRECT));
        // A plain pointer that outlives the loop's own reference to the body, so it relies on the
        // assembly to keep the body alive.
        zan::RigidBody* previous = nullptr;
        for (int i = 0; i < bodies; ++i) {
            zan::RigidBodyRef body = new zan::RigidBody("link" + std::to_string(i));
            zanCollide::GeometryRef geometry = new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(0.5, 0.05, 0.05)));
            geometry->setName("hull");
            // Even links get rubber and odd ones steel, so hinged neighbours always differ in
            // material and the contact material above is the one for their pair.
            geometry->setMaterial(i % 2 ? steel.get() : rubber.get());
            body->add(geometry.get());
            body->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(double(i), 0, 1)));
            assembly->add(body.get());
            // The first body has nothing to hinge to, so N bodies give N - 1 hinges. Body centres
            // lie 1 apart, and the two frames meet halfway: for i = 3, 3 - 0.5 on this body and 2
            // + 0.5 on the previous one are both x = 2.5, so the hinges start out closed.
            if (previous) {
                zan::HingeRef hinge =
                    new zan::Hinge(body.get(), new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(-0.5, 0, 0))),
                                   previous, new zan::Frame(zan::AffineMatrix4x4::translate(zan::Vec3(0.5, 0, 0))));
                hinge->setName("hinge" + std::to_string(i));
                hinge->getMotor1D()->setEnable(true);
                hinge->getMotor1D()->setSpeed(0.1);
                assembly->add(hinge.get());
            }
            previous = body.get();
        }
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly("chain");
};

// The scene and the mapper are built before the loop and reused by every iteration, so their
// construction is not part of the time.
void SceneExport(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    KorvoZan::ZanToKorvoMapper mapper(scene.simulation.get(), KorvoZan::ZanToKorvoTrimeshMode::INLINE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.assemblyToKorvo(scene.assembly));
    }
    // Gives the linear fit requested by Complexity(oN) its N.
    state.SetComplexityN(state.range(0));
}

// Same set-up as SceneExport, but stopping at the document, so the difference between the two
// times is the cost of printing.
void SceneExportDocument(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    KorvoZan::ZanToKorvoMapper mapper(scene.simulation.get(), KorvoZan::ZanToKorvoTrimeshMode::INLINE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.assemblyToDocument(scene.assembly));
    }
    state.SetComplexityN(state.range(0));
}

// The text is exported once, untimed. Every iteration loads it into a new simulation, so that
// loads do not pile up in one; creating and releasing that simulation is therefore part of the
// measured time.
void LoadExportedText(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    KorvoZan::ZanToKorvoMapper mapper(scene.simulation.get(), KorvoZan::ZanToKorvoTrimeshMode::INLINE);
    const std::string text = mapper.assemblyToKorvo(scene.assembly);
    for (auto _ : state) {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        auto result = KorvoZan::load_korvo_string(simulation.get(), text, bundlePath);
        // A load that stops on an error could look fast and spoil the comparison with the export,
        // so the run is marked as failed instead.
        if (!result.errors().empty()) {
            state.SkipWithError("the exported text did not load cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.assembly());
    }
    state.SetComplexityN(state.range(0));
}

class Summary : public KorvoBench::MedianReporter {
protected:
    // Looks up times by benchmark function name and size, so the strings here must match the
    // registered functions. A null from time() means there is no figure to show, and the cell,
    // exponent or ratio concerned is left out rather than computed.
    void summarize() override {
        std::printf("\n%-22s %12s %12s %12s %9s\n", "", "10 us/body", "100 us/body", "1000 us/body", "exponent");
        for (const char* name : {"SceneExport", "SceneExportDocument", "LoadExportedText"}) {
            std::printf("%-22s", name);
            for (int size : sizes) {
                // Times are kept in milliseconds.
                const double* t = time(name, std::to_string(size));
                if (t) {
                    // Milliseconds to microseconds, then shared among the bodies: 5 ms for 100
                    // bodies prints as 5 * 1000 / 100 = 50.
                    std::printf(" %12.2f", *t * 1e3 / size);
                } else {
                    std::printf(" %12s", "-");
                }
            }
            const double* small = time(name, std::to_string(sizes[0]));
            const double* large = time(name, std::to_string(sizes[2]));
            // The exponent needs both ends of the range. From 10 to 1000 bodies the size grows 100
            // times, so a time that also grows 100 times gives 1.
            if (small && large) {
                std::printf(" %9.3f", KorvoBench::growthExponent(sizes[0], *small, sizes[2], *large));
            }
            std::printf("\n");
        }
        for (int size : sizes) {
            const double* exported = time("SceneExport", std::to_string(size));
            const double* loaded = time("LoadExportedText", std::to_string(size));
            // Both times are in the same unit, so the ratio needs no conversion; 0.25 means the
            // export takes a quarter of the time of the load.
            if (exported && loaded) {
                std::printf("export / load of its text at %4d bodies: %.3f\n", size, *exported / *loaded);
            }
        }
    }
};

}  // namespace

BENCHMARK(SceneExport)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(SceneExportDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LoadExportedText)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    Summary summary;
    return KorvoBench::MedianReporter::run(argc, argv, summary);
}
