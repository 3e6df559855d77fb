// Urdf.PackagePath: when the model is initialised, "package://<name>/" mesh
// paths of its system and of the systems below it become paths under the
// package's directory; a path that would climb out of it is left alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ModelLoading.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/Object.h"

namespace {

using KorvoBundleTest::loadWithoutErrors;

// Bodies with one contact mesh and one visual mesh each;
// `Test` holds the package paths given and a sub-system with a body of its own.
std::string model(const std::string& meshPath, const std::string& packages, const std::string& subPackages = "") {
    // Sub is a type of its own that Test instantiates, so subPackages lands inside the sub-system
    // and packages inside Test. Both are pasted in as members, so their text must be indented by
    // four spaces and end with a line break. Mesh serves both systems, which gives every mesh path
    // a copy at body and another at sub.body.
    return "Mesh is Physics3D.Bodies.RigidBody:\n"
           "    shape is Physics3D.Charges.ExternalTriMeshGeometry:\n"
           "        path: \"" + meshPath + "\"\n"
           "    look is Visuals.Geometries.ExternalTriMeshGeometry:\n"
           "        path: \"" + meshPath + "\"\n"
           "Sub is Physics3D.System:\n"
           "    body is Mesh\n" + subPackages +
           "Test is Physics3D.System:\n"
           "    body is Mesh\n"
           "    sub is Sub\n" + packages;
}

// The text starts at member indentation and ends with a line break, so results can be joined and
// handed to model() as they are.
std::string package(const std::string& member, const std::string& name, const std::string& path) {
    return "    " + member + " is Urdf.PackagePath:\n        name: \"" + name + "\"\n        path: \"" + path + "\"\n";
}

// The name becomes the suffix of the test name, so it must be unique and hold only letters and
// digits. Its beginning matters too: a name that starts with "Climbs" makes the test expect the
// warning.
struct RewriteCase {
    const char* name;
    std::string meshPath;
    std::string packageName;
    std::string packagePath;
    std::string expected;
};

const RewriteCase rewriteCases[] = {
    {"UnderThePackage", "package://robot/meshes/link1.obj", "robot", "/data/robot", "/data/robot/meshes/link1.obj"},
    {"AnotherPackagesPrefix", "package://robot/meshes/link1.obj", "robo", "/data/robot",
     "package://robot/meshes/link1.obj"},
    {"NoSlashAfterTheName", "package://robot", "robot", "/data/robot", "package://robot"},
    {"EmptyPackagePath", "package://robot/a.obj", "robot", "", "/a.obj"},
    {"StepsBackStayingInside", "package://robot/meshes/../other/./b.obj", "robot", "/data/robot",
     "/data/robot/other/b.obj"},
    {"ClimbsOutOfThePackage", "package://robot/../../etc/passwd", "robot", "/data/robot",
     "package://robot/../../etc/passwd"},
    {"ClimbsOutAfterGoingIn", "package://robot/meshes/../../x.obj", "robot", "/data/robot",
     "package://robot/meshes/../../x.obj"},
    {"ExtraSlashesStayInside", "package://robot//etc/passwd", "robot", "/data/robot", "/data/robot/etc/passwd"},
};

class PackagePathRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(PackagePathRewrite, ContactMeshesOfTheSystemAndBelowTakeThePackagesDirectory) {
    const RewriteCase& c = GetParam();
    // The capture is set up ahead of the load, since the warning is written while the model is
    // loading.
    KorvoTest::LogCapture log;
    auto loaded = loadWithoutErrors(model(c.meshPath, package("pkg", c.packageName, c.packagePath)));
    ASSERT_NE(loaded.root, nullptr);
    // One package member in Test has to reach both its own body and the body one system further
    // down.
    EXPECT_EQ(loaded.root->getString("body.shape.path"), c.expected);
    EXPECT_EQ(loaded.root->getString("sub.body.shape.path"), c.expected);
    // Visual meshes keep their paths.
    EXPECT_EQ(loaded.root->getString("body.look.path"), c.meshPath);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test on
    // the case name.
    const bool leaves = std::string(c.name).rfind("Climbs", 0) == 0;
    // The warning is checked both ways: present for the climbing cases, absent for the others. The
    // text names robot outright, so a new climbing case must use that package name.
    EXPECT_EQ(log.contains("[warning] Mesh path " + c.meshPath + " leaves the directory of package robot; it is left "
                           "unresolved"),
              leaves);
}

// The generator turns each case name into the test's suffix, so a failure shows the case by name
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Paths, PackagePathRewrite, testing::ValuesIn(rewriteCases),
                         [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

// The package sits in Sub this time and Test gets none, so the same mesh path ends up rewritten at
// sub.body and unchanged at body.
TEST(PackagePath, InASubSystemItRewritesThatSystemOnly) {
    auto loaded = loadWithoutErrors(model("package://robot/a.obj", "", package("pkg", "robot", "/sub")));
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->getString("sub.body.shape.path"), "/sub/a.obj");
    EXPECT_EQ(loaded.root->getString("body.shape.path"), "package://robot/a.obj");
}

// The test does not rely on which member is initialised first, so either directory is accepted.
// Both members must be named in the log, each with its full path and its directory.
TEST(PackagePath, TwoOfOneNameWarnAndTheFirstInitialisedWins) {
    KorvoTest::LogCapture log;
    auto loaded = loadWithoutErrors(
        model("package://robot/a.obj", package("first", "robot", "/one") + package("second", "robot", "/two")));
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_THAT(loaded.root->getString("body.shape.path"), testing::AnyOf("/one/a.obj", "/two/a.obj"));
    EXPECT_TRUE(log.contains("[warning] Package path with name robot was defined multiple times: Test.second:\"/two\""));
    EXPECT_TRUE(log.contains("[warning] Package path with name robot was defined multiple times: Test.first:\"/one\""));
}

// The owner here is a RigidBody, not a system. The load still yields a root and the mesh path
// stays as written; the problem shows only in the log.
TEST(PackagePath, HeldByABodyItRewritesNothingAndSaysWhy) {
    KorvoTest::LogCapture log;
    auto loaded = loadWithoutErrors(
        "Test is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.ExternalTriMeshGeometry:\n"
        "            path: \"package://robot/a.obj\"\n" +
        std::string("        pkg is Urdf.PackagePath:\n            name: \"robot\"\n            path: \"/data\"\n"));
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->getString("body.shape.path"), "package://robot/a.obj");
    EXPECT_TRUE(log.contains("[error] When resolving URDF packagepath with name robot, owner of PackagePath is "
                             "requried to be a Physics3D::System"));
}

// The member me points back at its own system, so a walk over sub-systems that kept no record of
// where it had been would never end.
TEST(PackagePath, ASystemThatHoldsItselfIsVisitedOnce) {
    // The holding system is no root, which would snap.
    auto loaded = loadWithoutErrors(
        "Loop is Physics3D.System:\n"
        "    me is Physics3D.System: this\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.ExternalTriMeshGeometry:\n"
        "            path: \"package://robot/a.obj\"\n" +
        package("pkg", "robot", "/r") + "Test:\n    loop is Loop\n");
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->getString("loop.body.shape.path"), "/r/a.obj");
    // A system that holds a shared pointer to itself never reaches a count of zero. Emptying me
    // breaks the ring, and it has to wait until the path above has been read.
    loaded.root->getObject("loop")->setDynamic("me", Korvo::Core::Any());  // lets the tree go
}

}  // namespace
