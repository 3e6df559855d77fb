// Mate connectors as attachment frames (their axes, their placement through
// a system's assembly frame, redirection) and as observer frames.

#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/tests/MapperFixture.h"

namespace {

using KorvoZanTest::MapperFixture;
namespace Charges = Korvo::Physics3D::Charges;

// One row of the table. The position, main axis and normal are source text, parentheses included,
// because the test pastes them straight behind Math.Vec3.fromXYZ; the vectors are the numbers
// expected back.
struct AxesCase {
    const char* name;
    const char* position;
    const char* mainAxis;
    const char* normal;
    zan::Vec3 translation;
    zan::Vec3 zImage;  // where the frame takes its z axis
    zan::Vec3 xImage;  // and its x axis
    bool parallel;     // reported as error 4
};

class ConnectorAxes : public MapperFixture, public ::testing::WithParamInterface<AxesCase> {};

// Compares with a tolerance because normalising and rotating leave rounding errors, for instance
// in the 0.7071067811865476 of the row MainAxisAlongY.
void expectNear(const zan::Vec3& actual, const zan::Vec3& expected) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "component " << i;
    }
}

TEST_P(ConnectorAxes, GiveTheFramesRotationAndTranslation) {
    const AxesCase& c = GetParam();
    // The order of these source lines matters: the connector must stay the third line, indented by
    // four spaces, because the parallel cases check the error's line and column against it.
    load(std::string("Test is Physics3D.Bodies.RigidBody:\n"
                     "    box is Physics3D.Charges.Box\n"
                     "    connector is Physics3D.Charges.MateConnector:\n"
                     "        position: Math.Vec3.fromXYZ") +
         c.position + "\n        main_axis: Math.Vec3.fromXYZ" + c.mainAxis +
         "\n        normal: Math.Vec3.fromXYZ" + c.normal + "\n");
    mapAndRecordBody(std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::RigidBody>(root));
    zan::ref_ptr<zan::Frame> frame = mapper->mapMateConnector(get<Charges::MateConnector>("connector"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getParent(), nullptr);
    expectNear(frame->getLocalTranslate(), c.translation);
    // Vectors are rotated but not translated, and the frame has no parent, so these results are
    // the frame's own z and x axes whatever its position is. With both fixed, the y axis of a
    // rotation follows.
    expectNear(frame->transformVectorToWorld(zan::Vec3(0, 0, 1)), c.zImage);
    expectNear(frame->transformVectorToWorld(zan::Vec3(1, 0, 0)), c.xImage);
    // Parallel axes are reported, yet a usable frame is still expected, so the translation and
    // axis checks above hold for these rows too. ASSERT_EQ guards the indexing of errors() below:
    // with an empty list the test ends here.
    if (c.parallel) {
        ASSERT_EQ(errorCodes(), std::vector<unsigned long>{KorvoZan::ZANKorvoError::ParallelMateConnectorAxes});
        // At the member "connector" of the body's model.
        EXPECT_EQ(errors()[0]->getLine(), 3u);
        EXPECT_EQ(errors()[0]->getColumn(), 5u);
        EXPECT_EQ(errors()[0]->getSourceId(), "model.korvo");
    } else {
        EXPECT_TRUE(errors().empty());
    }
}

// The main axis is normalised and becomes z; the normal loses its part along it and becomes x.
// With main axis (0, 0, 5) and normal (3, 0, 4), the part (0, 0, 4) drops out and (3, 0, 0)
// normalises to (1, 0, 0). In the last two rows nothing remains of the normal, and the expected
// frame keeps the unrotated axes.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectorAxes,
    ::testing::Values(
        AxesCase{"AlongTheOwnersAxes", "(1, 2, 3)", "(0, 0, 1)", "(1, 0, 0)", {1, 2, 3}, {0, 0, 1}, {1, 0, 0}, false},
        AxesCase{"OnlyTheNormalsOrthogonalPartCounts", "(0, 0, 0)", "(0, 0, 5)", "(3, 0, 4)", {0, 0, 0}, {0, 0, 1},
                 {1, 0, 0}, false},
        AxesCase{"MainAxisAlongX", "(0, 0, 0)", "(1, 0, 0)", "(0, 1, 0)", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        AxesCase{"MainAxisAlongY", "(0, 0, 0)", "(0, 2, 0)", "(1, 0, 1)", {0, 0, 0}, {0, 1, 0}, {0.7071067811865476, 0,
                 0.7071067811865476}, false},
        AxesCase{"NormalAlongTheMainAxis", "(0, 0, 0)", "(0, 0, 1)", "(0, 0, 1)", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, true},
        AxesCase{"NormalAgainstTheMainAxis", "(0, 0, 0)", "(0, 0, 1)", "(0, 0, -1)", {0, 0, 0}, {0, 0, 1}, {1, 0, 0},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both connectors have the same position (1, 2, 3), so any difference between their mapped frames
// comes from their owners: the system, moved by 10 along x, or the body.
const char* kPlacedSystem =
    "Test is Physics3D.System:\n"
    "    local_transform.position.x: 10\n"
    "    body is Physics3D.Bodies.RigidBody:\n"
    "        box is Physics3D.Charges.Box\n"
    "    own is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(1, 2, 3)\n"
    "    redirected is Physics3D.Charges.RedirectedMateConnector:\n"
    "        redirected_parent: body\n"
    "        position: Math.Vec3.fromXYZ(1, 2, 3)\n";

class ConnectorMapping : public MapperFixture {};

TEST_F(ConnectorMapping, ASystemsConnectorIsPlacedThroughTheSystemsAssemblyFrame) {
    load(kPlacedSystem);
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    // The system's offset is added to the connector's position: 10 + 1 = 11 along x, while y and z
    // stay as given.
    EXPECT_EQ(mapper->mapMateConnector(get<Charges::MateConnector>("own"))->getLocalTranslate(), zan::Vec3(11, 2, 3));
    // A redirected connector is given in its parent body's coordinates.
    EXPECT_EQ(mapper->mapMateConnector(get<Charges::MateConnector>("redirected"))->getLocalTranslate(),
              zan::Vec3(1, 2, 3));
}

TEST_F(ConnectorMapping, ObserverFramesFollowTheConnectorsBodyOrStandInTheWorld) {
    load(kPlacedSystem);
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    zan::RigidBodyRef body = mapper->lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>("body"));

    // The tree has to be mapped before this call, since the observer frame is expected to hang on
    // the very body that the mapper recorded for the redirected parent.
    zan::ObserverFrameRef onBody = mapper->mapMateConnectorToObserverFrame(get<Charges::MateConnector>("redirected"));
    EXPECT_EQ(onBody->getRigidBody(), body.get());
    EXPECT_EQ(onBody->getName().str(), "Test.redirected");
    EXPECT_EQ(onBody->getLocalTransform().getTranslate(), zan::Vec3(1, 2, 3));

    // Without a body the observer frame has a null rigid body. Its local transform is the
    // connector's plain (1, 2, 3), without the system's 10 that the attachment frame of the same
    // connector includes.
    zan::ObserverFrameRef inWorld = mapper->mapMateConnectorToObserverFrame(get<Charges::MateConnector>("own"));
    EXPECT_EQ(inWorld->getRigidBody(), nullptr);
    EXPECT_EQ(inWorld->getName().str(), "Test.own");
    EXPECT_EQ(inWorld->getLocalTransform().getTranslate(), zan::Vec3(1, 2, 3));
    EXPECT_TRUE(errors().empty());
}

}  // namespace
