// One simulation used from several threads: steps wait for each other, and a
// change of what the simulation holds waits for the step's end, in the order
// the threads came; a change of an assembly, a body or a merged body comes
// wholly before or after the simulation taking it in or out; a thread that
// must wait runs its host's wait hooks.

#include "zan/Hinge.h"
#include "zan/MergedBody.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/SimulationMutex.h"
#include "zanSDK/StepEventListener.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zan::ref_ptr;

// Counts the steps, and the steps that began while another was under way.
class StepWatch : public zanSDK::StepEventListener {
public:
    StepWatch() : StepEventListener(PRE_COLLIDE | LAST_STEP) {}
    void preCollide(const zan::TimeStamp&) override {
        if (inStep.exchange(true)) ++overlaps;
        ++steps;
    }
    void last(const zan::TimeStamp&) override { inStep = false; }

    std::atomic<bool> inStep{false};
    std::atomic<int> steps{0};
    std::atomic<int> overlaps{0};
};

void inThreads(const std::vector<std::function<void()>>& calls) {
    std::vector<std::thread> threads;
    for (const auto& call : calls) threads.emplace_back(call);
    for (auto& thread : threads) thread.join();
}

// A body of mass 1 without geometries, so that it moves without any.
ref_ptr<zan::RigidBody> body(const char* name = "") {
    ref_ptr<zan::RigidBody> b = new zan::RigidBody(name);
    b->getMassProperties()->setMass(1);
    b->getMassProperties()->setInertiaTensor(zan::Vec3(1, 1, 1));
    return b;
}

// A changing thread's work, over and over while `stepping` is set.
std::function<void()> whileStepping(const std::atomic<bool>& stepping, std::function<void()> change) {
    return [&stepping, change] {
        while (stepping) change();
    };
}

TEST(SimulationThreads, StepsAndChangesFromSeveralThreadsLeaveTheSimulationWhole) {
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<StepWatch> watch = new StepWatch();
    sim->add(watch.get());
    for (int i = 0; i < 4; ++i) zanTest::box(*sim, zan::Vec3(0.1, 0.1, 0.1), zan::Vec3(i, 0, 1));
    ref_ptr<zanSDK::Assembly> arm = new zanSDK::Assembly("arm");
    ref_ptr<zan::RigidBody> link = body("link"), partner = body("partner");
    arm->add(link.get());
    arm->add(partner.get());
    ref_ptr<zan::Hinge> hinge = new zan::Hinge(link.get(), nullptr, nullptr, nullptr);
    arm->add(hinge.get());
    sim->add(arm.get());
    ref_ptr<zan::MergedBody> merged = new zan::MergedBody();
    ref_ptr<zan::MergedBody::EdgeInteraction> edge = new zan::MergedBody::EmptyEdgeInteraction(link.get(), partner.get());
    merged->add(edge.get());
    ref_ptr<zanCollide::Geometry> shape = new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(0.1, 0.1, 0.1)));
    ref_ptr<zanSDK::Assembly> hand = new zanSDK::Assembly("hand");
    std::atomic<bool> stepping{true};
    std::atomic<int> stepsLeft{2};
    const auto steps = [&] {
        for (int i = 0; i < 500; ++i) sim->stepForward();
        if (--stepsLeft == 0) stepping = false;
    };
    inThreads({steps, steps,
               whileStepping(stepping, [&] { EXPECT_TRUE(sim->remove(arm.get()) && sim->add(arm.get())); }),
               whileStepping(stepping, [&] { EXPECT_TRUE(arm->remove(hinge.get()) && arm->add(hinge.get())); }),
               whileStepping(stepping,
                             [&] {
                                 ref_ptr<zan::RigidBody> held = body(), loose = body();
                                 EXPECT_TRUE(arm->add(held.get()) && arm->remove(held.get()));
                                 EXPECT_TRUE(sim->add(loose.get()) && sim->remove(loose.get()));
                             }),
               whileStepping(stepping,
                             [&] {
                                 EXPECT_TRUE(link->setVelocity(zan::Vec3(0, 0, 0.1)));
                                 EXPECT_TRUE(link->setMotionControl(zan::RigidBody::KINEMATICS));
                                 EXPECT_TRUE(link->setMotionControl(zan::RigidBody::DYNAMICS));
                                 EXPECT_TRUE(link->getMassProperties()->setMass(2));
                                 EXPECT_TRUE(link->add(shape.get()) && link->remove(shape.get()));
                             }),
               whileStepping(stepping, [&] { EXPECT_TRUE(arm->add(hand.get()) && arm->remove(hand.get())); }),
               whileStepping(stepping,
                             [&] {
                                 ref_ptr<zan::RigidBody> finger = body();
                                 EXPECT_TRUE(hand->add(finger.get()) && hand->remove(finger.get()));
                             }),
               whileStepping(stepping,
                             [&] {
                                 EXPECT_TRUE(arm->add(merged.get()) && merged->remove(edge.get()));
                                 EXPECT_TRUE(merged->add(edge.get()) && arm->remove(merged.get()));
                             }),
               whileStepping(stepping, [&] {
                   ref_ptr<StepWatch> other = new StepWatch();
                   EXPECT_TRUE(sim->add(other.get()) && sim->remove(other.get()));
               })});
    EXPECT_EQ(watch->steps, 1000);
    EXPECT_EQ(watch->overlaps, 0) << "a step began while another was under way";
    EXPECT_NEAR(sim->getTimeStamp() / sim->getTimeStep(), 1000, 1e-9) << "a whole number of steps";
    EXPECT_EQ(sim->getRigidBodies().size(), 6u);
    EXPECT_EQ(sim->getConstraints().size(), 1u);
    EXPECT_EQ(sim->getEventListeners().size(), 1u);
    EXPECT_EQ(hinge->getSimulation(), sim.get());
    EXPECT_EQ(merged->getSimulation(), nullptr);
    EXPECT_EQ(hand->getSimulation(), nullptr);
    EXPECT_TRUE(link->getGeometries().empty());
    EXPECT_TRUE(sim->stepForward());
}

// Two threads each add one assembly to the other and take it out again: a
// change that adds an assembly tries the lock of the one it adds, so neither
// waits for the other in a circle, and the two never hold each other.
TEST(SimulationThreads, AssembliesAddedToEachOtherFromTwoThreadsNeverHoldEachOther) {
    ref_ptr<zanSDK::Assembly> a = new zanSDK::Assembly("a"), b = new zanSDK::Assembly("b");
    std::atomic<int> started{0};
    const auto nest = [&started](zanSDK::Assembly* outer, zanSDK::Assembly* inner) {
        return [&started, outer, inner] {
            // Both at once, so that their changes meet.
            ++started;
            while (started < 2) std::this_thread::yield();
            for (int i = 0; i < 2000; ++i) {
                if (!outer->add(inner)) continue;
                EXPECT_EQ(outer->getParent(), nullptr) << "the two hold each other";
                EXPECT_TRUE(outer->remove(inner));
            }
        };
    };
    inThreads({nest(a.get(), b.get()), nest(b.get(), a.get())});
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
}

// The wait hooks, counted, with the threads that waited; set for one test.
struct CountedHooks {
    static std::atomic<int> before;
    static std::atomic<int> after;
    static std::mutex guard;
    static std::vector<std::thread::id> waiters;
    CountedHooks() {
        before = after = 0;
        waiters.clear();
        zanSDK::SimulationMutex::setWaitHooks({[]() -> void* {
                                                   const std::lock_guard<std::mutex> hold(guard);
                                                   waiters.push_back(std::this_thread::get_id());
                                                   ++before;
                                                   return &before;
                                               },
                                               [](void* token) {
                                                   EXPECT_EQ(token, &before);
                                                   ++after;
                                                   return true;
                                               }});
    }
    ~CountedHooks() { zanSDK::SimulationMutex::setWaitHooks({}); }

    static bool waited(std::thread::id thread) {
        const std::lock_guard<std::mutex> hold(guard);
        return std::find(waiters.begin(), waiters.end(), thread) != waiters.end();
    }
};
std::atomic<int> CountedHooks::before{0};
std::atomic<int> CountedHooks::after{0};
std::mutex CountedHooks::guard;
std::vector<std::thread::id> CountedHooks::waiters;

// An assembly whose next change, once it holds its locks, first runs
// `whenHeld`.
class PausingAssembly : public zanSDK::Assembly {
public:
    mutable std::function<void()> whenHeld;

protected:
    void changeHeld() const override {
        if (whenHeld) std::exchange(whenHeld, nullptr)();
    }
};

// While this thread adds a body to an assembly that is in no simulation,
// another adds the assembly to the simulation and, holding the simulation
// as a step would, takes it out again. The add must come wholly before the
// simulation takes the assembly in, or wholly after: the body then leaves
// the simulation with the assembly, and is not left behind in it, held by
// nothing there, once the assembly lets it go.
TEST(SimulationThreads, ABodyAddedWhileItsAssemblyJoinsAndLeavesLeavesWithIt) {
    const CountedHooks hooks;
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<PausingAssembly> arm = new PausingAssembly();
    ref_ptr<zan::RigidBody> link = body("link"), held = body("held");
    arm->add(link.get());
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> added{false};
    std::thread other;
    arm->whenHeld = [&] {
        std::atomic<bool> holding{false};
        other = std::thread([&] {
            EXPECT_TRUE(sim->add(arm.get()));
            const std::lock_guard<zanSDK::SimulationMutex> step(sim->getMutex());
            holding = true;
            while (!added && !CountedHooks::waited(self)) std::this_thread::yield();
            EXPECT_TRUE(sim->remove(arm.get()));
        });
        // On until the other thread holds the simulation or waits for this
        // change to end.
        while (!holding && !CountedHooks::waited(other.get_id())) std::this_thread::yield();
    };
    EXPECT_TRUE(arm->add(held.get()));
    added = true;
    other.join();
    EXPECT_TRUE(arm->remove(held.get()));
    EXPECT_EQ(arm->getSimulation(), nullptr);
    EXPECT_EQ(held->getSimulation(), nullptr);
    EXPECT_TRUE(sim->getRigidBodies().empty()) << "the simulation keeps a body that no assembly in it holds";
}

// First come, first served: a thread that gives the simulation up and asks
// for it again at once comes after the one that waited, so a thread that
// steps in a loop lets a change in between two of its steps.
TEST(SimulationThreads, AThreadThatWaitsComesBeforeTheHolderAskingAgain) {
    const CountedHooks hooks;
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    std::vector<char> order;
    std::mutex ordering;
    const auto took = [&](char who) {
        const std::lock_guard<std::mutex> hold(ordering);
        order.push_back(who);
    };
    sim->getMutex().lock();
    std::thread waiter([&] {
        const std::lock_guard<zanSDK::SimulationMutex> held(sim->getMutex());
        took('w');
    });
    while (CountedHooks::before == 0) std::this_thread::yield();  // the waiter has its turn
    sim->getMutex().unlock();
    sim->getMutex().lock();
    took('h');
    sim->getMutex().unlock();
    waiter.join();
    EXPECT_EQ(order, (std::vector<char>{'w', 'h'}));
}

TEST(SimulationThreads, AThreadThatMustWaitRunsTheWaitHooksAndOneThatNeedNotDoesNot) {
    const CountedHooks hooks;
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    sim->stepForward();
    EXPECT_TRUE(sim->add(body.get()) && sim->remove(body.get()));
    EXPECT_EQ(CountedHooks::before, 0) << "nobody held the simulation";
    std::atomic<bool> waiting{false};
    std::thread other;
    {
        const std::lock_guard<zanSDK::SimulationMutex> held(sim->getMutex());
        EXPECT_TRUE(sim->add(body.get())) << "the holder takes the lock again";
        other = std::thread([&] {
            waiting = true;
            EXPECT_TRUE(sim->remove(body.get()));
        });
        while (!waiting) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(CountedHooks::after, 0) << "the other thread waits";
    }
    other.join();
    EXPECT_EQ(CountedHooks::before, 1);
    EXPECT_EQ(CountedHooks::after, 1);
    EXPECT_TRUE(sim->getRigidBodies().empty());
}

} // namespace
