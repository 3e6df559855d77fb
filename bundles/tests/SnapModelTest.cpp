// Snapping through the loading API: small models with bundles/ as the bundle
// path, initialised by their root system, checked by the poses the solver
// wrote into the model's transforms.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/tests/ModelLoading.h"
#include "korvo.runtime/tests/LogCapture.h"

namespace {

using Korvo::Core::Object;
using Korvo::Math::Quat;
using Korvo::Math::Vec3;
namespace P3 = Korvo::Physics3D;

const double kHalfTurn = std::acos(-1.0);
// Absolute, and shared by lengths, directions, angles and quaternion components.
const double kTolerance = 1e-9;

// The model text is loaded and its root returned with the snapped poses in it. The streamed
// message is evaluated only when the expectation fails, so front() is not called on an empty error
// list.
std::shared_ptr<Object> load(const std::string& text) {
    auto loaded = KorvoBundleTest::loadModel(text);
    EXPECT_TRUE(loaded.errors.empty()) << "error " << loaded.errors.front() << " at line " << loaded.errorLines.front();
    EXPECT_NE(loaded.root, nullptr);
    return loaded.root;
}

// The local transform of a body (a member path from the root) or of a system.
std::shared_ptr<P3::Transform> poseOf(const std::shared_ptr<Object>& root, const std::string& path) {
    // An empty path stands for the root itself, which has no member path of its own.
    auto object = path.empty() ? root : root->getObject(path);
    // A body keeps its transform under its kinematics and a system holds it directly, hence the
    // two branches. The path must name one of the two, as the last cast is not checked.
    if (auto body = std::dynamic_pointer_cast<P3::Bodies::Body>(object)) {
        return body->kinematics()->local_transform();
    }
    return std::dynamic_pointer_cast<P3::System>(object)->local_transform();
}

// A pose's position and rotation (x, y, z, w), as stored.
using Coordinates = std::array<double, 7>;

// Gives the raw numbers for exact comparison. Unlike expectPose it does not treat q and -q as
// equal, so it suits tests about stored bits, not tests about where a body ends up.
Coordinates coordinates(const std::shared_ptr<Object>& root, const std::string& path) {
    auto pose = poseOf(root, path);
    auto p = pose->position();
    auto q = pose->rotation();
    return {p->x(), p->y(), p->z(), q->x(), q->y(), q->z(), q->w()};
}

// An expected local pose, relative to the frame that holds the body or system and not to the root.
struct Pose {
    double x, y, z;
    std::shared_ptr<Quat> rotation;
};

// Without a rotation the pose is unturned; the quaternion's w comes last.
Pose at(double x, double y, double z, std::shared_ptr<Quat> rotation = Quat::fromXYZW(0, 0, 0, 1)) {
    return {x, y, z, std::move(rotation)};
}

// The angle is in radians and counter-clockwise when seen from the positive z side.
std::shared_ptr<Quat> aboutZ(double angle) { return Quat::angleAxis(angle, Vec3::Z_AXIS()); }

// The half turn that carries z onto x and x onto z.
std::shared_ptr<Quat> zOntoX() { return Quat::fromXYZW(std::sqrt(0.5), 0, std::sqrt(0.5), 0); }

void expectPose(const std::shared_ptr<Object>& root, const std::string& path, const Pose& expected) {
    auto pose = poseOf(root, path);
    auto p = pose->position();
    auto q = pose->rotation();
    EXPECT_NEAR(p->x(), expected.x, kTolerance) << path;
    EXPECT_NEAR(p->y(), expected.y, kTolerance) << path;
    EXPECT_NEAR(p->z(), expected.z, kTolerance) << path;
    // q and -q are one rotation.
    const auto& e = expected.rotation;
    // The sign of the dot product picks whichever of q and -q lies on the expected side. A stored
    // (0, 0, 0, -1) against the identity gives -1, so its components are negated before they are
    // compared.
    double sign = q->x() * e->x() + q->y() * e->y() + q->z() * e->z() + q->w() * e->w() < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(sign * q->x(), e->x(), kTolerance) << path;
    EXPECT_NEAR(sign * q->y(), e->y(), kTolerance) << path;
    EXPECT_NEAR(sign * q->z(), e->z(), kTolerance) << path;
    EXPECT_NEAR(sign * q->w(), e->w(), kTolerance) << path;
}

// A connector's point and directions in the root's coordinates.
struct WorldConnector {
    std::shared_ptr<Vec3> position, mainAxis, normal;
};

WorldConnector inWorld(const std::shared_ptr<Object>& root, const std::string& path) {
    auto connector = std::dynamic_pointer_cast<P3::Charges::MateConnector>(root->getObject(path));
    auto transform = Korvo::Math::AffineTransform::create();
    // The walk goes from the connector outwards, so each further frame is multiplied on the left:
    // the innermost transform acts on the connector first. An owner that is neither body nor
    // system leaves local empty and adds nothing.
    for (auto owner = connector->getOwner(); owner; owner = owner->getOwner()) {
        std::shared_ptr<P3::Transform> local;
        if (auto body = std::dynamic_pointer_cast<P3::Bodies::Body>(owner)) {
            local = body->kinematics()->local_transform();
        } else if (auto system = std::dynamic_pointer_cast<P3::System>(owner)) {
            local = system->local_transform();
        }
        // The root has no owner, and its own transform is left out, which is what makes the result
        // relative to the root.
        if (local && owner->getOwner()) {
            transform = Korvo::Math::AffineTransform::from(local->position(), local->rotation()) * transform;
        }
    }
    // The position takes the translations, the directions only the rotations. Directions are also
    // normalised, because models here use main axes of length 2, and a dot product with one of
    // those would double a distance.
    return {transform->transformVec3Point(connector->position()),
            transform->transformVec3Vector(connector->main_axis())->normal(),
            transform->transformVec3Vector(connector->normal())->normal()};
}

void expectVec3Near(const std::shared_ptr<Vec3>& v, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(v->x(), x, kTolerance) << what;
    EXPECT_NEAR(v->y(), y, kTolerance) << what;
    EXPECT_NEAR(v->z(), z, kTolerance) << what;
}

// A connector's own position, main axis and normal, in its owner's coordinates.
void expectConnector(const std::shared_ptr<Object>& root, const std::string& path, std::array<double, 3> position,
                     std::array<double, 3> mainAxis, std::array<double, 3> normal) {
    auto connector = std::dynamic_pointer_cast<P3::Charges::MateConnector>(root->getObject(path));
    // The assertion leaves only this helper when it fails; the calling test carries on with its
    // next check.
    ASSERT_NE(connector, nullptr) << path;
    expectVec3Near(connector->position(), position[0], position[1], position[2], path + " position");
    expectVec3Near(connector->main_axis(), mainAxis[0], mainAxis[1], mainAxis[2], path + " main axis");
    expectVec3Near(connector->normal(), normal[0], normal[1], normal[2], path + " normal");
}

// The angle of a mate from its first connector's normal to its second's.
double mateAngle(const std::shared_ptr<Object>& root, const std::string& first, const std::string& second) {
    auto a = inWorld(root, first);
    auto b = inWorld(root, second);
    // The angle is signed about the first connector's main axis, so swapping the connectors of a
    // mate with parallel axes flips the sign. Both normals are in root coordinates first, since
    // the connectors may sit on different bodies.
    return Vec3::angleBetweenVectors(a.normal, b.normal, a.mainAxis);
}

// Every coordinate of the transform still holds its declared default.
void expectUntouchedDefault(const std::shared_ptr<Object>& root, const std::string& path) {
    auto pose = poseOf(root, path);
    // Comparing with zero alone could not tell a transform that nobody wrote from one that was
    // solved to the origin, so each member is asked whether it is still the default.
    for (const char* member : {"x", "y", "z"}) {
        EXPECT_TRUE(pose->position()->isDefault(member)) << path << " position." << member;
    }
    for (const char* member : {"x", "y", "z", "w"}) {
        EXPECT_TRUE(pose->rotation()->isDefault(member)) << path << " rotation." << member;
    }
    expectPose(root, path, at(0, 0, 0));
}

// Put in front of a test's own text to define Link, a body with its tail 1 along x from its head.
// Connectors that give no directions have main axis z and normal x, which the expected rotations
// below rely on.
const char* kConnectorModels =
    "Link is Physics3D.Bodies.RigidBody:\n"
    "    head is Physics3D.Charges.MateConnector\n"
    "    tail is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(1, 0, 0)\n";

// The locks are listed out of order on purpose of the check: l3 joins b and c before either has a
// place, so it has to wait until l1 has placed a and l2 has placed b.
TEST(Snapping, AChainOfLocksIsPlacedLinkByLink) {
    auto root = load(std::string(kConnectorModels) +
                     "Test is Physics3D.System:\n"
                     "    ground is Physics3D.Bodies.RigidBody:\n"
                     "        kinematics.local_transform.position.z: 2\n"
                     "        end is Physics3D.Charges.MateConnector:\n"
                     "            position: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
                     "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
                     "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
                     "    a is Link\n"
                     "    b is Link\n"
                     "    c is Link\n"
                     "    l3 is Physics3D.Interactions.Lock:\n"
                     "        charges: [b.tail, c.head]\n"
                     "    l1 is Physics3D.Interactions.Lock:\n"
                     "        charges: [ground.end, a.head]\n"
                     "    l2 is Physics3D.Interactions.Lock:\n"
                     "        charges: [a.tail, b.head]\n");
    expectPose(root, "ground", at(0, 0, 2));
    // The ground's connector has main axis x and normal z at (0.5, 0, 2), so the link turns until
    // its z lies on x and its x on z. Its tail, 1 along its own x, then points up, which puts b at
    // height 3 and c at height 4.
    expectPose(root, "a", at(0.5, 0, 2, zOntoX()));
    expectPose(root, "b", at(0.5, 0, 3, zOntoX()));
    expectPose(root, "c", at(0.5, 0, 4, zOntoX()));
}

// The initial angle and position are those of the second charge relative to
// the first, as the engine's joint reads them, in either order of charges.
struct ChargeOrder {
    // Model text, spliced into the hinge's charges line as it stands.
    const char* charges;
    double sign;  // of the arm's or slider's own turn or travel
};

// Each test runs once with the fixed connector first and once with the moving one first; the sign
// turns the expected motion round for the second order.
class InitialValues : public testing::TestWithParam<ChargeOrder> {};

// The initial angle in the model is pi / 3. The joint measures from the first charge to the
// second, so listing the arm first makes the arm itself turn by -pi / 3.
TEST_P(InitialValues, AHingeTurnsByItsInitialAngle) {
    const std::string charges = GetParam().charges;
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        pivot is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    arm is Physics3D.Bodies.RigidBody:\n"
        "        pivot is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: " +
        charges +
        "\n"
        "        initial_angle: 1.0471975511965976\n");
    const double sign = GetParam().sign;
    // The arm's pivot lies at (1, 0, 0) in the arm. Turned by 60 degrees it points to (0.5,
    // 0.866), and the arm's origin must sit that far back from the ground's pivot at (0, 0, 1).
    expectPose(root, "arm", at(-0.5, -sign * std::sqrt(0.75), 1, aboutZ(sign * kHalfTurn / 3)));
    // The ground is named first here in both orders, so the measured angle carries the sign,
    // unlike the joint's own angle.
    EXPECT_NEAR(mateAngle(root, "ground.pivot", "arm.pivot"), sign * kHalfTurn / 3, kTolerance);
}

TEST_P(InitialValues, APrismaticJointSlidesByItsInitialPosition) {
    // The parameter's charges name pivots that this model does not have, so only the sign is used,
    // to choose between the two orders written below.
    const bool groundFirst = GetParam().sign > 0;
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.y: 1\n"
        "        rail is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    slider is Physics3D.Bodies.RigidBody:\n"
        "        guide is Physics3D.Charges.MateConnector\n"
        "    joint is Physics3D.Interactions.Prismatic:\n"
        "        charges: " +
        std::string(groundFirst ? "[ground.rail, slider.guide]" : "[slider.guide, ground.rail]") +
        "\n"
        "        initial_position: 0.25\n");
    const double sign = GetParam().sign;
    // The rail runs along x at y = 1, so the slider ends 0.25 to one side or the other of the
    // rail's origin, turned so that its guide's z lies on the rail.
    expectPose(root, "slider", at(sign * 0.25, 1, 0, zOntoX()));
    auto rail = inWorld(root, "ground.rail");
    auto guide = inWorld(root, "slider.guide");
    expectVec3Near(guide.mainAxis, 1, 0, 0, "the guide stays on the rail's line");
    EXPECT_NEAR((guide.position - rail.position)->dot(rail.mainAxis), sign * 0.25, kTolerance);
}

// The generator names the cases by the sign, which differs between the two, so the test names stay
// distinct.
INSTANTIATE_TEST_SUITE_P(Snapping, InitialValues,
                         testing::Values(ChargeOrder{"[ground.pivot, arm.pivot]", 1},
                                         ChargeOrder{"[arm.pivot, ground.pivot]", -1}),
                         [](const auto& info) { return info.param.sign > 0 ? "FixedFirst" : "MovingFirst"; });

// Both frames placed by the model: the solve cannot close the mate, and says
// by how much it stays open.
TEST(Snapping, AMateLeftApartIsReportedWithItsGap) {
    // Loads the model with the given extra lines for the bob and returns the warnings it logged,
    // in order and without their prefix.
    auto warnings = [](const std::string& bobLines) {
        // The capture has to exist before the load, because snapping happens while the model is
        // being initialised.
        Korvo::Testing::LogCapture log;
        load("Test is Physics3D.System:\n"
             "    pivot is Physics3D.Charges.MateConnector:\n"
             "        position: Math.Vec3.fromXYZ(0, 0, 2)\n"
             "    bob is Physics3D.Bodies.RigidBody:\n" +
             bobLines +
             "        arm is Physics3D.Charges.MateConnector:\n"
             "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
             "    hinge is Physics3D.Interactions.Hinge:\n"
             "        charges: [pivot, bob.arm]\n");
        std::vector<std::string> found;
        for (const auto& line : log.lines()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test; the prefix is 8 characters long, which is what substr cuts off.
            if (line.rfind("warning|", 0) == 0) found.push_back(line.substr(8));
        }
        return found;
    };
    // Writing even one coordinate, here x as 0, marks the bob's pose as given. Its arm then stays
    // at height 1 while the pivot is at height 2, hence the gap of 1.
    EXPECT_THAT(warnings("        kinematics.local_transform.position.x: 0\n"),
                testing::ElementsAre("Mate Test.hinge leaves its connectors 1 apart: the bodies it joins are placed "
                                     "apart"));
    // Without that line the bob is free, the solver lifts it to the pivot and there is no gap to
    // report.
    EXPECT_THAT(warnings(""), testing::IsEmpty()) << "a bob the solver places";
}

// Ground pivots at (0, 0, 0) and (4, 0, 0); crank 1, coupler 3, rocker 2, all
// turning about z. The rocker's range holds 0 but refuses the downward
// solution, so the linkage closes upwards.
const char* kFourBar =
    "Bar is Physics3D.Bodies.RigidBody:\n"
    "    length is Real: 1\n"
    "    base is Physics3D.Charges.MateConnector\n"
    "    tip is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(length, 0, 0)\n"
    "Test is Physics3D.System:\n"
    "    ground is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position.x: 0\n"
    "        left is Physics3D.Charges.MateConnector\n"
    "        right is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(4, 0, 0)\n"
    "    crank is Bar\n"
    "    coupler is Bar:\n"
    "        length: 3\n"
    "    rocker is Bar:\n"
    "        length: 2\n"
    "    h1 is Physics3D.Interactions.Hinge:\n"
    "        charges: [ground.left, crank.base]\n"
    "    h2 is Physics3D.Interactions.Hinge:\n"
    "        charges: [crank.tip, coupler.base]\n"
    "    h3 is Physics3D.Interactions.Hinge:\n"
    "        charges: [ground.right, rocker.base]\n"
    "    h4 is Physics3D.Interactions.Hinge:\n"
    "        charges: [coupler.tip, rocker.tip]\n"
    "    rocker_range is Physics3D.Interactions.RotationalRange:\n"
    "        charges: [ground.right, rocker.base]\n"
    "        start: 0\n"
    "        end: 2.5\n";

TEST(Snapping, AFourBarLinkageClosesOnTheSolutionItsRangeAllows) {
    auto root = load(kFourBar);
    // With the crank at angle 0 its tip is at (1, 0). A point 3 from there and 2 from (4, 0) has x
    // = 1 + 7/3 = 10/3 and height sqrt(9 - 49/9) = 4 * sqrt(2) / 3, about 1.886.
    double h = 4 * std::sqrt(2.0) / 3;
    // The crank keeps angle 0 and only the coupler and rocker turn to close the loop; the numbers
    // below hold for that crank angle alone.
    expectPose(root, "crank", at(0, 0, 0));
    expectPose(root, "coupler", at(1, 0, 0, aboutZ(std::atan2(h, 7.0 / 3))));
    // The rocker's angle is about 1.91, inside [0, 2.5]. The mirrored solution would give -1.91,
    // which the range refuses.
    expectPose(root, "rocker", at(4, 0, 0, aboutZ(std::atan2(h, -2.0 / 3))));
    auto tip = inWorld(root, "coupler.tip");
    expectVec3Near(tip.position, 10.0 / 3, h, 0, "the coupler meets the rocker above the ground line");
    expectVec3Near(inWorld(root, "rocker.tip").position, 10.0 / 3, h, 0, "the rocker's tip");
}

TEST(Snapping, TheSameModelSnapsToTheSameBits) {
    auto first = load(kFourBar);
    auto second = load(kFourBar);
    for (const char* path : {"crank", "coupler", "rocker"}) {
        auto a = coordinates(first, path);
        auto b = coordinates(second, path);
        // Comparing bytes is stricter than comparing values: it tells 0.0 from -0.0. Any
        // dependence on addresses or on the order of an unordered container could show up here as
        // a difference in the last bits.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0) << path;
    }
}

TEST(Snapping, ANestedSubsystemIsPlacedAsAWhole) {
    auto root = load(
        "Pair is Physics3D.System:\n"
        "    p is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 1\n"
        "        mount is Physics3D.Charges.MateConnector\n"
        "        out is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    q is Physics3D.Bodies.RigidBody:\n"
        "        in is Physics3D.Charges.MateConnector\n"
        "    inner is Physics3D.Interactions.Lock:\n"
        "        charges: [p.out, q.in]\n"
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.z: 5\n"
        "        socket is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    pair is Pair\n"
        "    mount is Physics3D.Interactions.Lock:\n"
        "        charges: [ground.socket, pair.p.mount]\n");
    // In the subsystem the mount lies at (1, 0, 0). The turn carries that to (0, 0, 1), so the
    // subsystem's origin has to be 1 below the socket at height 5.
    expectPose(root, "pair", at(0, 0, 4, zOntoX()));
    // These poses are relative to the subsystem: p keeps the place the model gave it, and q sits
    // on p's outer connector 1 above. Placing the whole pair must not alter either of them.
    expectPose(root, "pair.p", at(1, 0, 0));
    expectPose(root, "pair.q", at(1, 0, 1));
    expectVec3Near(inWorld(root, "pair.p.mount").position, 0, 0, 5, "the subsystem's body sits on the socket");
}

TEST(Snapping, ARedirectedConnectorMovesIntoItsParentsFrame) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    b2 is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "    b1 is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 1\n"
        "        rc is Physics3D.Charges.RedirectedMateConnector:\n"
        "            redirected_parent: b2\n"
        "    f is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    lock is Physics3D.Interactions.Lock:\n"
        "        charges: [b1.rc, f.c]\n");
    // The connector sits at the origin of b1, which is at x = 1, while b2 is at the origin, so in
    // b2's coordinates its position becomes (1, 0, 0). Neither body is turned, so the directions
    // keep their values.
    expectConnector(root, "b1.rc", {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
    // Had the rewritten position still been read in b1's frame, f would have landed at x = 2.
    expectPose(root, "f", at(1, 0, 0));
}

TEST(Snapping, AnAdaptiveConnectorTakesItsPartnersPose) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        g is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    k is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 2\n"
        "        ad is Physics3D.Charges.AdaptiveMateConnector\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [ground.g, k.ad]\n");
    // The partner is at (0, 0, 1) and k at x = 2, so the same point in k's coordinates is (-2, 0,
    // 1). The directions are copied unchanged because k is not turned.
    expectConnector(root, "k.ad", {-2, 0, 1}, {1, 0, 0}, {0, 0, 1});
    // The mate is closed by moving the connector within k, so the body keeps the pose the model
    // gave it.
    expectPose(root, "k", at(2, 0, 0));
}

TEST(Snapping, AMateWithSnappingOffMovesNothing) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 3\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    b is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    lock is Physics3D.Interactions.Lock:\n"
        "        charges: [ground.c, b.c]\n"
        "        enable_snap: false\n");
    // With snapping on, the lock would carry b to x = 3. Checking for defaults also rules out a
    // solve that wrote the same zeros back.
    expectUntouchedDefault(root, "b");
}

TEST(Snapping, ABodyWhosePoseTheModelGaveKeepsItBitForBit) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 3\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    given is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0.1, 0.2, 0.3)\n"
        "        kinematics.local_transform.rotation: Math.Quat.fromXYZW(0, 0.6, 0, 0.8)\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "        d is Physics3D.Charges.MateConnector\n"
        "    hung is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    lock is Physics3D.Interactions.Lock:\n"
        "        charges: [ground.c, given.c]\n"
        "    hang is Physics3D.Interactions.Lock:\n"
        "        charges: [given.d, hung.c]\n");
    // Exact equality works because 0.1 in the model and 0.1 in C++ give the same double. The lock
    // to the ground at x = 3 stays open: a given pose takes precedence over a mate.
    EXPECT_EQ(coordinates(root, "given"), (Coordinates{0.1, 0.2, 0.3, 0.0, 0.6, 0.0, 0.8}));
    // Both connectors sit unturned at their bodies' origins, so the free body takes over the given
    // body's whole pose, rotation included.
    expectPose(root, "hung", at(0.1, 0.2, 0.3, Quat::fromXYZW(0, 0.6, 0, 0.8)));
}

TEST(Snapping, AMateWhoseConnectorHasNoFrameIsLeftOut) {
    auto root = load(
        "Holder:\n"
        "    c is Physics3D.Charges.MateConnector\n"
        "Test is Physics3D.System:\n"
        "    holder is Holder\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 3\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    b is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    stray is Physics3D.Interactions.Lock:\n"
        "        charges: [holder.c, b.c]\n"
        "    lock is Physics3D.Interactions.Lock:\n"
        "        charges: [ground.c, b.c]\n");
    // The holder is neither a body nor a system. Had its connector been taken to lie at the root's
    // origin, the stray lock, which is listed first, would have put b at 0 instead of 3.
    expectPose(root, "b", at(3, 0, 0));
}

// The range [0.5, 1] holds no zero, so the placed body turns by 0.5. The
// kinematic body on the other side leaves its DOF as well; turning it by the
// same offset would undo the turn.
TEST(Snapping, ARangeOffsetTurnsOneSideOnly) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    kinematically_controlled: [k]\n"
        "    k is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector\n"
        "    b is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [k.c, b.c]\n"
        "    range is Physics3D.Interactions.RotationalRange:\n"
        "        charges: [k.c, b.c]\n"
        "        start: 0.5\n"
        "        end: 1.0\n");
    // Zero lies below the range, so the offset is the range's start, 0.5, the end nearer to zero.
    EXPECT_NEAR(mateAngle(root, "k.c", "b.c"), 0.5, kTolerance);
    // The body is listed as kinematically controlled and has no pose in the model; it serves as a
    // fixed frame, and its transform is not written at all.
    expectUntouchedDefault(root, "k");
    // Turned by 0.5 the connector points to (cos 0.5, sin 0.5) from b's origin, so the origin
    // moves to the negative of that to keep the connector on k's.
    expectPose(root, "b", at(-std::cos(0.5), -std::sin(0.5), 0, aboutZ(0.5)));
}

// The hinge's first connector sits on the subsystem itself, the mate's common
// ancestor; no frame above it may take the mate's DOF.
TEST(Snapping, AMateOnItsCommonAncestorMovesNothingAboveIt) {
    auto root = load(
        "Arm is Physics3D.System:\n"
        "    pivot is Physics3D.Charges.MateConnector\n"
        "    link is Physics3D.Bodies.RigidBody:\n"
        "        c is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [pivot, link.c]\n"
        "    range is Physics3D.Interactions.RotationalRange:\n"
        "        charges: [pivot, link.c]\n"
        "        start: 0.5\n"
        "        end: 1.0\n"
        "Test is Physics3D.System:\n"
        "    arm is Arm\n");
    expectUntouchedDefault(root, "");
    // Both connectors lie inside the arm, so turning the arm could not change the angle between
    // them; the range can be met only by the link.
    expectUntouchedDefault(root, "arm");
    expectPose(root, "arm.link", at(-std::cos(0.5), -std::sin(0.5), 0, aboutZ(0.5)));
    EXPECT_NEAR(mateAngle(root, "arm.pivot", "arm.link.c"), 0.5, kTolerance);
}

// Closing h2 turns b by a quarter turn, which moves the mate's first
// connector: the mate's angle becomes -pi/2, inside its range.
TEST(Snapping, ASingleTurnKeepsTheClosingMatesRangeWhenItMovesTheFirstConnector) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        o is Physics3D.Charges.MateConnector\n"
        "        t is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 1, 0)\n"
        "    b is Physics3D.Bodies.RigidBody:\n"
        "        base is Physics3D.Charges.MateConnector\n"
        "        tip is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "    h1 is Physics3D.Interactions.Hinge:\n"
        "        charges: [ground.o, b.base]\n"
        "    h2 is Physics3D.Interactions.Hinge:\n"
        "        charges: [b.tip, ground.t]\n"
        "    range is Physics3D.Interactions.RotationalRange:\n"
        "        charges: [b.tip, ground.t]\n"
        "        start: -2\n"
        "        end: -1\n");
    // The tip circles the origin at radius 1 and the target is at (0, 1, 0), so one quarter turn
    // closes the mate.
    expectPose(root, "b", at(0, 0, 0, aboutZ(kHalfTurn / 2)));
    // The normal of the first connector turns by +pi/2 and that of the second stays, so the angle
    // from first to second is about -1.57, within [-2, -1]. Taken with the sign of b's own turn it
    // would be +1.57 and the only closing turn would be refused.
    EXPECT_NEAR(mateAngle(root, "b.tip", "ground.t"), -kHalfTurn / 2, kTolerance);
}

// The carriage turns about z and its slider slides along an axis of length 2
// until the slider's tip reaches the target at distance 3.
TEST(Snapping, TurningAndSlidingAlongALongAxisClosesTheMate) {
    auto root = load(
        "Carriage is Physics3D.System:\n"
        "    pivot is Physics3D.Charges.MateConnector:\n"
        "        main_axis: Math.Vec3.fromXYZ(0, 0, 2)\n"
        "    rail is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "        main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "        normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    slider is Physics3D.Bodies.RigidBody:\n"
        "        guide is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.fromXYZ(0, 0, 2)\n"
        "        tip is Physics3D.Charges.MateConnector\n"
        "    slide is Physics3D.Interactions.Prismatic:\n"
        "        charges: [rail, slider.guide]\n"
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        o is Physics3D.Charges.MateConnector\n"
        "        target is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 3, 0)\n"
        "    carriage is Carriage\n"
        "    hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [ground.o, carriage.pivot]\n"
        "    lock is Physics3D.Interactions.Lock:\n"
        "        charges: [carriage.slider.tip, ground.target]\n");
    expectPose(root, "carriage", at(0, 0, 0, aboutZ(kHalfTurn / 2)));
    // The rail starts at 1, so the slider travels 2 to reach distance 3. Scaling that travel by
    // the unnormalised axis of length 2 would put it at 5. The pose is relative to the carriage,
    // whose quarter turn then carries (3, 0, 0) to (0, 3, 0).
    expectPose(root, "carriage.slider", at(3, 0, 0, zOntoX()));
    expectVec3Near(inWorld(root, "carriage.slider.tip").position, 0, 3, 0, "the tip reaches the target");
}

// Two arms on parallel hinges close a prismatic mate by turning both
// connector axes onto the line between the pivots. Turned forwards, the
// second connector lies 2 ahead of the first; turned back, 6 behind it, the
// only position the range [-7, -5] holds.
TEST(Snapping, TurningTwoArmsOntoTheCentreLineMeasuresTheSlideAlongTheTurnedAxis) {
    auto root = load(
        "Test is Physics3D.System:\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        o1 is Physics3D.Charges.MateConnector\n"
        "        o2 is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(4, 0, 0)\n"
        "    arm1 is Physics3D.Bodies.RigidBody:\n"
        "        base is Physics3D.Charges.MateConnector\n"
        "        c is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    arm2 is Physics3D.Bodies.RigidBody:\n"
        "        base is Physics3D.Charges.MateConnector\n"
        "        c is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(-1, 0, 0)\n"
        "            main_axis: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "            normal: Math.Vec3.fromXYZ(0, 0, 1)\n"
        "    h1 is Physics3D.Interactions.Hinge:\n"
        "        charges: [ground.o1, arm1.base]\n"
        "    h2 is Physics3D.Interactions.Hinge:\n"
        "        charges: [ground.o2, arm2.base]\n"
        "    slide is Physics3D.Interactions.Prismatic:\n"
        "        charges: [arm1.c, arm2.c]\n"
        "    slide_range is Physics3D.Interactions.LinearRange:\n"
        "        charges: [arm1.c, arm2.c]\n"
        "        start: -7\n"
        "        end: -5\n");
    // A turn by -pi would do as well: its quaternion is the negative of this one, and expectPose
    // treats the two as equal.
    expectPose(root, "arm1", at(0, 0, 0, aboutZ(kHalfTurn)));
    expectPose(root, "arm2", at(4, 0, 0, aboutZ(kHalfTurn)));
    auto first = inWorld(root, "arm1.c");
    auto second = inWorld(root, "arm2.c");
    // Turned back, the connectors are at x = -1 and x = 5 and the first one's axis points along
    // -x, so the slide is 6 * -1 = -6. Measured along the axis as it was before the turn it would
    // be +6, outside the range.
    EXPECT_NEAR((second.position - first.position)->dot(first.mainAxis), -6, kTolerance);
}

// Neither body is given: the first mate's first free frame is fixed where it
// is, and the next sweep places the other body on it.
TEST(Snapping, TwoFreeBodiesAreJoinedByFixingTheFirst) {
    auto root = load(std::string(kConnectorModels) +
                     "Test is Physics3D.System:\n"
                     "    a is Link\n"
                     "    b is Link\n"
                     "    hinge is Physics3D.Interactions.Hinge:\n"
                     "        charges: [a.tail, b.head]\n");
    // Fixing a body means taking its present pose as settled without writing it, so a's members
    // are still defaults although b was placed against it.
    expectUntouchedDefault(root, "a");
    // The tail of a lies at (1, 0, 0) and the head of b at b's own origin, which gives b's
    // position directly.
    expectPose(root, "b", at(1, 0, 0));
}

TEST(Snapping, ASystemHeldByAnotherObjectDoesNotSnap) {
    auto root = load(std::string(kConnectorModels) +
                     "Inner is Physics3D.System:\n"
                     "    ground is Physics3D.Bodies.RigidBody:\n"
                     "        kinematics.local_transform.position.x: 3\n"
                     "        c is Physics3D.Charges.MateConnector\n"
                     "    b is Link\n"
                     "    lock is Physics3D.Interactions.Lock:\n"
                     "        charges: [ground.c, b.head]\n"
                     "Test:\n"
                     "    inner is Inner\n");
    // The lock inside is complete and its ground has a given pose, so a solve would have moved b
    // to x = 3. It stays put because the root here is a plain object and not a system.
    expectUntouchedDefault(root, "inner.b");
}

}  // namespace
