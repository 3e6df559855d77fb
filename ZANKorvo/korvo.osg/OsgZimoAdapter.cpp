/*
 * Adds the viewer's side to ZimoAdapter: the time step and auto-stepping switch come from the
 * application, and the input listener is of a kind that the application can call each frame.
 * add_listeners lets the base do its part first, then registers the input listener with the
 * application and a keyboard listener with the simulation.
 */
#include "korvo.osg/OsgZimoAdapter.h"

#include <stdexcept>

#include "korvo.osg/OsgZimoInputListener.h"
#include "korvo.osg/ZimoKeyboardEventListener.h"
#include "zan/DynamicsSystem.h"
#include "zan/TimeGovernor.h"
#include "zanOSG/ExampleApplication.h"
#include "zanSDK/Simulation.h"

namespace KorvoZan {

namespace {

// The time step the application's simulation steps by; 0 without one.
double timeStepOf(const zanOSG::ExampleApplication& app) {
    const zanSDK::Simulation* simulation = app.getSimulation();
    const zan::DynamicsSystem* dynamics = simulation ? simulation->getDynamicsSystem() : nullptr;
    // Each link from the application to the time governor may be null, and a break at one of them
    // gives 0.
    return dynamics && dynamics->getTimeGovernor() ? dynamics->getTimeGovernor()->getTimeStep() : 0.0;
}

}  // namespace

OsgZimoAdapter::OsgZimoAdapter() = default;

OsgZimoAdapter::~OsgZimoAdapter() = default;

void OsgZimoAdapter::add_listeners(zanOSG::ExampleApplication* app, zanSDK::Simulation* simulation,
                                   const std::string& zimo_server_addr,
                                   const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                                   OutputSignalListener* output_signal_listener) {
    if (!app) {
        throw std::invalid_argument("OsgZimoAdapter::add_listeners needs the viewer application");
    }
    // Read before the base call, which may set the listener. Afterwards it could no longer be told
    // whether the application already has it, and each loaded scene would register it again.
    const bool had_input_listener = zimo_input_listener != nullptr;
    ZimoAdapter::add_listeners(simulation, zimo_server_addr, korvo_scene, output_signal_listener, timeStepOf(*app),
                               app->getAutoStepping());
    if (!had_input_listener) {
        app->addListener(dynamic_cast<OsgZimoInputListener*>(zimo_input_listener.get()));
    }
    if (simulation) {
        simulation->add(new ZimoKeyboardEventListener(zimo_input_listener, app, this),
                        ZimoKeyboardEventListener::RECOMMENDED_PRIO);
    }
}

std::shared_ptr<ZimoInputListener> OsgZimoAdapter::createZimoInputListener(
    const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step, bool auto_stepping) {
    // The listener outlives neither the application nor the adapter (and
    // the keyboard listeners) that still use it.
    zan::ref_ptr<OsgZimoInputListener> listener =
        new OsgZimoInputListener(server, korvo_scene, time_step, auto_stepping);
    // The shared pointer takes its own reference before the local ref_ptr drops its one on return;
    // without it the listener would be destroyed here.
    return OsgZimoInputListener::shared(listener.get());
}

// ZimoAdapter is a private base, so this public override is what lets ZimoKeyboardEventListener
// send the message through an OsgZimoAdapter.
void OsgZimoAdapter::sendResetMessage() {
    ZimoAdapter::sendResetMessage();
}

bool OsgZimoAdapter::willSendResetMessage() {
    return ZimoAdapter::willSendResetMessage();
}

}  // namespace KorvoZan
