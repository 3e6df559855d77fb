#pragma once
// The two process-wide signal queues through which values cross between a
// running simulation and whatever drives it: input signals wait in the input
// queue until the input signal listener applies them, and the output signal
// listener refills the output queue after every step. The queues hold shared
// pointers in arrival order and never look inside a signal. Each operation
// takes the queues' lock, so that a thread that sends or reads signals while
// another steps (a Python thread, which runs while a step gives up the
// interpreter lock) leaves them whole; the queue that getOutputSignals
// returns is for the thread that steps.
//
// One output queue serves every simulation of the process: it holds the
// signals of the latest refill, whichever simulation's listener made it,
// and any sent since. Once the simulation they were measured in is gone,
// readers get none of the refill's signals.

#include <memory>
#include <vector>

namespace Korvo::Physics::Signals {
class InputSignal;
class OutputSignal;
}  // namespace Korvo::Physics::Signals

namespace zanSDK {
class Simulation;
}

namespace KorvoZan {

using InputSignalQueue = std::vector<std::shared_ptr<Korvo::Physics::Signals::InputSignal>>;
using OutputSignalQueue = std::vector<std::shared_ptr<Korvo::Physics::Signals::OutputSignal>>;

class Signals {
public:
    // Appends the signal, an empty one too; always true.
    static bool sendInputSignal(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal);
    // Every queued input signal, oldest first; the queue is left empty.
    static InputSignalQueue popInputSignals();
    // Appends the signal, an empty one too; always true.
    static bool sendOutputSignal(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal);
    // The output queue itself, neither copied nor emptied.
    static OutputSignalQueue& getOutputSignals();
    // A copy of the output queue, taken whole.
    static OutputSignalQueue copyOutputSignals();
    static void clearOutputSignals();
    // A refill: the queue takes `measured` (which gets what the queue
    // held), measured in `simulation` (null for none).
    static void replaceOutputSignals(OutputSignalQueue& measured, zanSDK::Simulation* simulation);
};

}  // namespace KorvoZan
