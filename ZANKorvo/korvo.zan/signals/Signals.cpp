#include "korvo.zan/signals/Signals.h"

#include <mutex>

#include "bundles/Physics/Physics.h"

namespace KorvoZan {

// The queues themselves, made empty when the program starts.
InputSignalQueue input_signal_queue;
OutputSignalQueue output_signal_queue;

namespace {
std::mutex queues_lock;
}  // namespace

bool Signals::sendInputSignal(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal) {
    const std::lock_guard<std::mutex> hold(queues_lock);
    input_signal_queue.push_back(std::move(signal));
    return true;
}

InputSignalQueue Signals::popInputSignals() {
    InputSignalQueue popped;
    const std::lock_guard<std::mutex> hold(queues_lock);
    popped.assign(input_signal_queue.begin(), input_signal_queue.end());
    // Emptied in place, so the queue keeps its storage for the next step.
    input_signal_queue.clear();
    return popped;
}

bool Signals::sendOutputSignal(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal) {
    const std::lock_guard<std::mutex> hold(queues_lock);
    output_signal_queue.push_back(std::move(signal));
    return true;
}

OutputSignalQueue& Signals::getOutputSignals() { return output_signal_queue; }

OutputSignalQueue Signals::copyOutputSignals() {
    const std::lock_guard<std::mutex> hold(queues_lock);
    return output_signal_queue;
}

void Signals::clearOutputSignals() {
    const std::lock_guard<std::mutex> hold(queues_lock);
    output_signal_queue.clear();
}

}  // namespace KorvoZan
