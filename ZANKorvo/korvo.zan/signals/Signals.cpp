#include "korvo.zan/signals/Signals.h"

#include <mutex>

#include "bundles/Physics/Physics.h"
#include "korvo.utils/ForkSafeMutex.h"
#include "zan/observer_ptr.h"
#include "zanSDK/Simulation.h"

namespace KorvoZan {

// The queues themselves, made empty when the program starts.
InputSignalQueue input_signal_queue;
OutputSignalQueue output_signal_queue;

namespace {
// Process-wide, as the queues are; a child forked while another thread
// held it finds it free.
Korvo::Internal::ForkSafeMutex queues_lock;

// Where the first `count` signals of the output queue, those of its latest
// refill, were measured.
struct Refill {
    zan::observer_ptr<zanSDK::Simulation> simulation;
    bool inSimulation = false;
    std::size_t count = 0;
};
Refill latest_refill;

// Drops the latest refill's signals once their simulation is gone; the
// queues' lock is held.
void dropSignalsOfGoneSimulation() {
    if (latest_refill.inSimulation && !latest_refill.simulation) {
        output_signal_queue.erase(output_signal_queue.begin(),
                                  output_signal_queue.begin() + std::ptrdiff_t(latest_refill.count));
        latest_refill = Refill();
    }
}
}  // namespace

bool Signals::sendInputSignal(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal) {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    input_signal_queue.push_back(std::move(signal));
    return true;
}

InputSignalQueue Signals::popInputSignals() {
    InputSignalQueue popped;
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    popped.assign(input_signal_queue.begin(), input_signal_queue.end());
    // Emptied in place, so the queue keeps its storage for the next step.
    input_signal_queue.clear();
    return popped;
}

bool Signals::sendOutputSignal(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal) {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    output_signal_queue.push_back(std::move(signal));
    return true;
}

OutputSignalQueue& Signals::getOutputSignals() {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    dropSignalsOfGoneSimulation();
    return output_signal_queue;
}

OutputSignalQueue Signals::copyOutputSignals() {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    dropSignalsOfGoneSimulation();
    return output_signal_queue;
}

void Signals::clearOutputSignals() {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    output_signal_queue.clear();
    latest_refill = Refill();
}

void Signals::replaceOutputSignals(OutputSignalQueue& measured, zanSDK::Simulation* simulation) {
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(queues_lock);
    output_signal_queue.swap(measured);
    latest_refill.simulation = simulation;
    latest_refill.inSimulation = simulation != nullptr;
    latest_refill.count = output_signal_queue.size();
}

}  // namespace KorvoZan
