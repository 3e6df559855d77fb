/*
 * Checks the order in which a holder, its listeners and their scripts are let go of, when
 * listeners are added and removed through Holding or a reference to the holder is dropped through
 * it. TestScripts tells Holding how to find a listener's script, and counts the holds in the
 * script itself. Holder::remove, letGo and the Listener destructor append to the shared events
 * list, from which the tests read the order back. The fixture empties that list before each test,
 * since listeners that go with a test's locals still write to it. A Script must outlive its
 * listeners, so the tests declare scripts first.
 */
#include "python/glue/ScriptHolding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What happened, in order, across the listeners, their scripts and holders.
std::vector<std::string> events;

struct Script {
    std::string name;
    int holds = 0;
};

class Listener : public zan::Referenced {
public:
    explicit Listener(Script* script = nullptr) : script(script) {}
    Script* script;

protected:
    // Protected, so a test can neither delete a listener directly nor make one a local variable:
    // it goes with its last reference.
    ~Listener() override { events.push_back("destroyed " + (script ? script->name : std::string("native"))); }
};

struct TestScripts {
    static Script* of(zan::Referenced* object) {
        // A null object or one of another class casts to null, and a native listener has a null
        // script, so hold and letGo must accept null.
        auto* listener = dynamic_cast<Listener*>(object);
        return listener ? listener->script : nullptr;
    }
    static void hold(Script* script) {
        if (script) ++script->holds;
    }
    static void letGo(Script* script) {
        if (!script) return;
        --script->holds;
        events.push_back("let go " + script->name);
    }
};
using Holding = KorvoGlue::ScriptHolding<TestScripts>;

// A holder of listeners, as a simulation holds its listeners.
class Holder : public zan::Referenced {
public:
    bool add(Listener* listener) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return false;
        listeners.push_back(listener);
        return true;
    }
    bool remove(Listener* listener) {
        auto found = std::find(listeners.begin(), listeners.end(), listener);
        if (found == listeners.end()) return false;
        listeners.erase(found);
        // Recorded after the erase: if the erase dropped the last reference, "destroyed" would
        // come before "removed".
        events.push_back("removed");
        return true;
    }
    std::vector<zan::ref_ptr<Listener>> listeners;
};

class ScriptHoldingTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // The holder's add runs first, as an argument, so hold learns whether the listener was taken;
    // a second add gives false and the count stays at 1.
    bool add(Holder* holder, Listener* listener) { return Holding::hold(holder->add(listener), listener); }
    bool remove(Holder* holder, Listener* listener) {
        return Holding::release(listener, [holder](Listener* held) { return holder->remove(held); });
    }
};

TEST_F(ScriptHoldingTest, AScriptIsHeldOncePerListenerItsHolderTookAndLetGoOfWhenRemoved) {
    Script script{"script"};
    zan::ref_ptr<Holder> holder = new Holder();
    zan::ref_ptr<Listener> listener = new Listener(&script);
    EXPECT_TRUE(add(holder.get(), listener.get()));
    EXPECT_FALSE(add(holder.get(), listener.get())) << "a listener added twice is held once";
    EXPECT_EQ(script.holds, 1);
    EXPECT_TRUE(remove(holder.get(), listener.get()));
    EXPECT_EQ(script.holds, 0);
    EXPECT_FALSE(remove(holder.get(), listener.get())) << "a listener the holder does not hold";
    EXPECT_EQ(script.holds, 0) << "nothing is let go of for a listener that was not removed";
}

TEST_F(ScriptHoldingTest, AListenerHeldOnlyByItsHolderOutlivesItsRemovalUntilItsScriptIsLetGoOf) {
    Script script{"script"};
    zan::ref_ptr<Holder> holder = new Holder();
    // A raw pointer, so that the holder's list has the sole reference; it must not be used after
    // the removal, which ends with the listener destroyed.
    auto* listener = new Listener(&script);
    ASSERT_TRUE(add(holder.get(), listener));
    EXPECT_TRUE(remove(holder.get(), listener));
    EXPECT_EQ(events, (std::vector<std::string>{"removed", "let go script", "destroyed script"}));
}

TEST_F(ScriptHoldingTest, TheLastReferenceOfAHolderRemovesItsScriptListenersFirstAndLeavesNativeOnes) {
    Script first{"first"};
    Script second{"second"};
    auto* holder = new Holder();
    holder->ref();
    ASSERT_TRUE(add(holder, new Listener(&first)));
    ASSERT_TRUE(add(holder, new Listener()));
    ASSERT_TRUE(add(holder, new Listener(&second)));
    Holding::releaseHolder(holder, holder->listeners, [holder](Listener* held) { return holder->remove(held); });
    EXPECT_EQ(first.holds, 0);
    EXPECT_EQ(second.holds, 0);
    // Each script listener is removed and let go of before the holder goes;
    // then every listener is destroyed, in whatever order.
    ASSERT_EQ(events.size(), 7u);
    // Two removals, two scripts let go of and three destructions make the 7 asserted above, which
    // keeps begin() + 4 in range. These four coming first also means that a removed listener lives
    // on until both scripts are let go of.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
              (std::vector<std::string>{"removed", "let go first", "removed", "let go second"}));
    std::vector<std::string> destroyed(events.begin() + 4, events.end());
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"destroyed first", "destroyed native", "destroyed second"}));
}

TEST_F(ScriptHoldingTest, AHolderStillReferencedElsewhereKeepsItsScriptListeners) {
    Script script{"script"};
    zan::ref_ptr<Holder> holder = new Holder();
    holder->ref();  // the reference that releaseHolder drops
    ASSERT_TRUE(add(holder.get(), new Listener(&script)));
    // The count is 2 here, one from the ref_ptr and one from ref(), so the drop leaves 1 and the
    // listener stays.
    Holding::releaseHolder(holder.get(), holder->listeners,
                           [&holder](Listener* held) { return holder->remove(held); });
    EXPECT_EQ(script.holds, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(holder->getReferenceCount(), 1);
}

}  // namespace
