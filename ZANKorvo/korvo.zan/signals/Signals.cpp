#include "korvo.zan/signals/Signals.h"

#include "bundles/Physics/Physics.h"

namespace KorvoZan {

// The queues themselves, made empty when the program starts.
InputSignalQueue input_signal_queue;
OutputSignalQueue output_signal_queue;

bool Signals::sendInputSignal(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal) {
    input_signal_queue.push_back(std::move(signal));
    return true;
}

InputSignalQueue Signals::popInputSignals() {
    InputSignalQueue popped(input_signal_queue.begin(), input_signal_queue.end());
    // Emptied in place, so the queue keeps its storage for the next step.
    input_signal_queue.clear();
    return popped;
}

bool Signals::sendOutputSignal(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal) {
    output_signal_queue.push_back(std::move(signal));
    return true;
}

OutputSignalQueue& Signals::getOutputSignals() { return output_signal_queue; }

void Signals::clearOutputSignals() { output_signal_queue.clear(); }

}  // namespace KorvoZan
