// Joint debug rendering: marker meshes at joint frames and spiral wedges
// over joint ranges, only while a debug mesh is named, and bounded for any
// range the model can give.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zanCollide/Trimesh.h"

namespace {

using KorvoZanTest::MapperFixture;
using Mapper = KorvoZan::KorvoToZanMapper;
namespace P3 = Korvo::Physics3D;

// The range table takes this as the length of one full wedge, so a range from 0 to PI has to count
// as one wedge and not spill into a second.
constexpr double PI = 3.141592653589793;
// Both -MAX and MAX are finite, but their difference overflows to infinity, so testing the two
// ends alone would not reject that range.
constexpr double MAX = std::numeric_limits<double>::max();
constexpr double INF = std::numeric_limits<double>::infinity();
// Every ordered comparison with NaN is false, so a NaN end fails a check written as "end > start"
// but slips past one written as "end <= start".
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A marker tetrahedron two units tall, in a directory of the test's own.
class DebugRendering : public MapperFixture {
protected:
    void SetUp() override {
        // OBJ faces count vertices from 1, and each face here winds so that its normal points out
        // of the solid. The second vertex, (2, 0, 0), is the one the frame marker test reads back
        // to measure the scale.
        marker = tree.write("marker.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n")
                     .string();
    }

    // A mapper that draws with the marker (or with `path`).
    std::unique_ptr<Mapper> drawingMapper(const std::string& path) {
        return std::make_unique<Mapper>(simulation.get(), "model.korvo", nullptr, path);
    }

    // A geometry on a body, as the range mapping makes it.
    zanCollide::GeometryRef rangeGeometry() {
        zan::RigidBodyRef body = new zan::RigidBody();
        zanCollide::GeometryRef geometry = new zanCollide::Geometry(zan::Name("range"));
        body->add(geometry.get());
        // The fixture keeps a reference to the body. Without it the body's last reference would go
        // when this method returns, and the geometry would be left without a body before
        // debugRenderRange gets it.
        bodies.push_back(body);
        return geometry;
    }

    KorvoTest::TempTree tree;
    std::string marker;
    std::vector<zan::RigidBodyRef> bodies;
};

// Sums the vertices over all shapes, giving 0 for a geometry without any. The cast is unchecked,
// so call this just for geometries whose shapes are all trimeshes, as the wedges are.
std::size_t vertexCount(const zanCollide::Geometry& geometry) {
    std::size_t count = 0;
    for (const auto& shape : geometry.getShapes()) {
        count += static_cast<const zanCollide::Trimesh&>(*shape).getVertices().size();
    }
    return count;
}

struct CakeCase {
    // Becomes the suffix of the test's name, so googletest needs it to be unique in its table and
    // made of letters, digits or underscores.
    const char* name;
    double start;
    double end;
    // Whether a wedge is expected at all; when false, the generator has to give a null reference.
    bool made;
};

class SpiralCakes : public ::testing::TestWithParam<CakeCase> {};

TEST_P(SpiralCakes, AreMadeOnlyForAPositiveSpanAndStayBounded) {
    const CakeCase& c = GetParam();
    zan::ref_ptr<zanCollide::Convex> cake = Mapper::generateConvexSpiralCake(c.start, c.end);
    // A fatal check, so a case with the wrong outcome stops here. The block below then measures
    // the wedge for the cases that make one.
    ASSERT_EQ(bool(cake), c.made);
    if (cake) {
        EXPECT_GT(cake->getVolume(), 0.0);
        EXPECT_LE(cake->getVertices().size(), Mapper::MAX_SPIRAL_STEPS + 3);
        // The wedge rises with the angle, 0.05 over 30 radians.
        double lowest = INF;
        for (const auto& v : cake->getVertices()) lowest = std::min(lowest, v.z());
        // The start of the range is the lowest point of the wedge, and a negative start puts it
        // below zero: for ShiftedStart, 0.05 * -1 / 30 is about -0.00167.
        EXPECT_DOUBLE_EQ(lowest, 0.05 * c.start / 30);
    }
}

// The generator does not reorder its ends, so 1 to -1 gives nothing here, while debugRenderRange
// draws the same pair. An infinite end has a positive span and must still be refused, so a check
// for a positive span is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, SpiralCakes,
    ::testing::Values(CakeCase{"HalfATurn", 0, PI, true}, CakeCase{"ANarrowWedge", 0, 0.5, true},
                      CakeCase{"ShiftedStart", -1, 1, true},
                      // 30 / 1e-9 would ask for 3e10 points.
                      CakeCase{"ATinySpanIsBounded", 1, 1 + 1e-6, true}, CakeCase{"EqualEnds", 0.3, 0.3, false},
                      CakeCase{"ReversedEnds", 1, -1, false}, CakeCase{"UndefinedEnd", 0, NaN, false},
                      CakeCase{"InfiniteEnd", 0, INF, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpiralCakePoints, HaveOneMoreSpiralStepForEveryThirtiethOfTheSpansInverse) {
    // A span of pi makes 13 points, of which the hull keeps every one.
    zan::ref_ptr<zanCollide::Convex> cake = Mapper::generateConvexSpiralCake(0, PI);
    ASSERT_TRUE(cake);
    // 30 / pi is about 9.55, which fits ten spiral steps; with the three further points that the
    // bound MAX_SPIRAL_STEPS + 3 also allows for, that makes 13.
    EXPECT_EQ(cake->getVertices().size(), 13u);
}

struct RangeCase {
    const char* name;
    double a;
    double b;
    // The number of shapes expected on the geometry, one for each wedge; 0 means that nothing is
    // drawn.
    std::size_t wedges;
};

// Takes the mapper and marker helpers from the fixture and the table's rows from
// WithParamInterface, which lets a fixture that also serves plain TEST_F cases be used with
// TEST_P.
class RangeWedges : public DebugRendering, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeWedges, CoverTheRangeInHalfTurnsAtMost) {
    const RangeCase& c = GetParam();
    auto drawing = drawingMapper(marker);
    zanCollide::GeometryRef geometry = rangeGeometry();
    drawing->debugRenderRange(geometry.get(), c.a, c.b);
    EXPECT_EQ(geometry->getShapes().size(), c.wedges);
    // The total is bounded by both limits together: the number of wedges times the most points one
    // wedge may have. This is what keeps the drawing's cost independent of the range in the model.
    EXPECT_LE(vertexCount(*geometry), Mapper::MAX_RANGE_WEDGES * (Mapper::MAX_SPIRAL_STEPS + 3));
    for (const auto& shape : geometry->getShapes()) {
        EXPECT_GT(shape->getVolume(), 0.0);
    }
}

// The count is the span divided by pi, rounded up: 2 * PI + 1 is about 7.28, or 2.32 half turns,
// hence three wedges. At 1e17 neighbouring doubles lie 16 apart, so adding pi gives 1e17 again and
// a loop that waits for the angle to reach the end would not finish. The height there would be
// 0.05 * 1e17 / 30, about 1.7e14.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeWedges,
    ::testing::Values(RangeCase{"OneWedgeUpToHalfATurn", 0, PI, 1}, RangeCase{"EndsInEitherOrder", 1, -1, 1},
                      RangeCase{"ThreeWedgesForTwoTurnsAndARadian", 0, 2 * PI + 1, 3},
                      RangeCase{"EqualEndsDrawNothing", 0.3, 0.3, 0},
                      RangeCase{"AWideRangeDrawsItsFirstTurns", -5, 1e6, Mapper::MAX_RANGE_WEDGES},
                      // The open range of the model's defaults.
                      RangeCase{"TheLargestFiniteRangeDrawsNothing", -MAX, MAX, 0},
                      // Pi is lost on a start this large: the counted wedges still
                      // end, and the wedge, risen beyond the engine's lengths, is
                      // not drawn.
                      RangeCase{"AStartTooLargeToAdvanceStillEnds", 1e17, 1e17 + 100, 0},
                      RangeCase{"AnInfiniteEndDrawsNothing", 0, INF, 0},
                      RangeCase{"AnUndefinedEndDrawsNothing", NaN, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebugRendering, ARangeWedgeSpansTheOrderedEnds) {
    auto drawing = drawingMapper(marker);
    zanCollide::GeometryRef geometry = rangeGeometry();
    // The ends are given in reverse, so the heights below show that the wedge was built from -1 to
    // 1 and not just that some wedge was made.
    drawing->debugRenderRange(geometry.get(), 1, -1);
    ASSERT_EQ(geometry->getShapes().size(), 1u);
    const auto& vertices = static_cast<const zanCollide::Trimesh&>(*geometry->getShapes()[0]).getVertices();
    double low = INF;
    double high = -INF;
    for (const auto& v : vertices) {
        low = std::min(low, v.z());
        high = std::max(high, v.z());
    }
    EXPECT_DOUBLE_EQ(low, 0.05 * -1 / 30);
    // The spiral runs one step (2 / 16 radians) above the end.
    EXPECT_NEAR(high, 0.05 * (1 + 2.0 / 16) / 30, 1e-15);
}

TEST_F(DebugRendering, WithoutADebugMeshNothingIsDrawnOrRead) {
    load("Test is Physics3D.Bodies.RigidBody:\n    box is Physics3D.Charges.Box\n");
    zan::RigidBodyRef body = mapper->mapBody(*std::dynamic_pointer_cast<P3::Bodies::RigidBody>(root));
    // Counted after mapBody, so the body's own box is included and a later difference can come
    // just from the debug calls.
    const std::size_t geometries = body->getGeometries().size();
    // The capture starts after the model is loaded and mapped, so the empty log checked at the end
    // speaks for the two debug calls alone.
    Korvo::Testing::LogCapture log;
    zan::ref_ptr<zan::Frame> frame = new zan::Frame();
    mapper->debugRenderFrame(*body, *frame, false);
    zanCollide::GeometryRef geometry = rangeGeometry();
    mapper->debugRenderRange(geometry.get(), 0, 1);
    EXPECT_EQ(body->getGeometries().size(), geometries);
    EXPECT_TRUE(geometry->getShapes().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DebugRendering, AFrameMarkerIsAHalfSizeSensorAtTheFrame) {
    auto drawing = drawingMapper(marker);
    zan::RigidBodyRef body = new zan::RigidBody();
    zan::ref_ptr<zan::Frame> frame = new zan::Frame();
    frame->setLocalTranslate(zan::Vec3(1, 2, 3));
    frame->setLocalRotate(zan::Quat(PI / 2, zan::Vec3(0, 0, 1)));
    // The two calls differ in their last argument alone: false places the marker at the given
    // frame, true at the body's origin whatever the frame says. The checks by index below rely on
    // this order.
    drawing->debugRenderFrame(*body, *frame, false);
    drawing->debugRenderFrame(*body, *frame, true);
    ASSERT_EQ(body->getGeometries().size(), 2u);
    for (const auto& geometry : body->getGeometries()) {
        EXPECT_TRUE(geometry->isSensor());
        EXPECT_TRUE(geometry->getSensorSecondFlag());
        // Sensor geometries can still report overlaps, so collisions are switched off as well.
        EXPECT_FALSE(geometry->getEnableCollisions());
        auto* mesh = dynamic_cast<zanCollide::Trimesh*>(geometry->getShape());
        ASSERT_NE(mesh, nullptr);
        // The file's second vertex is (2, 0, 0), and half of it is (1, 0, 0).
        EXPECT_EQ(mesh->getVertices()[1], zan::Vec3(1, 0, 0)) << "the marker at half its size";
    }
    const zan::Frame& placed = *body->getGeometries()[0]->getFrame();
    EXPECT_EQ(placed.getLocalTranslate(), zan::Vec3(1, 2, 3));
    EXPECT_EQ(placed.getLocalRotate(), frame->getRotate());
    const zan::Frame& atOrigin = *body->getGeometries()[1]->getFrame();
    EXPECT_EQ(atOrigin.getLocalMatrix(), zan::AffineMatrix4x4()) << "at the body's origin, with its orientation";
}

TEST_F(DebugRendering, AnUnreadableMarkerDrawsNothing) {
    auto drawing = drawingMapper(marker + ".missing");
    zan::RigidBodyRef body = new zan::RigidBody();
    Korvo::Testing::LogCapture log;
    zan::ref_ptr<zan::Frame> frame = new zan::Frame();
    drawing->debugRenderFrame(*body, *frame, false);
    EXPECT_TRUE(body->getGeometries().empty());
    // Fatal, because back() on an empty list is undefined. Just the last line is compared, so
    // other messages may come before the warning.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "warning|Debug mesh " + marker + ".missing could not be read; no frame marker is drawn");
}

// A hinge with a range of 3.5 radians, drawn as the joint builders and the
// range mapping draw it: a marker at each attachment frame on its body, and
// wedges on a sensor geometry at the range's first connector.
TEST_F(DebugRendering, AHingeIsDrawnAsABoundedMesh) {
    load("Test is Physics3D.System:\n"
         "    arm is Physics3D.Bodies.RigidBody:\n"
         "        box is Physics3D.Charges.Box\n"
         "        pin is Physics3D.Charges.MateConnector:\n"
         "            position: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
         "    base is Physics3D.Bodies.RigidBody:\n"
         "        box is Physics3D.Charges.Box\n"
         "        seat is Physics3D.Charges.MateConnector:\n"
         "            position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
         "    hinge is Physics3D.Interactions.Hinge:\n"
         "        charges: [arm.pin, base.seat]\n"
         "        enable_snap: false\n"
         "    range is Physics3D.Interactions.RotationalRange:\n"
         "        charges: [arm.pin, base.seat]\n"
         "        start: -1\n"
         "        end: 2.5\n"
         "    open is Physics3D.Interactions.RotationalRange:\n"
         "        charges: [arm.pin, base.seat]\n");
    // The drawing mapper has to replace the fixture's mapper before the tree is mapped, since the
    // mapping itself draws the marker at each body's origin. The loop below adds the joint markers
    // alone.
    mapper = drawingMapper(marker);
    mapSystemTree(std::dynamic_pointer_cast<P3::System>(root));
    auto hinge = get<P3::Interactions::Hinge>("hinge");
    std::vector<zan::RigidBodyRef> sides;
    // The hinge lists arm.pin first, so sides[0] is the arm and sides[1] the base; the expected
    // positions and the range sensors below depend on that order.
    for (const auto& connector : hinge->charges()) {
        auto body = std::dynamic_pointer_cast<P3::Bodies::RigidBody>(connector->getOwner());
        zan::RigidBodyRef engineBody = mapper->lookupZanRigidBody(body);
        mapper->debugRenderFrame(*engineBody, *mapper->mapMateConnector(connector), false);
        sides.push_back(engineBody);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& geometries = sides[i]->getGeometries();
        // Checked before the range sensors are added to the arm, which would raise its count above
        // three.
        ASSERT_EQ(geometries.size(), 3u) << "the box, the body's origin marker and the joint's marker";
        EXPECT_TRUE(geometries[1]->isSensor());
        EXPECT_EQ(geometries[1]->getFrame()->getLocalTranslate(), zan::Vec3());
        EXPECT_TRUE(geometries[2]->isSensor());
        EXPECT_EQ(geometries[2]->getFrame()->getLocalTranslate(), i == 0 ? zan::Vec3(0.5, 0, 0) : zan::Vec3(0, 0, 0.5));
    }

    for (const char* name : {"range", "open"}) {
        auto range = get<P3::Interactions::RangeInteraction1DOF>(name);
        zanCollide::GeometryRef sensor = new zanCollide::Geometry(zan::Name(range->getName()));
        sensor->setSensor(true, true);
        sides[0]->add(sensor.get());
        simulation->add(sensor.get());
        mapper->debugRenderRange(sensor.get(), range->start(), range->end());
        SCOPED_TRACE(name);
        // The range from -1 to 2.5 spans 3.5 radians, about 1.11 half turns, so it takes two
        // wedges. The range named open sets neither end and draws none.
        EXPECT_EQ(sensor->getShapes().size(), std::string(name) == "range" ? 2u : 0u);
        EXPECT_LE(vertexCount(*sensor), Mapper::MAX_RANGE_WEDGES * (Mapper::MAX_SPIRAL_STEPS + 3));
    }
    step(5);
    // Stepping with the markers and wedges attached would show a body whose state they had
    // spoiled, as its position would no longer be finite.
    EXPECT_TRUE(sides[0]->getPosition().isFinite());
}

TEST_F(DebugRendering, AHingeLoadedWithADebugMeshIsDrawnBounded) {
    // Here the loader does all the drawing from the marker path, with no debug call made by the
    // test, so the loop below has to tell the geometries apart by their shapes.
    KorvoZanTest::LoadedModel model(
        "Test is Physics3D.System:\n"
        "    arm is Physics3D.Bodies.RigidBody:\n"
        "        box is Physics3D.Charges.Box\n"
        "        pin is Physics3D.Charges.MateConnector\n"
        "    base is Physics3D.Bodies.RigidBody:\n"
        "        box is Physics3D.Charges.Box\n"
        "        seat is Physics3D.Charges.MateConnector\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [arm.pin, base.seat]\n"
        "    range is Physics3D.Interactions.RotationalRange:\n"
        "        charges: [arm.pin, base.seat]\n"
        "        start: -1\n"
        "        end: 2.5\n"
        "    open is Physics3D.Interactions.RotationalRange:\n"
        "        charges: [arm.pin, base.seat]\n",
        marker);
    std::size_t markers = 0;
    std::vector<std::size_t> wedges;
    for (const auto& geometry : model.body("arm")->getGeometries()) {
        if (!geometry->isSensor()) continue;
        // An empty geometry passes a null pointer, for which dynamic_cast gives null, so it falls
        // through to the next branch and is recorded as a range with 0 wedges. A marker is a
        // trimesh but not a Convex and reaches the last branch.
        if (dynamic_cast<zanCollide::Convex*>(geometry->getShapes().empty() ? nullptr : geometry->getShapes()[0].get())) {
            wedges.push_back(geometry->getShapes().size());
            EXPECT_LE(vertexCount(*geometry), Mapper::MAX_RANGE_WEDGES * (Mapper::MAX_SPIRAL_STEPS + 3));
        } else if (geometry->getShapes().empty()) {
            wedges.push_back(0);
        } else {
            ++markers;
        }
    }
    EXPECT_EQ(markers, 2u) << "one at the body's origin, one at the hinge";
    // 3.5 radians in two wedges; the open range of the defaults draws none.
    EXPECT_EQ(wedges, (std::vector<std::size_t>{2, 0}));
    model.step(5);
}

}  // namespace
