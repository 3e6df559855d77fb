// The scratch folder of a fuzz process: named by the process's id, so that
// the folders that ended processes left behind (a run ended by a crash, a
// time-out or a signal cleans nothing up) are removed by the next fuzz
// process to start, and no other.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ScratchFolder.h"
#include "korvo.bundle/tests/TempTree.h"

namespace {

namespace fs = std::filesystem;

// Runs `work` in a child process, with the folder as its temporary
// directory, that ends as a crash ends it (`work` ends it so, before its
// objects clean up); the child's process id, once it has ended.
pid_t endedProcess(const fs::path& temporary, const std::function<void()>& work = [] {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string folderOf(const char* purpose, pid_t process) {
    return std::string("korvo-") + purpose + "-fuzz-" + std::to_string(process);
}

TEST(ScratchFolder, TheNextProcessRemovesTheFoldersOfEndedProcessesOnly) {
    KorvoTest::TempTree tree;
    const pid_t crashed = endedProcess(tree.root, [] {
        const KorvoFuzz::ScratchFolder folder("load");
        folder.write("Parts/input.korvo", "A:\n");
        ::_exit(0);
    });
    ASSERT_TRUE(fs::exists(tree / (folderOf("load", crashed) + "/Parts/input.korvo")));
    const pid_t gone = endedProcess(tree.root);
    tree.dir(folderOf("step", gone));
    const std::string kept[] = {folderOf("step", ::getpid()), "korvo-step-fuzz-", "korvo-step-fuzz-12a",
                                "other-step-fuzz-" + std::to_string(gone), "korvo-notes"};
    for (const auto& name : kept) tree.dir(name);
    tree.write(folderOf("scene", gone), "a file, not a folder");

    const pid_t next = endedProcess(tree.root, [] {
        const KorvoFuzz::ScratchFolder folder("scene");
        ::_exit(0);
    });

    EXPECT_FALSE(fs::exists(tree / folderOf("load", crashed)));
    EXPECT_FALSE(fs::exists(tree / folderOf("step", gone)));
    for (const auto& name : kept) EXPECT_TRUE(fs::is_directory(tree / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(tree / folderOf("scene", gone)));
    EXPECT_TRUE(fs::is_directory(tree / folderOf("scene", next)));
}

}  // namespace
