// Triangle meshes and convex shapes from lists and mesh files (OBJ, STL,
// COLLADA), and the refusal of input that makes no mesh.

#include "MeshFiles.h"
#include "zanCollide/Trimesh.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using zan::Vec3;
using zanUtil::TrimeshReaderWriter;

const zan::Vec3Vector tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Each face is wound counter-clockwise seen from outside; the volume tests below rely on that for
// a positive result.
const zan::UInt32Vector tetrahedronFaces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

TEST(MeshReader, ObjWrittenAndReadBackGivesTheSameMesh) {
    // One third has no finite decimal form, so the exact comparison of vertices below holds only
    // if the file carries enough digits to restore each double. NO_OPTIMIZATION keeps the vertices
    // and their order as given, which lets both lists be compared element by element.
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
    // The quad fans out from its first corner into 0 1 2 and 0 2 3. Negative OBJ indices count
    // back from the last vertex read so far: with four vertices, -4 -2 -1 means 0 2 3.
    EXPECT_EQ(mesh->getIndices(), (zan::UInt32Vector{0, 1, 2, 0, 2, 3, 0, 2, 3}));
    // Corner (1, 1, 0) is doubled in x, tripled in y and lifted by 5.
    EXPECT_EQ(mesh->getVertices()[2], Vec3(2, 3, 5));
}

TEST(MeshReader, DuplicateVerticesBecomeOneWhenAskedTo) {
    zan::Vec3Vector vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto mesh = TrimeshReaderWriter::createTrimesh(vertices, {0, 1, 2, 3, 4, 5},
                                                   TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getVertices().size(), 4u);
    // Kept vertices stay in order of first appearance and are renumbered without gaps: old 3 and 5
    // fall back to 1 and 2, and old 4, the point (1, 1, 0), becomes 3.
    EXPECT_EQ(mesh->getIndices(), (zan::UInt32Vector{0, 1, 2, 1, 3, 2}));
}

TEST(MeshReader, InputThatMakesNoMeshGivesNull) {
    struct Case {
        const char* name;
        zan::Vec3Vector vertices;
        zan::UInt32Vector indices;
    };
    // Index 4 is one past the end of four vertices. The largest 32-bit index is a case of its own
    // because adding one to it wraps to zero, which would slip past a bound check written that
    // way.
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
    // OBJ counts vertices from 1, so index 0 names none. In late_vertex.obj the third vertex
    // exists, but only after the face that uses it, and a face may refer only to vertices already
    // read.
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

// The smallest box around the mesh, as {min x, min y, min z, max x, ...}.
std::vector<double> bounds(const zanCollide::Trimesh& mesh) {
    // The box starts inside out, so the first vertex replaces all six bounds. A mesh without
    // vertices would return these start values.
    std::vector<double> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const Vec3& v : mesh.getVertices()) {
        for (int i = 0; i < 3; ++i) {
            box[i] = std::min(box[i], v[i]);
            box[i + 3] = std::max(box[i + 3], v[i]);
        }
    }
    return box;
}

// Other tools' files of one box, 0.2 by 0.4 by 0.6 m: STL in text and in
// binary, COLLADA in centimetres with z up and in millimetres with y up.
TEST(MeshReader, StlAndColladaFilesGiveTheirSolidInMetresWithZUp) {
    const zanTest::Triangles box = zanTest::boxTriangles(0.2, 0.4, 0.6);
    zanTest::TempDir dir;
    // Both STL forms share one extension, so they must be told apart by content, and the
    // upper-case names require extensions to match in either case. In the last file the corner
    // (0.1, 0.2, 0.3) is written as 100 300 -200, which the reader has to turn and scale back.
    const std::pair<const char*, std::string> files[] = {
        {"box.stl", zanTest::asciiStl(box)},
        {"box_binary.STL", zanTest::binaryStl(box)},
        {"box_cm.dae", zanTest::collada(box, 0.01, "Z_UP")},
        {"box_mm.DAE", zanTest::collada(box, 0.001, "Y_UP")},
    };
    const std::vector<double> expected = {-0.1, -0.2, -0.3, 0.1, 0.2, 0.3};
    for (const auto& [name, text] : files) {
        std::string error;
        // STL repeats the corners of every triangle, 12 x 3 = 36 points for a box; merging
        // duplicates is what brings them down to the 8 expected below.
        auto mesh = TrimeshReaderWriter::createTrimesh(dir.write(name, text), TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES,
                                                       zan::Matrix3x3(), Vec3(), &error);
        ASSERT_TRUE(mesh) << name << ": " << error;
        const std::vector<double> found = bounds(*mesh);
        // The tolerance leaves room for the 32-bit floats of binary STL. The box is symmetric
        // about the origin, so these bounds cannot reveal a mirrored mesh; the sign of the volume
        // does.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(found[i], expected[i], 1e-7) << name << " bound " << i;
        EXPECT_EQ(mesh->getVertices().size(), 8u) << name;
        // Wound outwards as written: the volume comes out positive.
        EXPECT_NEAR(mesh->getVolume(), 0.2 * 0.4 * 0.6, 1e-7) << name;
    }
}

TEST(MeshReader, FilesThatGiveNoMeshSayWhy) {
    const zanTest::Triangles box = zanTest::boxTriangles(1, 1, 1);
    const std::string binary = zanTest::binaryStl(box);
    zanTest::TempDir dir;
    // The binary box takes 84 + 12 x 50 = 684 bytes; without the last 30 its header still
    // announces 12 triangles, but the twelfth is incomplete. The text in box.ply is a valid STL,
    // so only its extension can cause the refusal.
    const std::pair<const char*, std::string> files[] = {
        {"cut.stl", binary.substr(0, binary.size() - 30)},
        {"empty.stl", "solid nothing\nendsolid nothing\n"},
        {"broken.dae", "<COLLADA><library_geometries><geometry"},
        {"box.ply", zanTest::asciiStl(box)},
        {"no_faces.obj", "v 0 0 0\n"},
    };
    for (const auto& [name, text] : files) {
        std::string error;
        EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(dir.write(name, text), TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES,
                                                        zan::Matrix3x3(), Vec3(), &error))
            << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    // The file is empty as well, yet the message must be the one about the extension. Its wording
    // is compared in full, so it has to change here whenever the set of formats does.
    TrimeshReaderWriter::createTrimesh(dir.write("box.ply", ""), 0, zan::Matrix3x3(), Vec3(), &error);
    EXPECT_EQ(error, "only .obj, .stl and .dae meshes are read");
}

TEST(MeshReader, ClosedMeshEnclosesItsVolume) {
    auto mesh = TrimeshReaderWriter::createTrimesh(tetrahedron, tetrahedronFaces);
    ASSERT_TRUE(mesh);
    // A base of 1/2 times a height of 1, over three.
    EXPECT_NEAR(mesh->getVolume(), 1.0 / 6, 1e-15);
}

TEST(MeshReader, ConvexHullKeepsOnlyTheOuterPoints) {
    zan::Vec3Vector points = tetrahedron;
    // The coordinates add up to 0.3, below the 1 of the slanted face, so this point lies inside
    // and must not become a hull vertex.
    points.push_back({0.1, 0.1, 0.1});
    auto convex = zanUtil::ConvexReaderWriter::createConvex(points, zan::Matrix3x3(), Vec3(1, 0, 0));
    ASSERT_TRUE(convex);
    EXPECT_EQ(convex->getVertices().size(), 4u);
    EXPECT_EQ(convex->getNumTriangles(), 4u);
    EXPECT_NEAR(convex->getVolume(), 1.0 / 6, 1e-15);
}

TEST(MeshReader, PointsThatEncloseNoVolumeMakeNoConvex) {
    // Five points in one plane, four on one line, three points and none: each set is flat or
    // smaller. The sizes differ, so the size printed on failure tells which case it was.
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
