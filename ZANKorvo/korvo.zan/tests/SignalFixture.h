#pragma once
// A model loaded through the engine loading API with both signal listeners
// added at their recommended priorities, the signal queues empty at the
// start and the end, and helpers to send input signals to the model's
// inputs and read the output signals of its outputs.

#include <memory>
#include <stdexcept>
#include <string>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "korvo.zan/tests/MapperFixture.h"

namespace KorvoZanTest {

// Model text: a body of unit mass and unit inertia on a vertical hinge to the
// world, so that gravity does not turn it, with the hinge's angle and rate
// outputs; `extra` lines join the model, of type `type`.
inline std::string discOnHinge(const std::string& extra, const std::string& type = "Physics3D.System") {
    return "Test is " + type + ":\n" +
           "    disc is Physics3D.Bodies.RigidBody:\n"
           "        axle is Physics3D.Charges.MateConnector\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [disc.axle]\n"
           "    angle is Physics3D.Signals.HingeAngleOutput:\n"
           "        hinge: hinge\n"
           "    rate is Physics3D.Signals.HingeAngularVelocityOutput:\n"
           "        hinge: hinge\n" +
           extra;
}

// Lines of the hinge's velocity motor and its input "speed".
inline std::string velocityMotor(double desiredSpeed = 0.0) {
    return "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
           "        charges: [disc.axle]\n"
           "        desired_speed: " +
           std::to_string(desiredSpeed) +
           "\n"
           "    speed is Physics3D.Signals.RotationalVelocityMotorVelocityInput:\n"
           "        motor: motor\n";
}

// Empties both queues when made and when dropped, so no test sees another's
// signals and no signal outlives its model.
struct EmptySignalQueues {
    EmptySignalQueues() { empty(); }
    ~EmptySignalQueues() { empty(); }
    static void empty() {
        KorvoZan::Signals::popInputSignals();
        KorvoZan::Signals::clearOutputSignals();
    }
};

struct SignalScene {
    explicit SignalScene(const std::string& text) : model(text) {
        input = new KorvoZan::InputSignalListener(model.result.assembly());
        output = new KorvoZan::OutputSignalListener(model.result.assembly(), model.result.korvo_object());
        model.simulation->add(input.get(), KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        model.simulation->add(output.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
    }
    void step(int steps) { model.step(steps); }

    // Queues a real-valued input signal for the input at `path`.
    void send(const std::string& path, double value) {
        KorvoZan::Signals::sendInputSignal(Korvo::Physics::Signals::RealInputSignal::create(
            value, model.get<Korvo::Physics::Signals::Input>(path)));
    }

    // The queued output signal of the output at `path`; throws without one.
    std::shared_ptr<Korvo::Physics::Signals::ValueOutputSignal> signalOf(const std::string& path) const {
        const auto source = model.get<Korvo::Physics::Signals::Output>(path);
        for (const auto& signal : KorvoZan::Signals::getOutputSignals()) {
            if (signal && signal->source() == source) {
                if (auto value = std::dynamic_pointer_cast<Korvo::Physics::Signals::ValueOutputSignal>(signal)) {
                    return value;
                }
            }
        }
        throw std::runtime_error("no value signal of " + path);
    }
    double real(const std::string& path) const { return signalOf(path)->asReal(); }
    zan::Vec3 vec3(const std::string& path) const {
        const auto v = signalOf(path)->asVec3();
        return zan::Vec3(v->x(), v->y(), v->z());
    }

    EmptySignalQueues emptyQueues;
    LoadedModel model;
    KorvoZan::InputSignalListenerRef input;
    KorvoZan::OutputSignalListenerRef output;
};

}  // namespace KorvoZanTest
