// Triangle meshes and convex shapes from lists and OBJ files, and the
// refusal of input that makes no mesh.

#include "zanCollide/Trimesh.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using zan::Vec3;
using zanUtil::TrimeshReaderWriter;

const zan::Vec3Vector tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const zan::UInt32Vector tetrahedronFaces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

TEST(MeshReader, ObjWrittenAndReadBackGivesTheSameMesh) {
    auto mesh = TrimeshReaderWriter::createTrimesh(zan::Vec3Vector{{0.1, 0.2, 1.0 / 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                   tetrahedronFaces, TrimeshReaderWriter::NO_OPTIMIZATION);
    ASSERT_TRUE(mesh);
    zanTest::TempDir dir;
    std::string path = dir.path("roundtrip.obj").string();
    ASSERT_TRUE(TrimeshReaderWriter::exportTrimesh(mesh.get(), path));
    auto read = TrimeshReaderWriter::createTrimesh(path, TrimeshReaderWriter::NO_OPTIMIZATION);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getVertices(), mesh->getVertices());
    EXPECT_EQ(read->getIndices(), mesh->getIndices());
    EXPECT_EQ(read->getSourceName(), path);
    std::remove(path.c_str());
}

TEST(MeshReader, ObjPolygonsFanOutAndVerticesAreTransformed) {
    zanTest::TempDir dir;
    std::string path = dir.write("quad.obj",
                                "# a unit square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
                                "f 1//1 2//1 3//1 4//1\nf -4 -2 -1\n");
    zan::Matrix3x3 scale(2, 0, 0, 0, 3, 0, 0, 0, 1);
    auto mesh = TrimeshReaderWriter::createTrimesh(path, TrimeshReaderWriter::NO_OPTIMIZATION, scale, Vec3(0, 0, 5));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getIndices(), (zan::UInt32Vector{0, 1, 2, 0, 2, 3, 0, 2, 3}));
    EXPECT_EQ(mesh->getVertices()[2], Vec3(2, 3, 5));
}

TEST(MeshReader, DuplicateVerticesBecomeOneWhenAskedTo) {
    zan::Vec3Vector vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto mesh = TrimeshReaderWriter::createTrimesh(vertices, {0, 1, 2, 3, 4, 5},
                                                   TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getVertices().size(), 4u);
    EXPECT_EQ(mesh->getIndices(), (zan::UInt32Vector{0, 1, 2, 1, 3, 2}));
}

TEST(MeshReader, InputThatMakesNoMeshGivesNull) {
    struct Case {
        const char* name;
        zan::Vec3Vector vertices;
        zan::UInt32Vector indices;
    };
    const Case cases[] = {
        {"index out of range", tetrahedron, {0, 1, 4}},
        {"index count not a multiple of three", tetrahedron, {0, 1, 2, 3}},
        {"no triangles", tetrahedron, {}},
        {"largest index", tetrahedron, {0, 1, 0xffffffffu}},
    };
    for (const Case& c : cases) EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(c.vertices, c.indices)) << c.name;
    EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(nullptr, nullptr));
}

TEST(MeshReader, ObjFileThatDoesNotExistOrDoesNotParseGivesNull) {
    zanTest::TempDir dir;
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"bad_vertex.obj", "v 0 zero 0\nf 1 1 1\n"},
        {"late_vertex.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n"},
        {"zero_index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"},
        {"two_corners.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n"},
        {"no_faces.obj", "v 0 0 0\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(dir.write(c.name, c.text))) << c.name;
    EXPECT_FALSE(TrimeshReaderWriter::createTrimesh("/nonexistent/dir/mesh.obj"));
    EXPECT_FALSE(TrimeshReaderWriter::exportTrimesh(nullptr, dir.path("none.obj").string()));
}

TEST(MeshReader, ClosedMeshEnclosesItsVolume) {
    auto mesh = TrimeshReaderWriter::createTrimesh(tetrahedron, tetrahedronFaces);
    ASSERT_TRUE(mesh);
    EXPECT_NEAR(mesh->getVolume(), 1.0 / 6, 1e-15);
}

TEST(MeshReader, ConvexHullKeepsOnlyTheOuterPoints) {
    zan::Vec3Vector points = tetrahedron;
    points.push_back({0.1, 0.1, 0.1});
    auto convex = zanUtil::ConvexReaderWriter::createConvex(points, zan::Matrix3x3(), Vec3(1, 0, 0));
    ASSERT_TRUE(convex);
    EXPECT_EQ(convex->getVertices().size(), 4u);
    EXPECT_EQ(convex->getNumTriangles(), 4u);
    EXPECT_NEAR(convex->getVolume(), 1.0 / 6, 1e-15);
}

TEST(MeshReader, PointsThatEncloseNoVolumeMakeNoConvex) {
    const zan::Vec3Vector cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {},
    };
    for (const zan::Vec3Vector& points : cases)
        EXPECT_FALSE(zanUtil::ConvexReaderWriter::createConvex(points)) << points.size();
}

} // namespace
