// The files a fuzz input carries land in its scratch folder, in folders of
// their own where their names say so but never outside it, and the relative
// paths of the input's model text name them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "InputFiles.h"
#include "korvo.utils/Files.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    const char* path;
};

TEST(InputFiles, ANameIsAPlainRelativePathOfAtMostFourFolders) {
    // Empty and dot parts vanish, so "a//./b" gives "a/b", and a name with nothing else, such as
    // "..", gives an empty path. Characters such as the space, '$' and '\r' are dropped within a
    // part. Of "1/2/3/4/5/6" four folders and one last part stay, and "6" is cut.
    const NameCase cases[] = {
        {"mesh.obj", "mesh.obj"},
        {"Parts/Floor.korvo", "Parts/Floor.korvo"},
        {"../../etc/passwd", "etc/passwd"},
        {"/var/x.urdf", "var/x.urdf"},
        {"a//./b", "a/b"},
        {"a b/c$d\r", "ab/cd"},
        {"1/2/3/4/5/6", "1/2/3/4/5"},
        {"..", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvoFuzz::plainFilePath(c.name), c.path) << c.name;
}

TEST(InputFiles, TheFilesLandInTheScratchFolder) {
    const auto& folder = KorvoFuzz::ScratchFolder::forPurpose("test");
    // The process has one scratch folder, shared by these tests whatever purpose they pass, so
    // files of earlier use must go first.
    folder.empty();
    // A zero byte ends the model text and each carried file; a file's first line is its name, the
    // rest its content. "empty.obj" has no newline, hence no content. The zero bytes are added as
    // characters because one inside a literal would cut the string short there.
    const std::string input = std::string("Main:\n") + '\0' + "Parts/Floor.korvo\nFloor:\n" + '\0' +
                              "../../outside.txt\nup" + '\0' + "empty.obj" + '\0' + "arm.urdf\n<robot name=\"%s\"/>";
    const std::string_view main =
        KorvoFuzz::writeInputFiles(reinterpret_cast<const uint8_t*>(input.data()), input.size(), folder);
    EXPECT_EQ(main, "Main:\n");
    EXPECT_EQ(Korvo::Internal::fileGetContents(folder.path() / "Parts/Floor.korvo"), "Floor:\n");
    EXPECT_EQ(Korvo::Internal::fileGetContents(folder.path() / "outside.txt"), "up");
    // This overload of file_size throws when the file is missing, so a size of 0 also proves that
    // it was made.
    EXPECT_EQ(fs::file_size(folder.path() / "empty.obj"), 0u);
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside.txt"));
    EXPECT_EQ(Korvo::Internal::fileGetContents(folder.path() / "arm.urdf"), "<robot name=\"%s\"/>");
}

TEST(InputFiles, TheRelativePathsOfImportsAndAtSignStringsNameTheFolder) {
    const auto& folder = KorvoFuzz::ScratchFolder::forPurpose("test");
    const std::string at = folder.path().string() + "/";
    // Only the relative import and "m.obj" after the at sign gain the folder. The last string is
    // never closed: the text ends right after its quote and must come back unchanged.
    const std::string text =
        "import \"robot.urdf\" as Robot\nimport \"/abs/scene.zan\" as Scene\nT:\n"
        "    a: @\"m.obj\"\n    b: @\"/abs/m.obj\"\n    c: \"plain.obj\"\n    d: @\"";
    EXPECT_EQ(KorvoFuzz::importingFrom(text, folder),
              "import \"" + at + "robot.urdf\" as Robot\nimport \"/abs/scene.zan\" as Scene\nT:\n    a: @\"" + at +
                  "m.obj\"\n    b: @\"/abs/m.obj\"\n    c: \"plain.obj\"\n    d: @\"");
}

}  // namespace
