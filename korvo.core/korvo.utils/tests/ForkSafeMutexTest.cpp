// A child forked while another thread holds a process-wide lock takes that
// lock as if no one held it.

#include "korvo.utils/ForkSafeMutex.h"

#include <gtest/gtest.h>
#include <spdlog/details/console_globals.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <mutex>
#include <string>

#include "ForkWhileHeld.h"

namespace {

using Korvo::Internal::ForkSafeMutex;

template <typename Mutex>
std::function<void(const std::function<void()>&)> holding(Mutex& mutex) {
    return [&mutex](const std::function<void()>& whileHeld) {
        const std::lock_guard<Mutex> hold(mutex);
        whileHeld();
    };
}

TEST(ForkSafeMutex, AChildTakesWhatAnotherThreadHeldAtTheFork) {
    ForkSafeMutex mutex;
    const int status = KorvoTest::ForkWhileHeld::status(holding(mutex), [&] { const std::lock_guard<ForkSafeMutex> hold(mutex); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ForkSafeMutex, AChildLogsWhileAnotherThreadWroteALogRecordAtTheFork) {
    // Some mutex of the program's, so that the registry takes the console's too.
    ForkSafeMutex some;
    const int status = KorvoTest::ForkWhileHeld::status(holding(spdlog::details::console_mutex::mutex()),
                                                        [] { SPDLOG_INFO("A record of the child"); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
