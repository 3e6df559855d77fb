// What the scene export guards against: mesh file names that would leave
// the export folder or overwrite each other, values fixed notation cannot
// write, names that would clash once exported, and tables that would carry
// one export into the next.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zan/Hinge.h"
#include "zan/Material.h"
#include "zan/ObserverFrame.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Space.h"
#include "zanCollide/Trimesh.h"
#include "zanSDK/MaterialManager.h"

namespace {

namespace fs = std::filesystem;
using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::namedAssembly;
using KorvoZanTest::namedBody;
using KorvoZanTest::namedGeometry;
using KorvoZanTest::ReloadedScene;

zanCollide::Shape* triangleWithoutUuid() { return new zanCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}); }

std::size_t filesBelow(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

TEST(SceneExportMends, MeshFilesStayInTheExportFolderUnderNamesOfTheirOwn) {
    KorvoTest::TempTree tree;
    const fs::path folder = tree.dir("out/meshes");
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    for (const char* name : {"a/b", "a:b"}) {
        zan::RigidBodyRef body = namedBody(name, assembly->getRigidBodies().size() + 2);
        body->add(namedGeometry("../../../evil/x y", triangleWithoutUuid()).get());
        assembly->add(body.get());
    }
    ZanToKorvoMapper mapper(folder.string(), true, 3);
    const std::string text = mapper.assemblyToKorvo(assembly);
    EXPECT_EQ(filesBelow(tree.root), 2u);
    EXPECT_TRUE(fs::exists(folder / "a_b__________evil_x_y_0.obj"));
    EXPECT_TRUE(fs::exists(folder / "a_b__________evil_x_y_0_2.obj"));
    EXPECT_NE(text.find("    path: @\"a_b__________evil_x_y_0.obj\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    path: @\"a_b__________evil_x_y_0_2.obj\"\n"), std::string::npos) << text;
}

TEST(SceneExportMends, ValuesFixedNotationCannotWriteStillGiveTextThatLoads) {
    KorvoTest::LogCapture log;
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef body = namedBody("ball", 2);
    // The engine refuses values that are not finite where they are set, and
    // keeps what it had: the export writes those.
    body->add(namedGeometry("hull", new zanCollide::Sphere(std::nan(""))).get());
    body->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 1)));
    body->getCmFrame()->setLocalTranslate(zan::Vec3(std::numeric_limits<double>::infinity(), 0, 0));
    assembly->add(body.get());
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE);
    const std::string text = mapper.assemblyToKorvo(assembly);
    EXPECT_NE(text.find("    radius: 0.500000\n"), std::string::npos) << text;
    EXPECT_TRUE(log.contains("[error] Radius nan of sphere")) << log.text();
    EXPECT_TRUE(log.contains("[error] Translation (inf, 0, 0) is not finite and is refused")) << log.text();
    ReloadedScene reloaded(text);
    EXPECT_EQ(reloaded.assembly().getRigidBodies().size(), 1u);
}

// Scenes whose names clash once points become underscores or once exported
// objects share one name space; each must load with every name resolved.
TEST(SceneExportMends, NamesThatWouldClashAreMadeUnique) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zan::MaterialRef box_material = new zan::Material("box");
    simulation->getMaterialManager()->add(box_material.get());
    zanSDK::AssemblyRef assembly = namedAssembly("box");
    auto add = [&](const std::string& name, const std::string& geometry) {
        zan::RigidBodyRef body = namedBody(name, assembly->getRigidBodies().size() + 2);
        body->add(namedGeometry(geometry, new zanCollide::Sphere(0.5)).get());
        body->getGeometries()[0]->setMaterial(box_material.get());
        body->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(double(assembly->getRigidBodies().size()), 0, 1)));
        assembly->add(body.get());
        return body;
    };
    zan::RigidBodyRef dotted = add("a.b", "c");
    zan::RigidBodyRef underscored = add("a_b", "c");
    add("a", "b.c");
    add("box", "hull");
    add("this", "hull");
    add("inertia", "hull");
    // A joint's connector and an observer frame of the same name on one body,
    // and a joint between the two bodies whose names clash once points
    // become underscores (a joint with both sides on one body loads as an
    // error: it would hold nothing).
    zan::HingeRef hinge = new zan::Hinge(dotted.get(), new zan::Frame(), nullptr, new zan::Frame());
    hinge->setName("h");
    assembly->add(hinge.get());
    assembly->add(new zan::ObserverFrame("h_mc", dotted.get(), zan::AffineMatrix4x4()));
    zan::HingeRef self = new zan::Hinge(dotted.get(), new zan::Frame(), underscored.get(), new zan::Frame());
    self->setName("self");
    assembly->add(self.get());

    ZanToKorvoMapper mapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 6);
    const std::string text = mapper.assemblyToKorvo(assembly);
    ReloadedScene reloaded(text);
    EXPECT_EQ(reloaded.assembly().getRigidBodies().size(), 6u) << text;
    EXPECT_EQ(reloaded.assembly().getConstraints().size(), 2u) << text;
}

// Everything that an export records, exercised: a material, a shape in a
// disabled collision group, a body, an oriented friction reference.
zanSDK::AssemblyRef groupedScene(zanSDK::Simulation& simulation, const std::string& body_name, unsigned uuid) {
    zanSDK::AssemblyRef assembly = namedAssembly("scene");
    zan::RigidBodyRef body = namedBody(body_name, uuid);
    zanCollide::GeometryRef geometry = namedGeometry("hull", new zanCollide::Sphere(0.5));
    geometry->addGroup(1);
    geometry->setMaterial(simulation.getMaterialManager()->getMaterialVector()[0].get());
    body->add(geometry.get());
    assembly->add(body.get());
    return assembly;
}

TEST(SceneExportMends, AnExportStartsFromEmptyTables) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    simulation->getMaterialManager()->add(new zan::Material("steel"));
    simulation->getSpace()->setEnablePair(1, 2, false);
    zanSDK::AssemblyRef first = groupedScene(*simulation, "first", 2);
    zanSDK::AssemblyRef second = groupedScene(*simulation, "second", 3);
    ZanToKorvoMapper reused(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 3);
    reused.assemblyToKorvo(first);
    const std::string again = reused.assemblyToKorvo(second);
    ZanToKorvoMapper fresh(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 3);
    EXPECT_EQ(again, fresh.assemblyToKorvo(second));
    EXPECT_EQ(again.find("first"), std::string::npos) << again;
}

}  // namespace
