// The generator refuses model text it cannot turn into classes, with a
// message that names the fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BundleReader.h"
#include "BundleResolver.h"

namespace {

using namespace Korvo::BundleGen;

// Puts the model in namespace Test.Ns, which is why the messages below speak of Test::Ns::A.
// Methods are left out here; a test that needs one appends it to the result.
RawModel model(const std::string& name, std::vector<std::string> extends, std::vector<RawMember> members) {
    return RawModel{{"Test", "Ns"}, name, std::move(extends), std::move(members), {}};
}

// Resolves the models as the one bundle Test and returns the message of the exception, or an empty
// string if they are accepted. The tests compare the whole message, so a change of wording shows
// here.
std::string failure(const std::vector<RawModel>& models) {
    try {
        BundleResolver::resolve({RawBundle{"Test", models, {}}}, {}, {});
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(BundleResolver, RefusesModelsItCannotGenerate) {
    EXPECT_EQ(failure({model("A", {}, {{"x", {"Nowhere"}}})}), "unknown model type Nowhere in namespace Test.Ns");
    EXPECT_EQ(failure({model("A", {"B"}, {}), model("B", {"A"}, {})}), "the base chain of Test::Ns::A is a cycle");
    EXPECT_EQ(failure({model("A", {}, {{"x", {"Real"}}, {"x", {"Int"}}})}), "member x of Test::Ns::A is declared twice");
    // Int does not count as a narrower Real: only a class further down the same base chain could
    // narrow a member.
    EXPECT_EQ(failure({model("A", {}, {{"x", {"Real"}}}), model("B", {"A"}, {{"x", {"Int"}}})}),
              "member x of Test::Ns::B re-declares an inherited member with a type that does not narrow it");
    // P and Q are both classes, but neither extends the other, so replacing P by Q is refused as
    // well.
    EXPECT_EQ(failure({model("P", {}, {}), model("Q", {}, {}), model("A", {}, {{"p", {"P"}}}),
                       model("B", {"A"}, {{"p", {"Q"}}})}),
              "member p of Test::Ns::B re-declares an inherited member with a type that does not narrow it");
    // Members and methods share one set of names, so a method x beside a member x is refused even
    // though each is declared once.
    auto withMethod = model("A", {}, {{"x", {"Real"}}});
    withMethod.methods.push_back({"x", false, {}, {"Real"}});
    EXPECT_EQ(failure({withMethod}), "method x of Test::Ns::A has the name of another member or method of the model");
}

// A type is given as its separate tokens: an array is the name followed by "[" and "]", and a
// dotted path is the list of its parts without the dots. Outer lives one namespace further out
// than A, so it is found only by searching outwards.
TEST(BundleResolver, ResolvesNamesInTheNamespaceThenOutwards) {
    std::vector<RawModel> models{model("Inner", {}, {}), RawModel{{"Test"}, "Outer", {}, {}, {}},
                                 model("A", {}, {{"a", {"Inner"}}, {"b", {"Outer", "[", "]"}},
                                                 {"c", {"Test", "Ns", "Inner"}}, {"d", {"String"}}})};
    auto bundle = BundleResolver::resolve({RawBundle{"Test", models, {}}}, {}, {});
    const auto& a = bundle.classes.front();
    // A is last in the input but expected first in the result. The ASSERT stops the test here if
    // another class comes first, before its members are indexed.
    ASSERT_EQ(a.key, "Test::Ns::A");
    EXPECT_EQ(a.members[0].type.classKey, "Test::Ns::Inner");
    EXPECT_EQ(a.members[1].type.classKey, "Test::Outer");
    EXPECT_TRUE(a.members[1].type.array);
    EXPECT_EQ(a.members[2].type.classKey, "Test::Ns::Inner");
    EXPECT_EQ(a.members[3].type.kind, ValueKind::String);
}

TEST(BundleReader, ReportsSyntaxErrorsWithTheirPosition) {
    auto root = std::filesystem::temp_directory_path() / "korvo_bundlegen_reader_test";
    // Clears what an interrupted earlier run may have left under this fixed name.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens it.
    std::ofstream(root / "Broken.korvo") << "Broken:\n    x is\n";
    try {
        BundleReader::read("Broken", root);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Broken.korvo:2:"), std::string::npos) << error.what();
    }
    // Also reached after a failed expectation, since those do not throw; an exception of another
    // type would leave the directory to the next run.
    std::filesystem::remove_all(root);
}

}  // namespace
