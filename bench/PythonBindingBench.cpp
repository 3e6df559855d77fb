// What the Python modules add, measured in one process with an embedded
// interpreter that imports the package of the build tree:
//   - loading the example arm with load_korvo_file and stepping it 1,000
//     times, from Python (a Python loop of stepForward calls) against the
//     same from C++; the ratio should stay within 1.05;
//   - the cost of one call of a step listener written in Python: an empty
//     simulation stepped 10,000 times with a Python subclass's preCollide
//     against the same with a native listener, per step.
// C++ and Python run in turn, five rounds each, and the fastest run of each
// is kept, the least disturbed.

#include <benchmark/benchmark.h>

#include <Python.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>

#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/StepEventListener.h"

namespace {

const std::string arm = std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo";
const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
const int ARM_STEPS = 1000;
const int LISTENER_STEPS = 10000;
const int ROUNDS = 5;

const char* script = R"(
import sys
sys.path.insert(0, PACKAGE_DIR)
from korvo import korvo_zan, zan

def load_and_step(model, bundles, steps):
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, model, bundles)
    simulation.add(result.assembly())
    for _ in range(steps):
        simulation.stepForward()

class EmptyListener(zan.StepEventListener):
    def __init__(self):
        super().__init__(zan.StepEventListener.PRE_COLLIDE)

    def preCollide(self, time):
        pass

def step_with_listener(steps, in_python):
    simulation = zan.Simulation()
    listener = EmptyListener() if in_python else zan.StepEventListener(zan.StepEventListener.PRE_COLLIDE)
    simulation.add(listener)
    simulation.stepForward(steps)
)";

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The embedded interpreter with the script's functions, made once.
class Interpreter {
public:
    Interpreter() {
        Py_Initialize();
        PyObject* main = PyImport_AddModule("__main__");
        globals = PyModule_GetDict(main);
        PyDict_SetItemString(globals, "PACKAGE_DIR", PyUnicode_FromString(KORVO_PYTHON_DIR));
        PyObject* done = PyRun_String(script, Py_file_input, globals, globals);
        check(done);
        Py_DECREF(done);
    }

    // Seconds that calling the script's function with the arguments takes.
    double time(const char* function, PyObject* arguments) {
        PyObject* callable = PyDict_GetItemString(globals, function);
        const double start = threadSeconds();
        PyObject* result = PyObject_CallObject(callable, arguments);
        const double seconds = threadSeconds() - start;
        Py_DECREF(arguments);
        check(result);
        Py_DECREF(result);
        return seconds;
    }

private:
    static void check(PyObject* result) {
        if (!result) {
            PyErr_Print();
            throw std::runtime_error("the Python side of the benchmark failed");
        }
    }

    PyObject* globals;
};

Interpreter& interpreter() {
    static Interpreter instance;
    return instance;
}

double loadAndStepInCpp() {
    const double start = threadSeconds();
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), arm, bundles);
    simulation->add(result.assembly());
    for (int i = 0; i < ARM_STEPS; ++i) {
        simulation->stepForward();
    }
    return threadSeconds() - start;
}

void BM_LoadAndStepTheArm(benchmark::State& state) {
    auto& python = interpreter();
    KorvoZan::set_log_level("warn");
    for (auto _ : state) {
        double bestCpp = 1e30;
        double bestPython = 1e30;
        for (int round = 0; round < ROUNDS; ++round) {
            bestCpp = std::min(bestCpp, loadAndStepInCpp());
            bestPython = std::min(bestPython, python.time("load_and_step", Py_BuildValue("(ssi)", arm.c_str(),
                                                                                      bundles.c_str(), ARM_STEPS)));
        }
        state.SetIterationTime(bestPython);
        state.counters["python_ms"] = bestPython * 1e3;
        state.counters["cpp_ms"] = bestCpp * 1e3;
        state.counters["python_over_cpp"] = bestPython / bestCpp;
    }
}

void BM_PythonStepListenerCall(benchmark::State& state) {
    auto& python = interpreter();
    for (auto _ : state) {
        double bestNative = 1e30;
        double bestPython = 1e30;
        for (int round = 0; round < ROUNDS; ++round) {
            bestNative = std::min(bestNative, python.time("step_with_listener", Py_BuildValue("(iO)", LISTENER_STEPS,
                                                                                             Py_False)));
            bestPython = std::min(bestPython, python.time("step_with_listener", Py_BuildValue("(iO)", LISTENER_STEPS,
                                                                                             Py_True)));
        }
        state.SetIterationTime(bestPython);
        state.counters["step_with_native_listener_us"] = bestNative / LISTENER_STEPS * 1e6;
        state.counters["step_with_python_listener_us"] = bestPython / LISTENER_STEPS * 1e6;
        state.counters["python_call_us"] = (bestPython - bestNative) / LISTENER_STEPS * 1e6;
    }
}

BENCHMARK(BM_LoadAndStepTheArm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonStepListenerCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
