/*
 * Checks how file contents are read or refused, and how strings are split, joined and trimmed. The
 * file tests share a fixture that gives each one its own scratch directory, and they compare both
 * the bytes returned and the exact wording of errors. The string tests walk tables of input and
 * expected output, so a new edge case is one more row.
 */
#include "korvo.utils/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace Korvo::Internal;
namespace fs = std::filesystem;

namespace {

// A scratch directory removed at the end of each test.
class FilesTest : public ::testing::Test {
protected:
    // The seed and the test's name make up the directory's name, so tests of one run stay apart. A
    // later run may hit the same name, hence the removal before the creation.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("korvo-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of its statement, so the bytes are written out
    // before the path is returned. Binary mode keeps line ends as given.
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    fs::path dir;
};

const std::string bom = "\xEF\xBB\xBF";

TEST_F(FilesTest, ReturnsTheBytesWithoutALeadingByteOrderMark) {
    struct Case {
        std::string bytes, expected;
    };
    // One leading mark goes and no more: two marks leave one, a mark after other text stays, and
    // two of its three bytes are plain content. The explicit length 3 carries the text past its
    // zero byte.
    const std::vector<Case> cases = {
        {bom + "model A\r\n", "model A\r\n"},
        {"a" + bom + "b", "a" + bom + "b"},
        {bom, ""},
        {bom + bom, bom},
        {"", ""},
        {"x", "x"},
        {"xy", "xy"},
        {"\nabc", "\nabc"},
        {"\xEF\xBB\n", "\xEF\xBB\n"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {bom + std::string(100000, 'k') + "\n", std::string(100000, 'k') + "\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const fs::path file = write("f" + std::to_string(i++), c.bytes);
        // The index was already raised for the file's name, so a failure on f0 prints 1.
        EXPECT_EQ(fileGetContents(file), c.expected) << i;
        EXPECT_EQ(fileGetContents(file.string()), c.expected) << i;
        EXPECT_EQ(fileGetContents(file.u32string()), c.expected) << i;
    }
}

// A file whose size the file system does not know (it says 0) is read to its end.
TEST_F(FilesTest, AFileWithoutAKnownSizeIsReadToItsEnd) {
    const std::string status = fileGetContents(fs::path("/proc/self/status"));
    EXPECT_NE(status.find("Name:"), std::string::npos);
}

// Only a regular file is read, and not one past the limit: a device, a link
// to one, a pipe (which would block) or a folder is refused before it is read.
TEST_F(FilesTest, WhatIsNoRegularFileOrTooLargeIsRefusedUnread) {
    // A link is followed and judged by its target, so the message names the link but gives the
    // device's reason.
    fs::create_symlink("/dev/zero", dir / "zero.korvo");
    ::mkfifo((dir / "pipe.korvo").c_str(), 0600);
    fs::create_directory(dir / "folder.korvo");
    const fs::path huge = write("huge.korvo", "");
    fs::resize_file(huge, maxFileSize + 1);  // sparse: it takes no room
    struct Case {
        fs::path path;
        const char* why;
    };
    for (const Case& c : {Case{"/dev/zero", "it is not a regular file"}, Case{dir / "zero.korvo", "it is not a regular file"},
                          Case{dir / "pipe.korvo", "it is not a regular file"},
                          Case{dir / "folder.korvo", "it is not a regular file"},
                          Case{huge, "it is larger than 256 MiB"}}) {
        try {
            fileGetContents(c.path);
            // Unlike FAIL, this does not leave the test, so the remaining paths are still tried.
            ADD_FAILURE() << c.path << ": nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to read file \"" + c.path.string() + "\": " + c.why);
        }
    }
}

TEST_F(FilesTest, AMissingFileThrowsWithItsPath) {
    const fs::path missing = dir / "missing.korvo";
    try {
        fileGetContents(missing);
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to open file \"" + missing.string() + "\"");
    }

    // A relative path shows up made absolute.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    std::string message;
    try {
        fileGetContents(std::string("nothing-here.korvo"));
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    // The working directory goes back before the message is checked, so TearDown does not remove
    // the directory the process stands in.
    fs::current_path(cwd);
    EXPECT_EQ(message, "Failed to open file \"" + (fs::absolute(dir) / "nothing-here.korvo").string() + "\"");
}

TEST(StringSplit, CutsAtEveryDelimiterAndKeepsEmptyPieces) {
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    };
    // Matches are taken from the left without overlap: in "a:::b" the first two colons cut and the
    // third starts the next piece. Empty text still gives one piece.
    const std::vector<Case> cases = {
        {"a.b.c", ".", {"a", "b", "c"}},
        {"a..b", ".", {"a", "", "b"}},
        {"a.", ".", {"a", ""}},
        {".a", ".", {"", "a"}},
        {"abc", ".", {"abc"}},
        {"", ".", {""}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:::b", "::", {"a", ":b"}},
        {"/usr/bundles::./more", path_sep, {"/usr/bundles", "", "./more"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, c.delimiter), c.pieces) << c.text;
        if (c.delimiter.size() == 1) {
            EXPECT_EQ(split(c.text.c_str(), c.delimiter[0]), c.pieces) << c.text;
        }
    }
    EXPECT_EQ(path_sep, ":");
}

TEST(StringJoin, FromAStartIndex) {
    struct Case {
        std::vector<std::string> parts;
        std::string separator;
        size_t start;
        std::string joined;
    };
    // A start at or past the end, 3 or 9 for three parts, gives an empty string rather than an
    // error.
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, ".", 0, "A.B.C"},
        {{"A", "B", "C"}, "::", 1, "B::C"},
        {{"A", "B", "C"}, ".", 3, ""},
        {{"A", "B", "C"}, ".", 9, ""},
        {{"A"}, ".", 0, "A"},
        {{}, ".", 0, ""},
        {{"", ""}, ".", 0, "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join(c.parts, c.separator, c.start), c.joined);
    }
}

TEST(StringTrim, RemovesWhitespaceAtTheEnds) {
    struct Case {
        std::string text, left, right, both;
    };
    // Results are listed for the left end, the right end and both; whitespace inside, as in "a b",
    // stays.
    const std::vector<Case> cases = {
        {" \tword\t ", "word\t ", " \tword", "word"},
        {" \t\n\v\f\r", "", "", ""},
        {"", "", "", ""},
        {"a b", "a b", "a b", "a b"},
        {"\r\nx y\r\n", "x y\r\n", "\r\nx y", "x y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ltrim(c.text), c.left);
        EXPECT_EQ(rtrim(c.text), c.right);
        EXPECT_EQ(trim(c.text), c.both);
    }
}

}  // namespace
