// The viewer application's frame loop without a window: listener hooks
// around one step per frame while auto-stepping is on, keys handed to the
// simulation's GUI listeners, scene reloads through the builder, and the
// stop request.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.runtime/tests/LogCapture.h"
#include "zanOSG/ExampleApplication.h"
#include "zanSDK/GuiEventListener.h"
#include "zanSDK/StepEventListener.h"

namespace {

using Journal = std::vector<std::string>;

// The hook name and the application's time go into one string, so a single comparison of the
// journal checks both the order of the calls and whether the step lay before or after them.
// std::to_string prints six decimals: time 0 reads "0.000000".
class JournalListener : public zanOSG::ExampleApplicationListener {
public:
    JournalListener(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void preFrame(zanOSG::ExampleApplication* app) override {
        journal_.push_back(name_ + ".pre@" + std::to_string(app->getTimeStamp()));
    }
    void postFrame(zanOSG::ExampleApplication* app) override {
        journal_.push_back(name_ + ".post@" + std::to_string(app->getTimeStamp()));
    }

private:
    Journal& journal_;
    std::string name_;
};

// Registered for PRE_STEP, so it leaves one "step" entry per simulation step, written before the
// step is solved.
class StepJournal : public zanSDK::StepEventListener {
public:
    explicit StepJournal(Journal& journal) : zanSDK::StepEventListener(PRE_STEP), journal_(journal) {}
    void pre(const zan::TimeStamp&) override { journal_.push_back("step"); }

private:
    Journal& journal_;
};

// Records a key before deciding on it, so the journal also shows the listeners that were offered a
// key and passed it on.
class KeyJournal : public zanSDK::GuiEventListener {
public:
    KeyJournal(Journal& journal, int takes) : zanSDK::GuiEventListener(KEYBOARD), journal_(journal), takes_(takes) {}
    bool keyboard(int key, unsigned int, float, float, bool keydown) override {
        journal_.push_back(std::string(1, char(key)) + (keydown ? " down" : " up"));
        // True takes the key and ends its way through the listeners; false hands it to the
        // listener of the next lower priority.
        return key == takes_;
    }

private:
    Journal& journal_;
    int takes_;
};

class ExampleApplicationTest : public ::testing::Test {
protected:
    // Leaves one build done and the journal empty, since loading takes no step. The builder stays
    // with the application and runs again on a reload, which gives the new simulation its own
    // StepJournal.
    void SetUp() override {
        app = new zanOSG::ExampleApplication;
        app->setSceneBuilder([this](zanOSG::ExampleApplication& loading) {
            ++builds;
            loading.getSimulation()->add(new StepJournal(journal));
        });
        app->loadScene();
    }

    zan::ref_ptr<zanOSG::ExampleApplication> app;
    // Destroyed before the application, because members go in reverse order. The listeners merely
    // refer to it, so they must not write to it from their destructors.
    Journal journal;
    int builds = 0;
};

TEST_F(ExampleApplicationTest, AFrameCallsPreFrameThenStepsOnceThenCallsPostFrame) {
    app->addListener(new JournalListener(journal, "a"));
    app->addListener(new JournalListener(journal, "b"));
    const double step = app->getSimulation()->getTimeStep();

    EXPECT_FALSE(app->getAutoStepping()) << "a new application does not step";
    EXPECT_FALSE(app->frame());
    app->setAutoStepping(true, false);
    EXPECT_TRUE(app->frame());

    // The first four entries come from the frame without stepping, where the time stays 0
    // throughout. In the second frame the step falls between the hooks, so preFrame still sees 0
    // and postFrame sees one time step.
    const Journal expected = {"a.pre@0.000000",  "b.pre@0.000000",  "a.post@0.000000",
                              "b.post@0.000000", "a.pre@0.000000",  "b.pre@0.000000",
                              "step",            "a.post@" + std::to_string(step), "b.post@" + std::to_string(step)};
    EXPECT_EQ(journal, expected);
}

TEST_F(ExampleApplicationTest, AListenerIsAddedOnceAndCanBeRemoved) {
    // This reference keeps the listener alive after the application has let go of it.
    zanOSG::ExampleApplicationListenerRef listener = new JournalListener(journal, "a");
    EXPECT_TRUE(app->addListener(listener.get()));
    EXPECT_FALSE(app->addListener(listener.get()));
    EXPECT_FALSE(app->addListener(nullptr));
    EXPECT_EQ(app->getListeners().size(), 1u);
    EXPECT_TRUE(app->removeListener(listener.get()));
    EXPECT_TRUE(app->getListeners().empty());
}

TEST_F(ExampleApplicationTest, KeysGoToTheSimulationsGuiListenersUntilOneTakesIt) {
    app->getSimulation()->add(new KeyJournal(journal, 'x'), 60);
    app->getSimulation()->add(new KeyJournal(journal, 'y'), 40);
    EXPECT_TRUE(app->keyboard('x', 0, 0, 0, true));
    EXPECT_TRUE(app->keyboard('y', 0, 0, 0, false));
    EXPECT_FALSE(app->keyboard('z', 0, 0, 0, true));
    // 'x' stops at the listener of priority 60, which gives one entry. 'y' passes it and is taken
    // at 40, and 'z' passes both, which gives two entries each.
    EXPECT_EQ(journal, (Journal{"x down", "y up", "y up", "z down", "z down"}));
}

TEST_F(ExampleApplicationTest, SceneKeysThatNoListenerTakesReloadAtTheNextFrame) {
    app->getSimulation()->add(new KeyJournal(journal, '5'));
    EXPECT_TRUE(app->keyboard('5', 0, 0, 0, true)) << "taken by the listener";
    EXPECT_FALSE(app->keyboard('N', 0, 0, 0, false)) << "a release reloads nothing";
    app->frame();
    EXPECT_EQ(builds, 1);

    // Counts from 1 to 4 over the three keys. The first reload also drops the listener for '5'
    // together with its simulation.
    int expected = builds;
    for (int key : {'1', '9', 'N'}) {
        EXPECT_TRUE(app->keyboard(key, 0, 0, 0, true));
        EXPECT_EQ(builds, expected) << "not within the key event";
        app->frame();
        EXPECT_EQ(builds, ++expected) << char(key);
    }
    EXPECT_FALSE(app->keyboard('n', 0, 0, 0, true));
    EXPECT_FALSE(app->keyboard('0', 0, 0, 0, true));
}

TEST_F(ExampleApplicationTest, AReloadBuildsOnAFreshSimulationAndKeepsTheListeners) {
    app->addListener(new JournalListener(journal, "a"));
    app->setAutoStepping(true, false);
    app->frame();
    // Holding the old simulation keeps its address in use, so the new one cannot be placed there
    // and the comparison of the pointers below means something.
    zan::ref_ptr<zanSDK::Simulation> before = app->getSimulation();
    app->getSceneRoot()->addChild(new osg::Group);
    app->reloadScene();

    EXPECT_EQ(builds, 2);
    EXPECT_NE(app->getSimulation(), before.get());
    EXPECT_EQ(app->getTimeStamp(), 0.0) << "time starts again";
    EXPECT_EQ(app->getSceneRoot()->getNumChildren(), 0u) << "the scene root is emptied";
    EXPECT_EQ(app->getListeners().size(), 1u);
    EXPECT_TRUE(app->getAutoStepping());
}

TEST_F(ExampleApplicationTest, FaultsOfTheBuilderAndOfListenersAreLoggedAndTheLoopGoesOn) {
    // Added first, so its exception comes before the other listener's turn in the same frame.
    class Failing : public zanOSG::ExampleApplicationListener {
        void preFrame(zanOSG::ExampleApplication*) override { throw std::runtime_error("socket closed"); }
    };
    app->addListener(new Failing);
    app->addListener(new JournalListener(journal, "a"));
    app->setSceneBuilder([](zanOSG::ExampleApplication&) { throw std::runtime_error("no such model"); });
    Korvo::Testing::LogCapture log;
    app->reloadScene();
    app->setAutoStepping(true, false);
    EXPECT_TRUE(app->frame());
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Building the scene failed: no such model",
                                                      "An application listener failed in preFrame: socket closed"}));
    // The two entries are the hooks of "a". There is no "step" between them, as the failing
    // builder added no StepJournal, although the frame did step the empty simulation.
    EXPECT_EQ(journal.size(), 2u) << "the next listener still ran: " << journal.front();
}

TEST_F(ExampleApplicationTest, StopIsRequestedWithItsStatusAndEndsStepping) {
    app->setAutoStepping(true, false);
    app->stop();
    EXPECT_TRUE(app->isStopRequested());
    EXPECT_EQ(app->getExitStatus(), 0);
    EXPECT_FALSE(app->frame()) << "no step after a stop request";
    // A later request replaces the exit status of an earlier one.
    app->stop(3);
    EXPECT_EQ(app->getExitStatus(), 3);
    EXPECT_EQ(app->getController(), nullptr) << "no remote viewer in this build";
    app->pushFrameToRemoteViewer();
}

}  // namespace
