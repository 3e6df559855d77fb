// The order in which a simulation notifies its listeners.

#include "zanSDK/GuiEventListener.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/StepEventListener.h"
#include "zanSDK/StepHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Appends the name and the event to a log that several listeners share, so the order of the
// entries is the order of the calls. The log is held by reference: each test declares it before
// the simulation, so it is destroyed after it.
class Recorder : public zanSDK::StepEventListener {
public:
    // The mask selects among the step events only; the added and removed entries come whatever it
    // holds.
    Recorder(std::string name, int mask, Log& log) : StepEventListener(mask), name_(std::move(name)), log_(log) {}

    void addNotification() override { log_.push_back(name_ + ".added"); }
    void removeNotification() override { log_.push_back(name_ + ".removed"); }
    void preCollide(const zan::TimeStamp&) override { log_.push_back(name_ + ".preCollide"); }
    void pre(const zan::TimeStamp&) override { log_.push_back(name_ + ".pre"); }
    void post(const zan::TimeStamp&) override { log_.push_back(name_ + ".post"); }
    void last(const zan::TimeStamp&) override { log_.push_back(name_ + ".last"); }

private:
    std::string name_;
    Log& log_;
};

// Writes to the same log as the listeners, which places the integration calls between their pre
// and post entries.
class HookRecorder : public zanSDK::StepHook {
public:
    explicit HookRecorder(Log& log) : log_(log) {}
    void preIntegrate(const zan::TimeStamp&) override { log_.push_back("hook.preIntegrate"); }
    void postIntegrate(const zan::TimeStamp&) override { log_.push_back("hook.postIntegrate"); }

private:
    Log& log_;
};

TEST(StepEvents, FireInPhaseOrderByMaskAndDescendingPriorityTiesInInsertionOrder) {
    Log log;
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    using L = zanSDK::StepEventListener;
    // The second argument is the priority. This one is added first with the lowest, so it comes
    // last in each phase it shares.
    sim->add(new Recorder("low", L::ALL, log), 10);
    sim->add(new Recorder("tieA", L::PRE_COLLIDE | L::LAST_STEP, log), 50);
    sim->add(new Recorder("high", L::PRE_STEP | L::POST_STEP, log), 99);
    // Same priority as tieA but added later, so its preCollide follows tieA's.
    sim->add(new Recorder("tieB", L::PRE_COLLIDE, log), 50);
    sim->add(new HookRecorder(log));
    // Separates what adding logs at once from what the step logs.
    log.push_back("step");
    sim->stepForward();
    // The added entries follow insertion order, not priority. Within a phase priority decides:
    // high (99) before low (10) in pre, tieA (50) before low in last, where tieB is absent for
    // want of LAST_STEP.
    Log expected = {"low.added",      "tieA.added",   "high.added",         "tieB.added",
                    "step",           "tieA.preCollide", "tieB.preCollide", "low.preCollide",
                    "high.pre",       "low.pre",      "hook.preIntegrate",  "hook.postIntegrate",
                    "high.post",      "low.post",     "tieA.last",          "low.last"};
    EXPECT_EQ(log, expected);
}

TEST(StepEvents, ListenerAddedTwiceIsNotifiedOnceAndRemovalNotifies) {
    Log log;
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    // Holding a reference here keeps the recorder alive after its removal, for the last check.
    zan::ref_ptr<Recorder> r = new Recorder("r", zanSDK::StepEventListener::PRE_STEP, log);
    EXPECT_TRUE(sim->add(r.get(), 5));
    // The refused second add leaves no second r.added, and the step logs one r.pre.
    EXPECT_FALSE(sim->add(r.get(), 7));
    sim->stepForward();
    EXPECT_EQ(r->getSimulation(), sim.get());
    EXPECT_TRUE(sim->remove(r.get()));
    sim->stepForward();
    EXPECT_EQ(log, (Log{"r.added", "r.pre", "r.removed"}));
    EXPECT_EQ(r->getSimulation(), nullptr);
}

TEST(StepEvents, MaskChangedLaterSelectsTheEvents) {
    Log log;
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    zan::ref_ptr<Recorder> r = new Recorder("r", zanSDK::StepEventListener::ALL, log);
    sim->add(r.get());
    // Set after adding, so the step must go by the mask as it now stands, not as it was when
    // added.
    r->setMask(zanSDK::StepEventListener::POST_STEP);
    sim->stepForward();
    EXPECT_EQ(log, (Log{"r.added", "r.post"}));
}

TEST(StepEvents, TimeStampAdvancesByTheStepAfterIntegration) {
    struct Times : zanSDK::StepEventListener {
        std::vector<double> seen;
        void pre(const zan::TimeStamp& t) override { seen.push_back(t); }
        void post(const zan::TimeStamp& t) override { seen.push_back(t); }
    };
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    sim->setTimeStep(0.25);
    zan::ref_ptr<Times> times = new Times();
    sim->add(times.get());
    sim->stepForward();
    sim->stepForward();
    // Step one gives 0 and 0.25, step two 0.25 and 0.5. Quarters are exact in binary, so the
    // doubles can be compared for equality.
    EXPECT_EQ(times->seen, (std::vector<double>{0, 0.25, 0.25, 0.5}));
}

class Keys : public zanSDK::GuiEventListener {
public:
    Keys(int take, Log& log) : GuiEventListener(KEYBOARD), take_(take), log_(log) {}
    // Returning true takes the key and ends its round; the call is logged either way.
    bool keyboard(int key, unsigned int, float, float, bool) override {
        log_.push_back(std::to_string(take_) + ":" + std::to_string(key));
        return key == take_;
    }

private:
    int take_;
    Log& log_;
};

TEST(StepEvents, KeyGoesToKeyboardListenersByPriorityUntilOneTakesIt) {
    Log log;
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    sim->add(new Keys(1, log), 10);
    sim->add(new Keys(2, log), 99);
    // Listener 2 has the higher priority and takes key 2, so listener 1 is not asked. Key 1 passes
    // listener 2 and is taken by listener 1; key 3 passes both, hence false.
    EXPECT_TRUE(sim->keyboard(2, 0, 0, 0, true));
    EXPECT_TRUE(sim->keyboard(1, 0, 0, 0, true));
    EXPECT_FALSE(sim->keyboard(3, 0, 0, 0, true));
    EXPECT_EQ(log, (Log{"2:2", "2:1", "1:1", "2:3", "1:3"}));
}

} // namespace
