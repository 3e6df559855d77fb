// The example server with no controller sleeps on its socket: over two
// idle seconds its threads take less than a hundredth of a core.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "korvo.bundle/tests/TempTree.h"
#include "tests/FileContents.h"
#include "tests/ServerProcess.h"

// Named, as the tests of this folder share one unity source.
namespace IdleServer {

TEST(ZimoServer, AnIdleServerTakesLessThanAHundredthOfACore) {
    KorvoTest::TempTree tree;
    const auto log = tree / "server.log";
    KorvoExamplesTest::ServerProcess server(std::filesystem::path(KORVO_SOURCE_DIR) / "examples/models/robot_arm.korvo",
                                            "ipc://" + (tree / "zimo.ipc").string(), log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (KorvoExamplesTest::contentsOf(log).find("Serving ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(KorvoExamplesTest::contentsOf(log).find("Serving "), std::string::npos) << KorvoExamplesTest::contentsOf(log);
    const double before = server.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(server.cpuSeconds() - before, 0.02) << "CPU seconds over two idle seconds";
}

}  // namespace IdleServer
