// What the Python modules add to what a script does, Python measured in a
// child process that imports the package of the build tree
// (PythonBindingBench.py), C++ in this one, in turn, five rounds each
// (benchRounds), keeping the fastest run of each, the least disturbed:
//   - loading the example arm and stepping it 1,000 times (a Python loop of
//     stepForward calls against a C++ loop); the ratio should stay within
//     1.05;
//   - the cost of one call of a step listener written in Python: an empty
//     simulation stepped 10,000 times with a Python subclass's preCollide
//     against the same with a native listener, per step;
//   - for the example arm and the six-joint robot, each with both signal
//     listeners, 300 steps, fifteen rounds: the step alone, from Python
//     and from C++; the step with every output signal read from Python
//     (by member paths, and walking from object to value), over the C++
//     step (at most 1.5); and the step with six input signals sent, from
//     Python over C++ (at most 1.5), with signals made once and their
//     values set anew in every step, and with signals made new in every
//     step. These ratios are medians of each round's ratio;
//   - making and sending one signal of each kind a script sends, from
//     Python: a real value to a motor, and a robot input of six joint
//     speeds (at most 5 us each).

#include "BenchRounds.h"
#include "PythonChild.h"
#include "ThreadSeconds.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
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
#include "zanSDK/StepEventListener.h"

namespace {

using KorvoBench::fastest;
using KorvoBench::fastestOfEach;
using KorvoBench::runRounds;
using KorvoBench::Samples;

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
const std::string arm = std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo";
const std::string robotArm = std::string(KORVO_SOURCE_DIR) + "/examples/models/robot_arm.korvo";
const int ARM_STEPS = 1000;
const int LISTENER_STEPS = 10000;
const int SIGNAL_STEPS = 300;
const int SIGNAL_CALLS = 10000;

// The script's seconds for one request, [function, arguments...].
double inPython(const nlohmann::json& request) {
    static KorvoBench::PythonChild python(PYTHON_INTERPRETER,
                                          std::string(KORVO_SOURCE_DIR) + "/bench/PythonBindingBench.py",
                                          KORVO_PYTHON_DIR);
    const auto answer = nlohmann::json::parse(python.ask(request.dump()));
    if (!answer.contains("seconds")) {
        throw std::runtime_error("the Python side failed: " + answer.value("error", std::string("no answer")));
    }
    return answer["seconds"].get<double>();
}

// The median over the rounds of one measurement's run over the other's, the
// two made one right after the other: steadier than the fastest runs'
// ratio on a machine whose load comes and goes.
double medianRatio(const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.size(); ++i) {
        ratios.push_back(over[i] / under[i]);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

// A model and the inputs that six signals go to (an input may repeat).
struct SignalScene {
    std::string model;
    std::vector<std::string> inputs;
};

const SignalScene armScene{arm, std::vector<std::string>(6, "yaw_speed")};
const SignalScene robotScene{robotArm,
                             {"arm.joint1_speed", "arm.joint2_speed", "arm.joint3_speed", "arm.joint4_speed",
                              "arm.joint5_speed", "arm.joint6_speed"}};

// A loaded model with both signal listeners, as the script loads it.
class LoadedModel {
public:
    explicit LoadedModel(const SignalScene& scene)
        : result(KorvoZan::load_korvo_file(simulation.get(), scene.model, bundles)) {
        if (!result.errors().empty()) {
            throw std::runtime_error(scene.model + " does not load");
        }
        simulation->add(result.assembly());
        simulation->add(new KorvoZan::InputSignalListener(result.assembly()),
                        KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        simulation->add(new KorvoZan::OutputSignalListener(result.assembly(), result.korvo_object()),
                        KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
        for (const auto& path : scene.inputs) {
            targets.push_back(
                std::dynamic_pointer_cast<Korvo::Physics::Signals::Input>(result.korvo_object()->getObject(path)));
        }
        simulation->stepForward();
    }
    ~LoadedModel() {
        KorvoZan::Signals::popInputSignals();
        KorvoZan::Signals::clearOutputSignals();
    }

    // Seconds for the steps; "send" and "make" as the script's.
    double timedSteps(const std::string& mode) {
        std::vector<std::shared_ptr<Korvo::Physics::Signals::RealInputSignal>> made;
        for (const auto& target : targets) {
            made.push_back(Korvo::Physics::Signals::RealInputSignal::create(0.0, target));
        }
        const double start = KorvoBench::threadSeconds();
        for (int step = 0; step < SIGNAL_STEPS; ++step) {
            for (std::size_t i = 0; mode != "alone" && i < targets.size(); ++i) {
                const double speed = 0.1 * double((step / 100 + int(i)) % 3) - 0.1;
                if (mode == "send") {
                    made[i]->setDynamic("value", Korvo::Core::Any(speed));
                    KorvoZan::Signals::sendInputSignal(made[i]);
                } else {
                    KorvoZan::Signals::sendInputSignal(Korvo::Physics::Signals::RealInputSignal::create(speed, targets[i]));
                }
            }
            simulation->stepForward();
        }
        return KorvoBench::threadSeconds() - start;
    }

private:
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result;
    std::vector<std::shared_ptr<Korvo::Physics::Signals::Input>> targets;
};

double pythonSteps(const SignalScene& scene, const char* mode) {
    return inPython({"steps", scene.model, bundles, scene.inputs, SIGNAL_STEPS, mode});
}

// Fifteen rounds (three times benchRounds): the runs are short, the
// ratios wanted close.
void BM_SignalsFromPython(benchmark::State& state, const SignalScene& scene) {
    KorvoZan::set_log_level("error");
    const auto cpp = [&scene](const char* mode) { return [&scene, mode] { return LoadedModel(scene).timedSteps(mode); }; };
    const auto python = [&scene](const char* mode) { return [&scene, mode] { return pythonSteps(scene, mode); }; };
    enum { CPP_ALONE, CPP_SEND, CPP_MAKE, PY_ALONE, PY_READ, PY_WALK, PY_SEND, PY_MAKE };
    for (auto _ : state) {
        const Samples runs = runRounds({cpp("alone"), cpp("send"), cpp("make"), python("alone"), python("read"),
                                        python("walk"), python("send"), python("make")},
                                       3 * KorvoBench::benchRounds());
        const auto us = [&runs](int i) { return fastest(runs[i]) * 1e6 / SIGNAL_STEPS; };
        const auto ratio = [&runs](int over, int under) { return medianRatio(runs[over], runs[under]); };
        state.SetIterationTime(fastest(runs[PY_READ]));
        state.counters["cpp_step_us"] = us(CPP_ALONE);
        state.counters["py_step_us"] = us(PY_ALONE);
        state.counters["py_read_us"] = us(PY_READ);
        state.counters["cpp_send_us"] = us(CPP_SEND);
        state.counters["py_send_us"] = us(PY_SEND);
        state.counters["py_step_over_cpp"] = ratio(PY_ALONE, CPP_ALONE);
        state.counters["py_read_over_cpp_step"] = ratio(PY_READ, CPP_ALONE);
        state.counters["py_walk_over_cpp_step"] = ratio(PY_WALK, CPP_ALONE);
        state.counters["py_send_over_cpp"] = ratio(PY_SEND, CPP_SEND);
        state.counters["py_make_over_cpp"] = ratio(PY_MAKE, CPP_MAKE);
    }
}

void BM_MakeAndSendOneSignal(benchmark::State& state) {
    for (auto _ : state) {
        const auto best = fastestOfEach({
            [] { return inPython({"make_and_send", arm, bundles, "real", "yaw_speed", SIGNAL_CALLS}); },
            [] { return inPython({"make_and_send", robotArm, bundles, "robot", "arm.command", SIGNAL_CALLS}); },
        });
        state.SetIterationTime(best[0]);
        state.counters["real_to_motor_us"] = best[0] / SIGNAL_CALLS * 1e6;
        state.counters["robot_input_of_six_us"] = best[1] / SIGNAL_CALLS * 1e6;
    }
}

double loadAndStepInCpp() {
    const double start = KorvoBench::threadSeconds();
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), arm, bundles);
    simulation->add(result.assembly());
    for (int i = 0; i < ARM_STEPS; ++i) {
        simulation->stepForward();
    }
    return KorvoBench::threadSeconds() - start;
}

void BM_LoadAndStepTheArm(benchmark::State& state) {
    KorvoZan::set_log_level("error");
    for (auto _ : state) {
        const auto best = fastestOfEach({loadAndStepInCpp, [] { return inPython({"load_and_step", arm, bundles, ARM_STEPS}); }});
        state.SetIterationTime(best[1]);
        state.counters["python_ms"] = best[1] * 1e3;
        state.counters["cpp_ms"] = best[0] * 1e3;
        state.counters["python_over_cpp"] = best[1] / best[0];
    }
}

void BM_PythonStepListenerCall(benchmark::State& state) {
    for (auto _ : state) {
        const auto best = fastestOfEach({[] { return inPython({"step_with_listener", LISTENER_STEPS, false}); },
                                   [] { return inPython({"step_with_listener", LISTENER_STEPS, true}); }});
        state.SetIterationTime(best[1]);
        state.counters["step_with_native_listener_us"] = best[0] / LISTENER_STEPS * 1e6;
        state.counters["step_with_python_listener_us"] = best[1] / LISTENER_STEPS * 1e6;
        state.counters["python_call_us"] = (best[1] - best[0]) / LISTENER_STEPS * 1e6;
    }
}

BENCHMARK(BM_LoadAndStepTheArm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonStepListenerCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SignalsFromPython, arm, armScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SignalsFromPython, robot_arm, robotScene)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAndSendOneSignal)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
