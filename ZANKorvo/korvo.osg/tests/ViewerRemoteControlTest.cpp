// The remote control inside the viewer application: the adapter registers
// one input listener with the application and a keyboard listener with
// every loaded scene; the viewer steps once per control request, reloads on
// a reset request and stops on an error message; and the keys of the
// keyboard listener.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "korvo.osg/OsgZimoAdapter.h"
#include "korvo.osg/OsgZimoInputListener.h"
#include "korvo.osg/ZimoKeyboardEventListener.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/ZimoFixture.h"
#include "zimo/ErrorMessageBuilder.h"
#include "zanOSG/ExampleApplication.h"

namespace {

using KorvoZanTest::Controller;
namespace Frames = KorvoZanTest::Frames;

// KORVO_SOURCE_DIR must be defined by the build as a string literal, since it is turned into a
// std::string here.
const std::string kBundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
const std::string kScene = KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor());

// An application that records how its auto-stepping is switched.
class RecordingApplication : public zanOSG::ExampleApplication {
public:
    // Notes the call before passing it on, so calls that leave the state as it was are recorded
    // too. The base class must still be called, or the application would not switch.
    void setAutoStepping(bool enable, bool announce) override {
        switches.emplace_back(enable, announce);
        ExampleApplication::setAutoStepping(enable, announce);
    }
    std::vector<std::pair<bool, bool>> switches;
};

// The application's scene: the model with both signal listeners, handed to
// the adapter on every load.
class ViewerRemoteControl : public ::testing::Test {
protected:
    // Auto-stepping goes on before the scene is loaded, because the first add_listeners call
    // copies the application's state into the input listener. The switches are cleared last, so a
    // test sees those of its own frames and keys.
    void SetUp() override {
        app->setSceneBuilder([this](zanOSG::ExampleApplication& loading) {
            ++builds;
            zanSDK::Simulation* simulation = loading.getSimulation();
            // Whatever the loader prints is caught and dropped, to keep it out of the test's
            // output.
            testing::internal::CaptureStdout();
            KorvoZan::Result result = KorvoZan::load_korvo_string(simulation, kScene, kBundles);
            testing::internal::GetCapturedStdout();
            simulation->add(result.assembly());
            simulation->add(new KorvoZan::InputSignalListener(result.assembly()),
                            KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
            // Kept in the fixture as well, since a test hands it to the adapter once more. Every
            // load replaces it with the listener of the new scene.
            outputs = new KorvoZan::OutputSignalListener(result.assembly(), result.korvo_object());
            simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
            // Runs on every load with the same adapter, which then has to tell a first call from a
            // later one: the application outlives the scene, the simulation does not.
            adapter->add_listeners(&loading, simulation, endpoint, result.korvo_object(), outputs.get());
        });
        app->setAutoStepping(true, false);
        app->loadScene();
        app->switches.clear();
    }

    // Looks at the first application listener alone, which suffices because the fixture adds none
    // besides the adapter's. Null when the list is empty or its first entry has another type.
    KorvoZan::OsgZimoInputListener* inputListener() const {
        return app->getListeners().empty()
                   ? nullptr
                   : dynamic_cast<KorvoZan::OsgZimoInputListener*>(app->getListeners()[0].get());
    }

    static std::vector<KorvoZan::ZimoKeyboardEventListener*> keyboardListeners(const zanSDK::Simulation& simulation) {
        std::vector<KorvoZan::ZimoKeyboardEventListener*> found;
        for (const auto& listener : simulation.getEventListeners()) {
            if (auto keys = dynamic_cast<KorvoZan::ZimoKeyboardEventListener*>(listener.get())) {
                found.push_back(keys);
            }
        }
        return found;
    }

    // Runs frames until `done` holds; false when it does not within 2 s.
    bool frameUntil(const std::function<bool()>& done) {
        // The frame comes before the test of `done`, so at least one frame normally runs even if
        // the condition holds already. Frames follow each other without a pause and their number
        // varies, so `done` must not rely on a count of frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            app->frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // Goes straight to the simulation and past the application, so a scene key that no listener
    // takes reloads nothing here. Returns whether a listener took the key.
    bool press(int key, bool down = true) { return app->getSimulation()->keyboard(key, 0, 0.0f, 0.0f, down); }

    // Declared first, so it is set up before the application and the adapter and outlives both.
    KorvoZanTest::EmptySignalQueues queues;
    KorvoTest::TempTree files;
    // A socket file in the test's own temporary directory, so that tests do not meet at one
    // endpoint. It is built from `files` and must stay declared after it.
    std::string endpoint = "ipc://" + (files / "zimo.ipc").string();
    zan::ref_ptr<RecordingApplication> app = new RecordingApplication;
    // After the application, so that it goes first.
    KorvoZan::OsgZimoAdapterRef adapter = new KorvoZan::OsgZimoAdapter;
    zan::ref_ptr<KorvoZan::OutputSignalListener> outputs;
    int builds = 0;
};

TEST_F(ViewerRemoteControl, OneInputListenerForTheApplicationAKeyboardListenerForEveryCall) {
    ASSERT_NE(inputListener(), nullptr);
    EXPECT_EQ(app->getListeners().size(), 1u);
    auto keys = keyboardListeners(*app->getSimulation());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->getName().str(), "SimulationListener");
    EXPECT_EQ(keys[0]->getMask(), zanSDK::GuiEventListener::KEYBOARD);

    // The second call for the same scene; SetUp made the first one while loading.
    adapter->add_listeners(app.get(), app->getSimulation(), endpoint, nullptr, outputs.get());
    EXPECT_EQ(app->getListeners().size(), 1u) << "no second application listener";
    EXPECT_EQ(keyboardListeners(*app->getSimulation()).size(), 2u) << "but a second keyboard listener";

    EXPECT_THROW(adapter->add_listeners(nullptr, app->getSimulation(), endpoint, nullptr, outputs.get()),
                 std::invalid_argument);

    // The reload drops the old simulation together with both of its keyboard listeners, and the
    // builder's call adds one to the new simulation. The count therefore goes from two back to
    // one, while the application's listener remains the same object.
    KorvoZan::OsgZimoInputListener* first = inputListener();
    app->reloadScene();
    EXPECT_EQ(inputListener(), first) << "the input listener stays across reloads";
    EXPECT_EQ(keyboardListeners(*app->getSimulation()).size(), 1u);
}

TEST_F(ViewerRemoteControl, TheHandshakeReportsTheApplicationsTimeStep) {
    // This step belongs to the first simulation and goes with it, so the 0.005 must not turn up in
    // the reply.
    app->getSimulation()->setTimeStep(0.005);
    app->reloadScene();  // a new simulation, with the default step
    Controller controller(endpoint);
    controller.send(Frames::handshakeInit());
    // Requests are read within frames, so frames have to run until the answer is there.
    ASSERT_TRUE(frameUntil([&] { return controller.replyWaiting(); }));
    auto handshake = zimo::toHandshakeMessage(controller.replyMessage());
    EXPECT_EQ(handshake->simulationSettings().timeStep, 1.0 / 60.0) << "taken at the first call";
}

TEST_F(ViewerRemoteControl, TheViewerStepsOncePerControlRequest) {
    Controller controller(endpoint);
    const double step = app->getSimulation()->getTimeStep();
    // SetUp left auto-stepping on. The quiet frame has to switch it off before the application
    // comes to its step, or the time would already be one step on.
    app->frame();
    EXPECT_FALSE(app->getAutoStepping()) << "a frame without a request switches stepping off";
    EXPECT_EQ(app->getTimeStamp(), 0.0);
    for (int request = 1; request <= 3; ++request) {
        controller.send(Frames::control().SerializeAsString());
        // The time is a sum of steps, which may differ from the product in the last digits.
        // Without the small margin the loop could wait for a step that never comes. After the
        // third request the time is 3/60 = 0.05 s.
        ASSERT_TRUE(frameUntil([&] { return app->getTimeStamp() >= request * step - 1e-12; })) << request;
        EXPECT_EQ(controller.replyMessage()->messageType(), zimo::protobuf::SensorMessageType);
        // Several quiet frames, so that stepping left on by the request would show in the time.
        for (int idle = 0; idle < 3; ++idle) {
            app->frame();
        }
        EXPECT_NEAR(app->getTimeStamp(), request * step, 1e-12) << "no step without a request";
    }
    // Switched on by each request (not announced), off by each quiet frame.
    EXPECT_THAT(app->switches, testing::Contains(std::make_pair(true, false)));
    EXPECT_THAT(app->switches, testing::Contains(std::make_pair(false, true)));
}

// A request other than a control, right after a control, takes no step:
// neither a sensor request nor the reloaded scene of a reset.
TEST_F(ViewerRemoteControl, OnlyAControlRequestSteps) {
    Controller controller(endpoint);
    const double step = app->getSimulation()->getTimeStep();
    // The server greets a new connection when it reads it, in a frame
    // before the one that takes its first request.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app->frame();
    // The frame that takes the request must find it waiting.
    const auto deliver = [&](const std::string& frame) {
        // Exactly one frame runs per request, so the time afterwards tells what this request did.
        // Taking the reply here also keeps it from being mistaken for the answer to the next
        // request.
        controller.send(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        app->frame();
        return controller.replyMessage()->messageType();
    };
    EXPECT_EQ(deliver(Frames::control().SerializeAsString()), zimo::protobuf::SensorMessageType);
    EXPECT_EQ(app->getTimeStamp(), step);
    // The control before it left auto-stepping on, so this request has to switch it off within its
    // own frame to keep the time at one step.
    EXPECT_EQ(deliver(Frames::sensorRequest()), zimo::protobuf::SensorMessageType);
    EXPECT_EQ(app->getTimeStamp(), step) << "a sensor request does not step";
    // Switches stepping on once more, so the reset that follows meets the same state as the sensor
    // request did.
    EXPECT_EQ(deliver(Frames::control().SerializeAsString()), zimo::protobuf::SensorMessageType);
    EXPECT_EQ(deliver(Frames::reset()), zimo::protobuf::ResetMessageType);
    // SetUp's load was the first build. The reload replaces the simulation in the middle of a
    // frame whose step is still to come, and that step must not fall to the new scene.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(app->getTimeStamp(), 0.0) << "the reloaded scene does not step";
}

TEST_F(ViewerRemoteControl, AResetRequestReloadsTheSceneAndAnErrorMessageStopsTheApplication) {
    Controller controller(endpoint);
    controller.send(Frames::reset());
    ASSERT_TRUE(frameUntil([&] { return builds == 2; }));
    EXPECT_EQ(controller.replyMessage()->messageType(), zimo::protobuf::ResetMessageType);
    // The reload runs the builder and with it add_listeners again, which must not register the
    // input listener a second time.
    EXPECT_EQ(app->getListeners().size(), 1u);
    EXPECT_EQ(keyboardListeners(*app->getSimulation()).size(), 1u);

    controller.send(zimo::ErrorMessageBuilder::builder()->withMessage("bye")->build()->serializeToBytes());
    EXPECT_TRUE(frameUntil([&] { return app->isStopRequested(); }));
    EXPECT_EQ(app->getExitStatus(), 0);
    EXPECT_FALSE(controller.replyWaiting()) << "an error message is not answered";
}

// One key event and what it must leave behind: the log records in order, written as "level|text",
// and whether a reset message is then pending.
struct KeyCase {
    const char* name;
    int key;
    bool down;
    std::vector<std::string> log;
    bool resetPending;
};

// Each case gets a fixture of its own, so no reset message is pending from an earlier key.
class ViewerKeys : public ViewerRemoteControl, public testing::WithParamInterface<KeyCase> {};

TEST_P(ViewerKeys, AskForAResetMessageOrDoNothing) {
    const KeyCase& key = GetParam();
    Korvo::Testing::LogCapture log;
    EXPECT_FALSE(press(key.key, key.down)) << "the application still sees the key";
    // The record comes from the keyboard listener. The scene itself is not reloaded here, as the
    // key does not pass through the application; what remains is the mark in the adapter.
    EXPECT_EQ(log.lines(), key.log);
    EXPECT_EQ(adapter->willSendResetMessage(), key.resetPending);
    EXPECT_TRUE(app->switches.empty());
}

const std::vector<std::string> kReloadLog = {"debug|Reloading scene"};

// '1' and '9' are the ends of the range and '0' lies just below it. 'n' and 'E' differ from
// working keys by their case, and the releases from working keys by the direction. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ViewerKeys,
                         testing::Values(KeyCase{"Three", '3', true, kReloadLog, true},
                                         KeyCase{"ThreeReleased", '3', false, {}, false},
                                         KeyCase{"One", '1', true, kReloadLog, true},
                                         KeyCase{"Nine", '9', true, kReloadLog, true},
                                         KeyCase{"UpperN", 'N', true, kReloadLog, true},
                                         KeyCase{"LowerN", 'n', true, {}, false},
                                         KeyCase{"Zero", '0', true, {}, false},
                                         KeyCase{"UpperE", 'E', true, {}, false},
                                         KeyCase{"EReleased", 'e', false, {}, false},
                                         KeyCase{"RReleased", 'r', false, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerRemoteControl, ETogglesAutoSteppingAndTwoPressesLeaveItAsItWas) {
    KorvoZan::OsgZimoInputListener* input = inputListener();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->is_autostepping_enabled()) << "taken from the application at the first call";
    Korvo::Testing::LogCapture log;
    EXPECT_TRUE(press('e'));
    EXPECT_FALSE(input->is_autostepping_enabled());
    EXPECT_TRUE(press('e'));
    EXPECT_TRUE(input->is_autostepping_enabled());
    // The first value of each pair is the new state and the second asks for an announcement. That
    // announcement is why the application's record stands before the listener's own in the log.
    EXPECT_EQ(app->switches, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
    // The application announces each switch too.
    EXPECT_THAT(log.lines(), testing::ElementsAre("debug|Auto-stepping off", "debug|Toggled autostepping to false",
                                                  "debug|Auto-stepping on", "debug|Toggled autostepping to true"));
}

TEST_F(ViewerRemoteControl, RWarnsOfAStepWithoutAControlRequest) {
    app->frame();  // receives nothing
    {
        // The block ends this capture before the next one begins, so the records of the two
        // presses stay apart.
        Korvo::Testing::LogCapture log;
        EXPECT_FALSE(press('r'));
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"warning|Stepping even though there was no zimo input signal available"});
    }
    Controller controller(endpoint);
    controller.send(Frames::control().SerializeAsString());
    // The frame that receives the control sets the flag, and the loop stops right there. A further
    // quiet frame would clear it and the key would warn again.
    ASSERT_TRUE(frameUntil([&] { return inputListener()->is_zimo_signal_available(); }));
    Korvo::Testing::LogCapture log;
    EXPECT_FALSE(press('r'));
    EXPECT_TRUE(log.lines().empty());
}

// The application and the adapter share the input listener: whichever goes
// last takes it along, and the adapter's last words to it find it alive.
TEST(ViewerRemoteControlLifetime, EitherTheApplicationOrTheAdapterMayGoFirst) {
    KorvoTest::TempTree files;
    for (bool applicationFirst : {true, false}) {
        // Each round has its own endpoint, so the second does not depend on how the first left its
        // socket.
        const std::string endpoint = "ipc://" + (files / (applicationFirst ? "a.ipc" : "b.ipc")).string();
        zan::ref_ptr<zanOSG::ExampleApplication> app = new zanOSG::ExampleApplication;
        KorvoZan::OsgZimoAdapterRef adapter = new KorvoZan::OsgZimoAdapter;
        testing::internal::CaptureStdout();
        // On the heap, so that the scene can be destroyed before the application and the adapter.
        auto model = std::make_unique<KorvoZanTest::LoadedModel>(kScene);
        testing::internal::GetCapturedStdout();
        zan::ref_ptr<KorvoZan::OutputSignalListener> outputs =
            new KorvoZan::OutputSignalListener(model->result.assembly(), model->result.korvo_object());
        adapter->add_listeners(app.get(), model->simulation.get(), endpoint, model->result.korvo_object(),
                               outputs.get());
        // The scene's keyboard listener shares the input listener too.
        model.reset();
        // Watches without holding: the pointer turns null when the listener is destroyed. It has
        // to be taken while the application is still there to be asked for its listeners.
        zan::observer_ptr<zanOSG::ExampleApplicationListener> input = app->getListeners()[0].get();
        // In the first round the adapter is the last holder, in the second the application. The
        // pointer must survive the first release and be null after the second, either way.
        if (applicationFirst) {
            app = nullptr;
            EXPECT_NE(input.get(), nullptr) << "the adapter still holds it";
            adapter = nullptr;
        } else {
            adapter = nullptr;
            EXPECT_NE(input.get(), nullptr) << "the application still holds it";
            app = nullptr;
        }
        EXPECT_EQ(input.get(), nullptr) << "gone with the last holder";
    }
}

// A scene's keyboard listener holds the adapter: a reset key pressed after
// every other holder let go still reaches it, and it goes with the scene.
TEST(ViewerRemoteControlLifetime, TheKeyboardListenerKeepsTheAdapterAlive) {
    KorvoTest::TempTree files;
    zan::ref_ptr<zanOSG::ExampleApplication> app = new zanOSG::ExampleApplication;
    testing::internal::CaptureStdout();
    auto model = std::make_unique<KorvoZanTest::LoadedModel>(kScene);
    testing::internal::GetCapturedStdout();
    KorvoZan::OsgZimoAdapterRef adapter = new KorvoZan::OsgZimoAdapter;
    adapter->add_listeners(app.get(), model->simulation.get(), "ipc://" + (files / "keys.ipc").string(),
                           model->result.korvo_object(), nullptr);
    // Taken before the fixture's reference is given up, after which the scene's keyboard listener
    // is the holder that is left.
    zan::observer_ptr<KorvoZan::OsgZimoAdapter> watched = adapter.get();
    adapter = nullptr;
    ASSERT_NE(watched.get(), nullptr);
    // Not taken, as the application should see the key too, yet the listener has passed the
    // request on to the adapter.
    EXPECT_FALSE(model->simulation->keyboard('N', 0, 0.0f, 0.0f, true));
    EXPECT_TRUE(watched->willSendResetMessage());
    // Destroys the simulation, with it the keyboard listener and thereby the last reference to the
    // adapter. The application is still alive, which shows that it does not hold the adapter
    // itself.
    model.reset();
    EXPECT_EQ(watched.get(), nullptr);
}

}  // namespace
