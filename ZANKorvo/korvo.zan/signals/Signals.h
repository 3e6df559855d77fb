#pragma once
// The two process-wide signal queues through which values cross between a
// running simulation and whatever drives it: input signals wait in the input
// queue until the input signal listener applies them, and the output signal
// listener refills the output queue after every step. The queues hold shared
// pointers in arrival order, never look inside a signal, and have no lock:
// they are used from the thread that steps the simulation only.

#include <memory>
#include <vector>

namespace Korvo::Physics::Signals {
class InputSignal;
class OutputSignal;
}  // namespace Korvo::Physics::Signals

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
    static void clearOutputSignals();
};

}  // namespace KorvoZan
