// The two signal queues: arrival order kept, each signal popped once, the
// output queue handed out itself, of two input listeners the first to run
// takes every signal, and a child forked while another thread works on the
// queues finds them free.

#include <gtest/gtest.h>

#include "korvo.utils/tests/ForkWhileHeld.h"
#include "korvo.zan/tests/SignalFixture.h"
#include "zan/TargetSpeedController.h"

namespace {

using KorvoZan::InputSignalQueue;
using KorvoZan::OutputSignalQueue;
using KorvoZan::Signals;
using Korvo::Physics::Signals::RealInputSignal;
using Korvo::Physics::Signals::ValueOutputSignal;

TEST(SignalQueues, InputSignalsArePoppedOnceInArrivalOrder) {
    KorvoZanTest::EmptySignalQueues empty;
    EXPECT_TRUE(Signals::popInputSignals().empty());
    const auto a = RealInputSignal::create(1.0, nullptr);
    const auto b = RealInputSignal::create(2.0, nullptr);
    for (const auto& signal : {a, b, a}) {
        EXPECT_TRUE(Signals::sendInputSignal(signal));
    }
    EXPECT_EQ(Signals::popInputSignals(), (InputSignalQueue{a, b, a}));
    EXPECT_TRUE(Signals::popInputSignals().empty());
}

TEST(SignalQueues, AnEmptyPointerIsQueuedLikeAnyOther) {
    KorvoZanTest::EmptySignalQueues empty;
    EXPECT_TRUE(Signals::sendInputSignal(nullptr));
    EXPECT_EQ(Signals::popInputSignals(), InputSignalQueue{nullptr});
    EXPECT_TRUE(Signals::sendOutputSignal(nullptr));
    EXPECT_EQ(Signals::getOutputSignals(), OutputSignalQueue{nullptr});
}

TEST(SignalQueues, TheOutputQueueIsHandedOutItselfAndEmptiedInPlace) {
    KorvoZanTest::EmptySignalQueues empty;
    OutputSignalQueue& queue = Signals::getOutputSignals();
    const auto signal = ValueOutputSignal::fromAngle(0.5, nullptr);
    Signals::sendOutputSignal(signal);
    Signals::sendOutputSignal(signal);
    EXPECT_EQ(queue, (OutputSignalQueue{signal, signal})) << "reading does not empty it";
    Signals::clearOutputSignals();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(&Signals::getOutputSignals(), &queue);
    EXPECT_EQ(signal.use_count(), 1) << "the queue let go of its references";
}

// A disc on a vertical hinge whose motor an input signal drives, and a
// listener of an assembly without that motor: whichever of the two runs
// first in the pre-collide event takes the signal.
TEST(SignalQueues, OfTwoInputListenersTheFirstToRunTakesEverySignal) {
    for (const bool modelListenerFirst : {false, true}) {
        SCOPED_TRACE(modelListenerFirst ? "the model's listener first" : "the other listener first");
        KorvoZanTest::SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor()));
        zanSDK::AssemblyRef other = new zanSDK::Assembly("other");
        KorvoZan::InputSignalListenerRef otherListener = new KorvoZan::InputSignalListener(other.get());
        const int priority = KorvoZan::InputSignalListener::RECOMMENDED_PRIO + (modelListenerFirst ? -1 : 1);
        scene.model.simulation->add(otherListener.get(), priority);
        scene.send("speed", 0.5);
        scene.step(1);
        auto* hinge = scene.model.result.assembly()->getConstraint("Test.hinge");
        ASSERT_NE(hinge, nullptr);
        auto* motor = dynamic_cast<zan::TargetSpeedController*>(hinge->getSecondaryConstraintGivenName("Test.motor"));
        ASSERT_NE(motor, nullptr);
        EXPECT_EQ(motor->getSpeed(), modelListenerFirst ? 0.5 : 0.0);
        EXPECT_TRUE(Signals::popInputSignals().empty());
    }
}

// A thread empties the output queue, and the last reference to a signal in
// it goes, when the process forks: the child loads a model and adds its
// input signal listener, which empties the input queue.
TEST(SignalQueues, AChildForkedWhileAnotherThreadHeldTheQueuesUsesThem) {
    KorvoZanTest::EmptySignalQueues empty;
    const int status = KorvoTest::ForkWhileHeld::status(
        [](const std::function<void()>& whileHeld) {
            // The queue's reference is the last one, and letting go of it
            // waits for the fork, the queues' lock held.
            const auto signal = ValueOutputSignal::fromAngle(0.5, nullptr);
            Signals::sendOutputSignal(
                std::shared_ptr<ValueOutputSignal>(signal.get(), [signal, whileHeld](ValueOutputSignal*) { whileHeld(); }));
            Signals::clearOutputSignals();
        },
        [] {
            KorvoZanTest::SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor()));
            scene.step(1);
        });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
