// The viewer's visuals of a loaded model: which visual geometries become
// which engine shapes on which bodies, drawn once each, from the shape
// cache where a "uuid" annotation names a cached shape with render data,
// never colliding, never weighing; and the errors of mesh files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bundles/tests/TrackWheels.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.osg/KorvoOsgApi.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zanCollide/Box.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanOSG/GeometryVisual.h"
#include "zanOSG/TerrainVoxelRenderer.h"
#include "zanOSG/TrimeshVisualUpdater.h"
#include "zanUtil/TrimeshDeformer.h"
#include "zan/tests/MeshFiles.h"

namespace {

using KorvoZanTest::LoadedModel;

// A tetrahedron with its right-angle corner at the origin.
const char* const kTetrahedronObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

// Loading and drawing are separate steps, so a test can change the loaded model in between. All
// draws of a test go into the same root, so its child count adds up over several models, while
// `drawn` and `printed` tell of the latest draw.
class VisualMapping : public ::testing::Test {
protected:
    // Loads the text (errors fail the test) and adds its visuals.
    std::unique_ptr<LoadedModel> loadAndDraw(const std::string& text) {
        // The capture of the load has to end before draw() starts its own, since GoogleTest allows
        // one capture of stdout at a time. Its text is dropped, so `printed` holds nothing but the
        // output of addVisuals.
        testing::internal::CaptureStdout();
        auto model = std::make_unique<LoadedModel>(text);
        testing::internal::GetCapturedStdout();
        draw(*model);
        return model;
    }

    // Called directly by a test that has to fill the model's shape cache between the load and the
    // drawing.
    void draw(LoadedModel& model) {
        testing::internal::CaptureStdout();
        drawn = KorvoZan::addVisuals(model.result, root.get());
        printed = testing::internal::GetCapturedStdout();
    }

    // The body's geometries after its first (collision) one.
    static std::vector<zanCollide::Geometry*> visualsOf(const zan::RigidBody& body) {
        // Relies on the models here giving a body exactly one collision shape, which comes first.
        // A body with one geometry or none yields an empty list.
        std::vector<zanCollide::Geometry*> visuals;
        for (std::size_t i = 1; i < body.getGeometries().size(); ++i) {
            visuals.push_back(body.getGeometries()[i].get());
        }
        return visuals;
    }

    KorvoTest::TempTree tree;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    bool drawn = false;
    std::string printed;
};

TEST_F(VisualMapping, EachVisualKindBecomesItsShapeOnTheBodyWithCollisionsOffAndNoColour) {
    // The tree gives an absolute path, which a mesh file needs: a relative one is reported as an
    // error and leaves a placeholder.
    const std::string obj = tree.write("tetra.obj", kTetrahedronObj).string();
    auto model = loadAndDraw(
        "Test is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n"
        "        hull is Visuals.Geometries.ConvexMesh:\n"
        "            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0),"
        " Math.Vec3.fromXYZ(0, 0, 1)]\n"
        "        mesh is Visuals.Geometries.ExternalTriMeshGeometry:\n"
        "            path: \"" + obj + "\"\n"
        "            scale: Math.Vec3.fromXYZ(2, 3, 4)\n"
        "        lamp is Visuals.Geometries.Sphere:\n"
        "            radius: 0.3\n"
        "        rim is Visuals.Geometries.Cylinder:\n"
        "            radius: 0.25\n"
        "            height: 2\n"
        "        shell is Visuals.Geometries.Box:\n"
        "            size: Math.Vec3.fromXYZ(2, 4, 6)\n"
        "            local_transform.position.z: 1.5\n");
    EXPECT_TRUE(drawn);
    EXPECT_EQ(printed, "");
    const std::vector<zanCollide::Geometry*> visuals = visualsOf(*model->body("body"));
    // Drawn kind by kind: boxes, cylinders, spheres, mesh files, convexes.
    ASSERT_EQ(visuals.size(), 5u);
    // The model lists its visuals in exactly the opposite order, from hull to shell, so drawing
    // them in the order of the text would fail the comparison of the names.
    std::vector<std::string> names;
    for (zanCollide::Geometry* visual : visuals) {
        names.push_back(visual->getName().str());
        EXPECT_FALSE(visual->getEnableCollisions()) << names.back();
        EXPECT_EQ(visual->getMaterial(), nullptr) << names.back();
        ASSERT_NE(visual->getShape(), nullptr) << names.back();
        EXPECT_EQ(visual->getShape()->getRenderData(), nullptr) << names.back() << ": no colour is set";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Test.body.shell", "Test.body.rim", "Test.body.lamp", "Test.body.mesh",
                                               "Test.body.hull"}));

    auto* box = dynamic_cast<zanCollide::Box*>(visuals[0]->getShape());
    ASSERT_NE(box, nullptr);
    // The model states full edge lengths and the engine's box keeps half of them: 2, 4, 6 become
    // 1, 2, 3.
    EXPECT_EQ(box->getHalfExtents(), zan::Vec3(1, 2, 3));
    // The offset within the body goes to the geometry, while the shape stays centred on its own
    // origin.
    EXPECT_EQ(visuals[0]->getLocalTransform().getTranslate(), zan::Vec3(0, 0, 1.5));
    auto* cylinder = dynamic_cast<zanCollide::Cylinder*>(visuals[1]->getShape());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->getRadius(), 0.25);
    EXPECT_EQ(cylinder->getHeight(), 2.0);
    auto* sphere = dynamic_cast<zanCollide::Sphere*>(visuals[2]->getShape());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getRadius(), 0.3);
    auto* mesh = dynamic_cast<zanCollide::Trimesh*>(visuals[3]->getShape());
    ASSERT_NE(mesh, nullptr);
    // A mesh file must stay a plain triangle mesh and not be turned into its convex hull.
    EXPECT_EQ(dynamic_cast<zanCollide::Convex*>(mesh), nullptr);
    // The scale acts on each axis by itself: the corners at distance 1 on x, y and z move to 2, 3
    // and 4. Three different factors would reveal swapped axes.
    EXPECT_THAT(mesh->getVertices(), testing::Contains(zan::Vec3(2, 0, 0)));
    EXPECT_THAT(mesh->getVertices(), testing::Contains(zan::Vec3(0, 3, 0)));
    EXPECT_THAT(mesh->getVertices(), testing::Contains(zan::Vec3(0, 0, 4)));
    auto* convex = dynamic_cast<zanCollide::Convex*>(visuals[4]->getShape());
    ASSERT_NE(convex, nullptr);
    // A third of the base area 1/2 times the height 1 gives 1/6. The volume also confirms that the
    // hull was built from all four points, as three alone enclose nothing.
    EXPECT_NEAR(convex->getVolume(), 1.0 / 6.0, 1e-12);

    // One visual node per visual geometry, each following its geometry.
    std::vector<zanCollide::Geometry*> shown = zanOSG::GeometryVisual::findGeometries(root.get());
    // Compares pointers, so the nodes must show the very geometries of the body, in the same order
    // and without a duplicate.
    EXPECT_EQ(shown, visuals);
}

// Robot descriptions give their meshes as STL and COLLADA files: each is
// drawn as the solid it holds, a COLLADA file in metres with z up.
TEST_F(VisualMapping, StlAndColladaMeshFilesAreDrawnAsTheirSolids) {
    // Three different edge lengths, so that a swapped axis shows: mixing up y and z would put
    // corners at 0.3 on y and 0.2 on z.
    const zanTest::Triangles box = zanTest::boxTriangles(0.2, 0.4, 0.6);
    // The extension is in capitals, so the format must be recognised whatever the case of its
    // letters.
    const std::string stl = tree.write("link.STL", zanTest::binaryStl(box)).string();
    // The file counts in millimetres and has y up, yet it must give the same corners as the STL
    // file. A unit left unconverted would put them off by a factor of 1000.
    const std::string dae = tree.write("link.dae", zanTest::collada(box, 0.001, "Y_UP")).string();
    auto model = loadAndDraw(
        "Test is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box\n"
        "        scan is Visuals.Geometries.ExternalTriMeshGeometry:\n"
        "            path: \"" + stl + "\"\n"
        "        model is Visuals.Geometries.ExternalTriMeshGeometry:\n"
        "            path: \"" + dae + "\"\n");
    EXPECT_TRUE(drawn);
    EXPECT_EQ(printed, "");
    const std::vector<zanCollide::Geometry*> visuals = visualsOf(*model->body("body"));
    ASSERT_EQ(visuals.size(), 2u);
    for (zanCollide::Geometry* visual : visuals) {
        auto* mesh = dynamic_cast<zanCollide::Trimesh*>(visual->getShape());
        ASSERT_NE(mesh, nullptr) << visual->getName().str();
        // An STL file repeats the corners for every triangle, so a box of 12 triangles lists 36 of
        // them. The reader has to merge equal ones to arrive at 8.
        ASSERT_EQ(mesh->getVertices().size(), 8u) << visual->getName().str();
        for (const zan::Vec3& corner : mesh->getVertices()) {
            // The box is centred on the origin, so each corner lies half an edge away along each
            // axis, with either sign: 0.2, 0.4 and 0.6 give 0.1, 0.2 and 0.3. The tolerance allows
            // for the single precision of binary STL.
            EXPECT_NEAR(std::abs(corner[0]), 0.1, 1e-6);
            EXPECT_NEAR(std::abs(corner[1]), 0.2, 1e-6);
            EXPECT_NEAR(std::abs(corner[2]), 0.3, 1e-6);
        }
    }
    EXPECT_EQ(zanOSG::GeometryVisual::findGeometries(root.get()), visuals);
}

TEST_F(VisualMapping, VisualsNeitherCollideNorChangeHowTheBodyMoves) {
    // A tumbling body whose visual sphere sits off its centre: were the
    // sphere to weigh, the centre of mass and the inertia would move.
    const std::string text =
        "Test is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.angular_velocity: Math.Vec3.fromXYZ(1, 2, 0.5)\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 3)\n"
        "        shape is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(0.2, 0.4, 0.6)\n"
        "        lamp is Visuals.Geometries.Sphere:\n"
        "            radius: 0.5\n"
        "            local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    floor is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(4, 4, 0.2)\n"
        "    kinematically_controlled: [floor]\n";
    // The same text is loaded twice, here without its visuals and below with them, so the visuals
    // are the one difference between the two runs.
    testing::internal::CaptureStdout();
    LoadedModel plain(text);
    testing::internal::GetCapturedStdout();
    auto viewed = loadAndDraw(text);
    ASSERT_TRUE(drawn);
    // 0.75 s: it falls to the floor and lands on it.
    plain.step(45);
    viewed->step(45);
    // Compared exactly, since both runs should do the same arithmetic. The sphere reaches up to
    // 1.5 m from the body's origin, far beyond the box, so any contact it made with the floor or
    // any mass it added would change these values.
    EXPECT_EQ(viewed->body("body")->getTransform(), plain.body("body")->getTransform());
    EXPECT_EQ(viewed->body("body")->getAngularVelocity(), plain.body("body")->getAngularVelocity());
}

TEST_F(VisualMapping, ACachedShapeWithRenderDataIsDrawnInsteadOfTheMembers) {
    // Differs from the members in all that a copy must carry over: it is a sphere where most of
    // them are boxes, it has an offset of its own, and it has render data.
    zanCollide::ShapeRef rendered = new zanCollide::Sphere(0.7);
    rendered->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 0.25)));
    rendered->setRenderData(new zanCollide::RenderData);
    // Will be found in the cache under its id, but without render data it must not replace the
    // member that names it.
    zanCollide::ShapeRef bare = new zanCollide::Sphere(0.9);
    const std::string renderedId = rendered->getUuid().str();
    const std::string bareId = bare->getUuid().str();
    // Well formed, but not written to the cache, so looking it up finds nothing.
    const std::string unknownId = "00000000-0000-0000-0000-000000000001";
    testing::internal::CaptureStdout();
    // Two members name the usable shape, one of them a plain Geometry that has no size of its own.
    // The other four have an annotation that leads to no usable shape: no render data, an unknown
    // id twice, and a number in place of text.
    LoadedModel model("Test is Physics3D.System:\n"
                      "    body is Physics3D.Bodies.RigidBody:\n"
                      "        shape is Physics3D.Charges.Box\n"
                      "        cached is Visuals.Geometries.Box:\n"
                      "            .uuid: \"" + renderedId + "\"\n"
                      "        without_render_data is Visuals.Geometries.Box:\n"
                      "            .uuid: \"" + bareId + "\"\n"
                      "        unknown is Visuals.Geometries.Box:\n"
                      "            .uuid: \"" + unknownId + "\"\n"
                      "        not_text is Visuals.Geometries.Box:\n"
                      "            .uuid: 7\n"
                      "        plain is Visuals.Geometries.Geometry:\n"
                      "            .uuid: \"" + renderedId + "\"\n"
                      "        plain_unknown is Visuals.Geometries.Geometry:\n"
                      "            .uuid: \"" + unknownId + "\"\n");
    testing::internal::GetCapturedStdout();
    // The cache belongs to the mapper of this model, so it can be filled only after the load. It
    // must be filled before draw(), which is where the visuals look their shapes up.
    auto cache = model.mapper().getZanCache();
    ASSERT_NE(cache, nullptr);
    cache->writeCollisionShape(rendered);
    cache->writeCollisionShape(bare);
    draw(model);

    const zan::RigidBodyRef body = model.body("body");
    // Six members are declared. Five get a geometry; plain_unknown has neither a cached shape nor
    // dimensions to build one from.
    ASSERT_EQ(visualsOf(*body).size(), 5u) << "the plain geometry without a cached shape gets nothing";
    for (const char* fromCache : {"Test.body.cached", "Test.body.plain"}) {
        zanCollide::Geometry* geometry = body->getGeometry(fromCache);
        ASSERT_NE(geometry, nullptr) << fromCache;
        auto* copy = dynamic_cast<zanCollide::Sphere*>(geometry->getShape());
        ASSERT_NE(copy, nullptr) << fromCache;
        EXPECT_NE(copy, rendered.get()) << "a copy: the cached shape stays in the cache";
        // The radius 0.7 shows that the cached sphere replaced the member's own kind, here a box
        // in the case of "cached".
        EXPECT_EQ(copy->getRadius(), 0.7);
        // The copy is a shape of its own but shares the render data object with the cached one, so
        // a change to that data would show in both.
        EXPECT_EQ(copy->getRenderData(), rendered->getRenderData());
        EXPECT_EQ(copy->getLocalTransform().getTranslate(), zan::Vec3(0, 0, 0.25));
        EXPECT_FALSE(geometry->getEnableCollisions());
    }
    // A shape counts as consumed once it has been drawn from. Merely finding the bare one and
    // passing it over does not mark it.
    EXPECT_TRUE(cache->isConsumed(renderedId));
    EXPECT_FALSE(cache->isConsumed(bareId));
    // These three fall back to their own dimensions. They state no size, so the default edge
    // length of 1 gives half extents of 0.5.
    for (const char* fromSize : {"Test.body.without_render_data", "Test.body.unknown", "Test.body.not_text"}) {
        zanCollide::Geometry* geometry = body->getGeometry(fromSize);
        ASSERT_NE(geometry, nullptr) << fromSize;
        auto* box = dynamic_cast<zanCollide::Box*>(geometry->getShape());
        ASSERT_NE(box, nullptr) << fromSize;
        EXPECT_EQ(box->getHalfExtents(), zan::Vec3(0.5, 0.5, 0.5));
    }
    EXPECT_EQ(zanOSG::GeometryVisual::findGeometries(root.get()).size(), 5u);
}

TEST_F(VisualMapping, OnlyTheRigidBodiesOfSystemsAreDrawn) {
    // Three spheres must stay undrawn or be drawn by their place alone: one sits directly on the
    // system, one is reached through a body's list but belongs to the store, and one is a member
    // of a body in an inner system. Only the last counts.
    auto model = loadAndDraw("Store:\n"
                             "    lamp is Visuals.Geometries.Sphere\n"
                             "Test is Physics3D.System:\n"
                             "    on_system is Visuals.Geometries.Sphere\n"
                             "    store is Store\n"
                             "    bare is Physics3D.Bodies.RigidBody:\n"
                             "        shape is Physics3D.Charges.Box\n"
                             "        lamps is Visuals.Geometries.Sphere[]: [store.lamp]\n"
                             "    inner is Physics3D.System:\n"
                             "        body is Physics3D.Bodies.RigidBody:\n"
                             "            shape is Physics3D.Charges.Box\n"
                             "            lamp is Visuals.Geometries.Sphere\n");
    EXPECT_TRUE(drawn) << "a member system's body is drawn";
    // The collision box and the lamp. The body "bare" keeps just its box, because a list that
    // refers to a visual elsewhere does not make it a visual of that body.
    EXPECT_EQ(model->body("inner.body")->getGeometries().size(), 2u);
    EXPECT_EQ(model->body("bare")->getGeometries().size(), 1u);
    EXPECT_EQ(model->result.assembly()->getGeometries().size(), 0u);
    EXPECT_EQ(root->getNumChildren(), 1u);

    // Drawn into the same root as before, so the unchanged child count at the end covers this
    // model and the next one too.
    auto bodies = loadAndDraw("Test is Physics3D.System:\n"
                              "    bare is Physics3D.Bodies.RigidBody:\n"
                              "        shape is Physics3D.Charges.Box\n");
    EXPECT_FALSE(drawn) << "no body has a visual";
    auto single = loadAndDraw("Test is Physics3D.Bodies.RigidBody:\n"
                              "    shape is Physics3D.Charges.Box\n"
                              "    lamp is Visuals.Geometries.Sphere\n");
    EXPECT_FALSE(drawn) << "a root that is no system gets no visuals";
    EXPECT_EQ(root->getNumChildren(), 1u);
}

TEST_F(VisualMapping, MeshFilesThatCannotBeReadAreReportedAtTheirMember) {
    const std::string missing = (tree / "absent.obj").string();
    auto model = loadAndDraw("Test is Physics3D.System:\n"
                             "    body is Physics3D.Bodies.RigidBody:\n"
                             "        shape is Physics3D.Charges.Box\n"
                             "        relative is Visuals.Geometries.ExternalTriMeshGeometry:\n"
                             "            path: \"meshes/wheel.obj\"\n"
                             "        absent is Visuals.Geometries.ExternalTriMeshGeometry:\n"
                             "            path: \"" + missing + "\"\n");
    EXPECT_TRUE(drawn) << "the placeholders count as drawn";
    // The terminal codes for bold and for the text colour 255, 0, 0. They are part of the strings
    // searched for, so each message has to start directly after them.
    const std::string red = "\x1b[1m\x1b[38;2;255;000;000m";
    // The load's documents are gone by now: the model stands for its file.
    EXPECT_THAT(printed, testing::HasSubstr(red + "Test:4:9 Path meshes/wheel.obj is not absolute\n"));
    // Lines and columns count from 1: "absent" is declared on the sixth line of the text behind
    // eight spaces, hence 6:9. The member's declaration is reported, not the line of its path.
    EXPECT_THAT(printed, testing::HasSubstr(red + "Test:6:9 Invalid .obj file " + missing + ": No such file or directory\n"));
    const std::vector<zanCollide::Geometry*> visuals = visualsOf(*model->body("body"));
    ASSERT_EQ(visuals.size(), 2u);
    // A failed mesh still yields a geometry, with no name and no shape, and it is added to the
    // body. Code that walks over a body's geometries must therefore expect a null shape.
    for (zanCollide::Geometry* placeholder : visuals) {
        EXPECT_EQ(placeholder->getName().str(), "");
        EXPECT_EQ(placeholder->getShape(), nullptr);
    }
    EXPECT_EQ(root->getNumChildren(), 2u) << "drawn, with nothing to draw";

    // A member of a body model of its own is found in that model.
    loadAndDraw("Wheel is Physics3D.Bodies.RigidBody:\n"
                "    shape is Physics3D.Charges.Box\n"
                "    tyre is Visuals.Geometries.ExternalTriMeshGeometry:\n"
                "        path: \"tyre.obj\"\n"
                "Test is Physics3D.System:\n"
                "    wheel is Wheel\n");
    // "tyre" is on the third line behind four spaces. The message names the model that declares
    // the member, Wheel, and not Test, which merely uses it.
    EXPECT_THAT(printed, testing::HasSubstr(red + "Wheel:3:5 Path tyre.obj is not absolute\n"));
}

TEST_F(VisualMapping, TerrainsGetAVoxelRendererAtTheVisualsPriority) {
    auto model = loadAndDraw("Test is Physics3D.System:\n"
                             "    ground is Terrain.Terrain:\n"
                             "        num_elements_x: 4\n"
                             "        num_elements_y: 3\n");
    // The result speaks of the bodies' visuals alone. It is false here although the root has
    // gained the terrain's node, so it does not tell whether anything was added.
    EXPECT_FALSE(drawn) << "a terrain is no visual geometry of a body";
    std::vector<zanOSG::TerrainVoxelRenderer*> renderers;
    // The renderer is found among the simulation's listeners, which is how it gets to follow the
    // terrain as the simulation steps.
    for (const auto& listener : model->simulation->getEventListeners()) {
        if (auto renderer = dynamic_cast<zanOSG::TerrainVoxelRenderer*>(listener.get())) {
            renderers.push_back(renderer);
        }
    }
    ASSERT_EQ(renderers.size(), 1u);
    // The range below is set even though the colouring by height is off, so it takes effect only
    // if someone switches that on.
    EXPECT_FALSE(renderers[0]->getRenderHeights());
    EXPECT_EQ(renderers[0]->getRenderHeightRange(), zan::RangeReal(-1.25, 1.25));
    EXPECT_TRUE(renderers[0]->getRenderSoilParticlesMesh());
    ASSERT_NE(renderers[0]->getNode(), nullptr);
    EXPECT_EQ(root->getChild(0), renderers[0]->getNode());
}

// A track of 12 box links around four wheels, and a hull body whose lines
// are spliced in.
std::string trackedVehicle(const std::string& hull) {
    // The text of `hull` lands inside the hull body, so its lines need eight spaces of indentation
    // and a line break at the end. An empty string gives a hull without a visual. The wheels come
    // last, as they continue the members of the track.
    return "Test is Physics3D.System:\n"
           "    hull is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box\n" +
           hull +
           "    track is Vehicles.Tracks.System:\n"
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: 12\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
           "                width: 0.5\n"
           "                height: 0.04\n"
           "                inertia.mass: 2\n" +
           KorvoBundleTest::kTrackWheels;
}

// The track's links have collision shapes but no visuals of their own. Whether they are drawn
// depends on another body, here the hull with its lamp.
TEST_F(VisualMapping, TrackNodesAreDrawnWhenSomeBodyHasAVisual) {
    auto model = loadAndDraw(trackedVehicle("        lamp is Visuals.Geometries.Sphere\n"));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(model->mapper().getTracks().size(), 1u);
    const auto& nodes = model->mapper().getTracks()[0]->nodes();
    // One node per link, as set by link_count in the model.
    ASSERT_EQ(nodes.size(), 12u);
    // The lamp, then one group per node holding its body's geometries.
    ASSERT_EQ(root->getNumChildren(), 13u);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Child 0 is the lamp, so the group of node i is child i + 1, up to child 12 for the last
        // of the twelve.
        osg::Node* group = root->getChild(unsigned(i + 1));
        EXPECT_EQ(group->getName(), nodes[i]->getRigidBody()->getName().str());
        // The list expected for a group has exactly one entry, the link's first geometry. A link
        // body without geometries would make that entry null, which fails the comparison instead
        // of reading past the end.
        const auto& geometries = nodes[i]->getRigidBody()->getGeometries();
        EXPECT_EQ(zanOSG::GeometryVisual::findGeometries(group),
                  std::vector<zanCollide::Geometry*>(1, geometries.empty() ? nullptr : geometries[0].get()));
    }

    // The same vehicle without the lamp. The root keeps the 13 children of the first drawing, the
    // lamp and twelve groups, so nothing was added for this track.
    auto bare = loadAndDraw(trackedVehicle(""));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(root->getNumChildren(), 13u) << "no visual, no track nodes drawn";
}

// A vacuum gripper on an arm with a six-degree-of-freedom cup of the mesh
// `mesh`, whose mapping makes a mesh deformer.
std::string suctionScene(const std::string& mesh) {
    return "Test is Physics3D.System:\n"
           "    arm is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.25)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.05, 0.05, 0.05)\n"
           "    soft is Robotics.EndEffectors.SixDofSuctionCup:\n"
           "        local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n"
           "        local_geometry_axis: Math.Vec3.fromXYZ(0, 0, -1)\n"
           "        gripper_connector.redirected_parent: arm\n"
           "        gripper_connector.position: Math.Vec3.fromXYZ(1, 0, -0.1)\n"
           "        geometry.path: \"" + mesh + "\"\n"
           "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
           "        suction_cups: [soft]\n"
           "    kinematically_controlled: [arm]\n";
}

// The corners of the triangles that the updater's node draws.
std::vector<osg::Vec3> drawnCorners(const zanOSG::TrimeshVisualUpdater& updater) {
    // Follows the exact nesting of the updater's node: a group, in it another group, then the
    // geode with one geometry. The casts are not checked, so a change to that nesting has to be
    // made here as well.
    osg::Group* inGeometry = updater.getNode()->asGroup()->getChild(0)->asGroup();
    auto* geode = inGeometry->getChild(0)->asGeode();
    auto* vertices = dynamic_cast<const osg::Vec3Array*>(geode->getDrawable(0)->asGeometry()->getVertexArray());
    return std::vector<osg::Vec3>(vertices->begin(), vertices->end());
}

TEST_F(VisualMapping, EveryMeshDeformerGetsAnUpdaterThatDrawsTheMeshAsDeformed) {
    // A tetrahedron with legs of 2 cm and its tip on the negative z axis, the direction that the
    // scene gives as the cup's axis.
    const std::string cup = tree.write("cup.obj", "v 0 0 0\nv 0.02 0 0\nv 0 0.02 0\nv 0 0 -0.02\n"
                                                  "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n").string();
    testing::internal::CaptureStdout();
    LoadedModel model(suctionScene(cup));
    testing::internal::GetCapturedStdout();
    const auto& mapped = model.mapper().getEventListeners();
    // The mapper lists the deformer before the toggler, and the cast below depends on that order.
    ASSERT_EQ(mapped.size(), 2u) << "a deformer and a state toggler";
    auto* deformer = dynamic_cast<zanUtil::TrimeshDeformer*>(mapped[0].get());
    ASSERT_NE(deformer, nullptr);

    // addVisuals is not called in this test, so the children of the root counted below come from
    // the updaters alone.
    KorvoZan::addDeformableVisualUpdaters(model.result, root.get());
    std::vector<zanOSG::TrimeshVisualUpdater*> updaters;
    for (const auto& listener : model.simulation->getEventListeners()) {
        if (auto updater = dynamic_cast<zanOSG::TrimeshVisualUpdater*>(listener.get())) {
            updaters.push_back(updater);
        }
    }
    ASSERT_EQ(updaters.size(), 1u) << "the toggler gets none";
    ASSERT_EQ(root->getNumChildren(), 1u);

    // The arm is kinematically controlled, so it keeps the velocity set here. In 30 steps of 1/60
    // s it rises by 0.5 m/s times 0.5 s = 0.25 m and moves the gripper connector, whose parent it
    // is.
    model.body("arm")->setVelocity(zan::Vec3(0, 0, 0.5));
    model.step(30);
    const zan::Vec3Vector& deformed = deformer->getDeformedVertices();
    const zan::UInt32Vector& indices = deformer->getTrimesh()->getIndices();
    const std::vector<osg::Vec3> corners = drawnCorners(*updaters[0]);
    // The updater draws three separate corners per triangle instead of sharing vertices, so there
    // is one corner for each index: four triangles make twelve.
    ASSERT_EQ(corners.size(), indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Corner i belongs to entry i of the index list, so the index leads to the deformed vertex
        // it must match. The drawn corners are single precision and the deformer's are converted
        // to it, hence the tolerance.
        const zan::Vec3& expected = deformed[indices[i]];
        EXPECT_NEAR(corners[i].x(), expected.x(), 1e-6) << i;
        EXPECT_NEAR(corners[i].y(), expected.y(), 1e-6) << i;
        EXPECT_NEAR(corners[i].z(), expected.z(), 1e-6) << i;
    }

    // The function does not look for updaters that are there already, so it should be called once
    // per loaded scene; otherwise each mesh is drawn twice.
    KorvoZan::addDeformableVisualUpdaters(model.result, root.get());
    EXPECT_EQ(root->getNumChildren(), 2u) << "a second call adds a second updater";
}

}  // namespace
