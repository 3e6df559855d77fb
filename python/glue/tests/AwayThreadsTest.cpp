// The count of threads away from the interpreter lock, which the
// interpreter's exit waits on, and which a fork must leave usable.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "python/glue/AwayThreads.h"

using KorvoGlue::AwayThreads;
using namespace std::chrono_literals;

TEST(AwayThreads, ExitWaitsForTheThreadsAwayAndTellsOnlyTheOthersThatItEnds) {
    AwayThreads threads;
    threads.leave();
    threads.beginEnding(7);
    EXPECT_FALSE(threads.ending(7)) << "the thread that ends the interpreter goes on";
    EXPECT_TRUE(threads.ending(8));
    EXPECT_FALSE(threads.waitUntilAllBack(1ms)) << "a thread is still away";

    std::thread away([&threads] {
        std::this_thread::sleep_for(20ms);
        threads.comeBack();
    });
    EXPECT_TRUE(threads.waitUntilAllBack(60s)) << "the wait ends when the last thread is back";
    away.join();
    EXPECT_EQ(threads.away(), 0);
}

TEST(AwayThreads, NestedLeavesCountUntilEveryOneIsBack) {
    AwayThreads threads;
    EXPECT_TRUE(threads.waitUntilAllBack(0ms)) << "none away at first";
    threads.leave();
    threads.leave();
    threads.comeBack();
    EXPECT_FALSE(threads.waitUntilAllBack(0ms));
    threads.comeBack();
    EXPECT_TRUE(threads.waitUntilAllBack(0ms));
}

// A fork while another thread changes the count: the child (whose only
// thread is the forking one) must find the count's lock free and no thread
// away. A child that hangs on the lock is ended by its alarm.
TEST(AwayThreads, AForkWhileAnotherThreadIsAwayLeavesTheChildWithNoneAway) {
    AwayThreads& threads = AwayThreads::process();
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) {
            threads.leave();
            threads.comeBack();
        }
    });
    for (int fork = 0; fork < 40; ++fork) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::alarm(10);
            const bool noneAway = threads.away() == 0;
            threads.leave();
            threads.comeBack();
            ::_exit(noneAway && threads.waitUntilAllBack(0ms) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed at fork " << fork;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the child found a thread away at fork " << fork;
    }
    stop = true;
    busy.join();
    EXPECT_EQ(threads.away(), 0);
}
