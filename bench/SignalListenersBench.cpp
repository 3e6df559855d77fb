// Stepping a chain of 50 hinged links 1,000 times with both signal listeners
// (50 velocity inputs sent before every step, 100 outputs measured after
// it) and the same chain without them, in one run. The first's time over
// the second's is what the listeners add to a step; it should stay at or
// below 1.10.

#include "BenchRounds.h"
#include "ThreadSeconds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/Physics/Physics.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "zanSDK/Simulation.h"

namespace {

const int LINKS = 50;
const int STEPS = 1000;

// Links along x, each on a hinge about y to the one before (the first to
// the world), each hinge driven by a velocity motor with an input, and
// measured by an angle and an angular velocity output.
std::string chainModel(int links) {
    std::string text =
        "Link is Physics3D.Bodies.RigidBody:\n"
        "    inertia.mass: 0.5\n"
        "    shape is Physics3D.Charges.Box:\n"
        "        size: Math.Vec3.fromXYZ(0.2, 0.04, 0.04)\n"
        "    root is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(-0.1, 0, 0)\n"
        "        main_axis: Math.Vec3.Y_AXIS()\n"
        "    tip is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(0.1, 0, 0)\n"
        "        main_axis: Math.Vec3.Y_AXIS()\n"
        "Chain is Physics3D.System:\n";
    for (int i = 0; i < links; ++i) {
        const std::string n = std::to_string(i);
        const std::string charges = i == 0 ? "[l0.root]" : "[l" + std::to_string(i - 1) + ".tip, l" + n + ".root]";
        text += "    l" + n + " is Link\n";
        text += "    j" + n + " is Physics3D.Interactions.Hinge:\n        charges: " + charges + "\n";
        text += "    m" + n + " is Physics3D.Interactions.RotationalVelocityMotor:\n        charges: " + charges +
                "\n        min_effort: -50\n        max_effort: 50\n";
        text += "    speed" + n + " is Physics3D.Signals.RotationalVelocityMotorVelocityInput:\n        motor: m" + n +
                "\n";
        text += "    angle" + n + " is Physics3D.Signals.HingeAngleOutput:\n        hinge: j" + n + "\n";
        text += "    rate" + n + " is Physics3D.Signals.HingeAngularVelocityOutput:\n        hinge: j" + n + "\n";
    }
    return text;
}

// One loaded chain in a simulation of its own, with or without listeners.
class ChainScene {
public:
    explicit ChainScene(bool withListeners) : withListeners_(withListeners) {
        result_ = std::make_unique<KorvoZan::Result>(KorvoZan::load_korvo_string(
            simulation_.get(), chainModel(LINKS), std::string(KORVO_SOURCE_DIR) + "/bundles"));
        if (!result_->errors().empty()) {
            throw std::runtime_error("the chain model does not load");
        }
        simulation_->add(result_->assembly());
        if (!withListeners_) {
            return;
        }
        const auto model = result_->korvo_object();
        for (int i = 0; i < LINKS; ++i) {
            inputs_.push_back(std::dynamic_pointer_cast<Korvo::Physics::Signals::Input>(
                model->getObject("speed" + std::to_string(i))));
        }
        simulation_->add(new KorvoZan::InputSignalListener(result_->assembly()),
                         KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        simulation_->add(new KorvoZan::OutputSignalListener(result_->assembly(), model),
                         KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
    }
    ~ChainScene() {
        KorvoZan::Signals::popInputSignals();
        KorvoZan::Signals::clearOutputSignals();
    }

    // Seconds for the steps, the signals sent before each included.
    double timedSteps() {
        const double start = KorvoBench::threadSeconds();
        for (int step = 0; step < STEPS; ++step) {
            for (std::size_t i = 0; i < inputs_.size(); ++i) {
                KorvoZan::Signals::sendInputSignal(
                    Korvo::Physics::Signals::RealInputSignal::create(0.2 * ((step / 100 + i) % 3) - 0.2, inputs_[i]));
            }
            simulation_->stepForward();
        }
        const double seconds = KorvoBench::threadSeconds() - start;
        if (withListeners_ && KorvoZan::Signals::getOutputSignals().size() != 2 * LINKS) {
            throw std::runtime_error("the listeners measured the wrong number of outputs");
        }
        return seconds;
    }

private:
    bool withListeners_;
    zan::ref_ptr<zanSDK::Simulation> simulation_ = new zanSDK::Simulation();
    std::unique_ptr<KorvoZan::Result> result_;
    std::vector<std::shared_ptr<Korvo::Physics::Signals::Input>> inputs_;
};

// Runs the chain with and without listeners in turn, five times each
// (benchRounds), and keeps the fastest run of each, the least disturbed. The
// reported time is the run with listeners; the counters give both and their
// ratio. Under callgrind, --toggle-collect='*timedSteps*' with
// --dump-after='*timedSteps*' gives each run's instructions apart.
void BM_SignalListenersOnAChain(benchmark::State& state) {
    for (auto _ : state) {
        const auto best = KorvoBench::fastestOfEach(
            {[] { return ChainScene(true).timedSteps(); }, [] { return ChainScene(false).timedSteps(); }});
        const double bestWith = best[0];
        const double bestWithout = best[1];
        state.SetIterationTime(bestWith);
        state.counters["with_ms"] = bestWith * 1e3;
        state.counters["without_ms"] = bestWithout * 1e3;
        state.counters["with_over_without"] = bestWith / bestWithout;
    }
}

BENCHMARK(BM_SignalListenersOnAChain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
