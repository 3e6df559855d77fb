// The file watcher of the viewer application: it polls the model file at
// most every 301 ms, records the first modification time it reads and
// reloads the scene once for every change seen after that.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.osg/FileChangedListener.h"
#include "korvo.osg/KorvoOsgApi.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "zanOSG/ExampleApplication.h"

namespace {

namespace fs = std::filesystem;

// Just past the poll interval.
constexpr std::chrono::milliseconds PAST_INTERVAL(305);

class FileChangedListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = tree.write("model.korvo", "M:\n");
        app = new zanOSG::ExampleApplication;
        app->setSceneBuilder([this](zanOSG::ExampleApplication&) { ++builds; });
    }

    // Moves the file's modification time on by a second, beyond any file
    // system's time resolution.
    void touch() { fs::last_write_time(model, fs::last_write_time(model) + std::chrono::seconds(1)); }

    KorvoTest::TempTree tree;
    fs::path model;
    zan::ref_ptr<zanOSG::ExampleApplication> app;
    int builds = 0;
};

TEST_F(FileChangedListenerTest, AChangeBetweenPollsReloadsOnceWithItsLogRecord) {
    zan::ref_ptr<KorvoZan::FileChangedListener> watcher = new KorvoZan::FileChangedListener(model.string());
    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());
    EXPECT_EQ(builds, 0) << "the first poll only records the time";

    touch();
    std::this_thread::sleep_for(PAST_INTERVAL);
    Korvo::Testing::LogCapture log;
    watcher->preFrame(app.get());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"debug|Reloading scene, " + model.string() + " was changed on disk"});

    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());
    EXPECT_EQ(builds, 1) << "an unchanged file reloads nothing";
}

TEST_F(FileChangedListenerTest, PollsWithin300MillisecondsReadTheTimeOnce) {
    zan::ref_ptr<KorvoZan::FileChangedListener> watcher = new KorvoZan::FileChangedListener(model.string());
    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());  // records the time
    touch();
    watcher->preFrame(app.get());  // too soon: reads nothing
    EXPECT_EQ(builds, 0);
    // The change is seen by the next poll after the interval.
    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());
    EXPECT_EQ(builds, 1);
    watcher->postFrame(app.get());
    EXPECT_EQ(builds, 1);
}

TEST_F(FileChangedListenerTest, AChangeBeforeTheFirstPollGoesUnnoticed) {
    zan::ref_ptr<KorvoZan::FileChangedListener> watcher = new KorvoZan::FileChangedListener(model.string());
    touch();
    watcher->preFrame(app.get());  // within the first interval: no poll
    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());
    EXPECT_EQ(builds, 0);
}

TEST_F(FileChangedListenerTest, ARemovedFileReloadsNothingAndThrowsNothing) {
    zan::ref_ptr<KorvoZan::FileChangedListener> watcher = new KorvoZan::FileChangedListener(model.string());
    std::this_thread::sleep_for(PAST_INTERVAL);
    watcher->preFrame(app.get());
    fs::remove(model);
    std::this_thread::sleep_for(PAST_INTERVAL);
    EXPECT_NO_THROW(watcher->preFrame(app.get()));
    EXPECT_EQ(builds, 0);
}

TEST_F(FileChangedListenerTest, AMissingFileIsRefusedWithItsPath) {
    const std::string missing = (tree / "absent.korvo").string();
    try {
        KorvoZan::add_file_changed_listener(app.get(), missing);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "File does not exist: " + missing);
    }
    EXPECT_TRUE(app->getListeners().empty());

    KorvoZan::add_file_changed_listener(app.get(), model.string());
    ASSERT_EQ(app->getListeners().size(), 1u);
    EXPECT_NE(dynamic_cast<KorvoZan::FileChangedListener*>(app->getListeners()[0].get()), nullptr);
}

}  // namespace
