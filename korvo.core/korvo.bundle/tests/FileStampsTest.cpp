// Stamps of files and directories: they hold while nothing changes, however
// often asked, and fail after any change to a stamped file, to the listing
// of a stamped directory or to a directory above them, including changes
// that leave a file's size and modification time as they were.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "korvo.bundle/FileStamps.h"
#include "korvo.bundle/tests/TempTree.h"

namespace fs = std::filesystem;
using Korvo::Bundle::FileStamps;
using KorvoTest::TempTree;

namespace {

const auto kHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

void ageAll(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::last_write_time(entry.path(), kHourAgo);
    }
    fs::last_write_time(root, kHourAgo);
}

// A bundle-like tree: root/Lib with a file, a sub-directory with another,
// a link to a file kept outside the stamped directories, and a second name
// (hard link) of the first file outside them.
struct Tree {
    TempTree temp;
    fs::path lib;
    Tree() : lib(temp / "Lib") {
        temp.write("Lib/A.korvo", "A:\n    x is Real: 1.0\n");
        temp.write("Lib/Sub/B.korvo", "B:\n    y is Real: 2.0\n");
        temp.write("Outside/C.korvo", "C:\n    z is Real: 3.0\n");
        fs::create_symlink(temp / "Outside/C.korvo", lib / "C.korvo");
        fs::create_hard_link(lib / "A.korvo", temp / "Outside/A2.korvo");
        ageAll(temp.root);
    }
    FileStamps stamp() const {
        FileStamps stamps;
        for (const char* file : {"A.korvo", "Sub/B.korvo", "C.korvo"}) {
            stamps.add(lib / file);
        }
        stamps.add(lib);
        stamps.add(lib / "Sub");
        return stamps;
    }
};

void rewriteKeepingTime(const fs::path& path, const std::string& text) {
    const auto time = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, time);
}

}  // namespace

TEST(FileStampsTest, HoldWhileNothingChanges) {
    Tree tree;
    const FileStamps stamps = tree.stamp();
    EXPECT_TRUE(stamps.trusted());
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_TRUE(stamps.unchanged());
    }
    // A change elsewhere, to paths that other stamps watch, changes nothing of these.
    Tree other;
    const FileStamps otherStamps = other.stamp();
    other.temp.write("Lib/A.korvo", "A:\n    x is Real: 9.0\n");
    EXPECT_FALSE(otherStamps.unchanged());
    EXPECT_TRUE(stamps.unchanged());
    EXPECT_TRUE(stamps.unchanged());
}

TEST(FileStampsTest, FailAfterAnyChange) {
    struct Case {
        const char* name;
        std::function<void(const Tree&)> change;
    };
    const Case cases[] = {
        {"a file rewritten at the same size and time",
         [](const Tree& t) { rewriteKeepingTime(t.lib / "A.korvo", "A:\n    x is Real: 5.0\n"); }},
        {"a file in a sub-directory rewritten at the same size and time",
         [](const Tree& t) { rewriteKeepingTime(t.lib / "Sub/B.korvo", "B:\n    y is Real: 6.0\n"); }},
        {"a linked file's target rewritten at the same size and time",
         [](const Tree& t) { rewriteKeepingTime(t.temp / "Outside/C.korvo", "C:\n    z is Real: 7.0\n"); }},
        {"a file's permissions", [](const Tree& t) {
             fs::permissions(t.lib / "A.korvo", fs::perms::owner_exec, fs::perm_options::add);
         }},
        {"a file removed", [](const Tree& t) { fs::remove(t.lib / "Sub/B.korvo"); }},
        {"a file added", [](const Tree& t) { t.temp.write("Lib/Sub/D.korvo", "D:\n"); }},
        {"a directory added", [](const Tree& t) { t.temp.dir("Lib/New"); }},
        {"the link pointed elsewhere",
         [](const Tree& t) {
             t.temp.write("Outside/E.korvo", "C:\n    z is Real: 3.0\n");
             fs::remove(t.lib / "C.korvo");
             fs::create_symlink(t.temp / "Outside/E.korvo", t.lib / "C.korvo");
         }},
        {"the directory above replaced by a copy",
         [](const Tree& t) {
             fs::rename(t.lib, t.temp / "Old");
             fs::copy(t.temp / "Old", t.lib, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
         }},
        {"a file written through a second name at the same size and time",
         [](const Tree& t) { rewriteKeepingTime(t.temp / "Outside/A2.korvo", "A:\n    x is Real: 4.0\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        const FileStamps stamps = tree.stamp();
        ASSERT_TRUE(stamps.unchanged());
        ASSERT_TRUE(stamps.unchanged());
        c.change(tree);
        EXPECT_FALSE(stamps.unchanged());
        EXPECT_FALSE(stamps.unchanged());
    }
}

TEST(FileStampsTest, AFileChangedJustBeforeTheReadingIsNotTrusted) {
    Tree tree;
    tree.temp.write("Lib/A.korvo", "A:\n    x is Real: 8.0\n");
    EXPECT_FALSE(tree.stamp().trusted());
}
