// Surface contacts as a user writes them: models loaded from text, stepped,
// and what the bodies do compared with the closed-form answer: friction
// cones and pyramids, tangential restitution, adhesion, and the stiffness
// of materials that meet without a contact model.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.zan/tests/MapperFixture.h"
#include "korvo.zan/tests/SteppedModel.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace SurfaceContactPhysics {

using KorvoZanTest::G;
using KorvoZanTest::LoadedModel;
using KorvoZanTest::number;

std::string vec3(double x, double y, double z) {
    return "Math.Vec3.fromXYZ(" + number(x) + ", " + number(y) + ", " + number(z) + ")";
}

// A cube of edge `edge` whose lowest face stands `gap` above a 10 m ground
// box (below it where negative), `body` lines added to the cube, and the
// contact model "contact" between their materials, `contact` lines added.
std::string cubeOnGround(double edge, double gap, const std::string& body, const std::string& contact) {
    return "T is Physics3D.System:\n"
           "    floor is Physics.Charges.Material:\n"
           "        density: 1000\n"
           "    wood is Physics.Charges.Material:\n"
           "        density: 1000\n"
           "    ground is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(10, 10, 0.2)\n"
           "            material: floor\n"
           "    kinematically_controlled: [ground]\n"
           "    cube is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: " +
           vec3(0, 0, edge / 2 + gap) + "\n" + body +
           "        shape is Physics3D.Charges.Box:\n"
           "            size: " +
           vec3(edge, edge, edge) +
           "\n"
           "            material: wood\n"
           "    contact is Physics3D.Interactions.SurfaceContact.PointwiseElasticityDryFrictionModel:\n"
           "        material_1: floor\n"
           "        material_2: wood\n" +
           contact;
}

struct SlideCase {
    const char* name;
    const char* friction;     // its class
    const char* orientation;  // lines of an oriented friction
    double distanceOverCone;  // the stopping distance over v^2 / (2 mu g)
};

// Oriented along the slide, the diagonal in the ground's axes, with a
// smaller coefficient across it.
const char* const kAlongTheSlide =
    "            primary_direction: Math.Vec3.fromXYZ(1, 1, 0)\n"
    "            secondary_coefficient: 0.1\n"
    "            reference_body: ground\n";

class DiagonalSlide : public testing::TestWithParam<SlideCase> {};

// A cube sent at 3 m/s at 45 degrees to the axes: a cone bounds its friction
// by mu N, so it stops after v^2 / (2 mu g); a pyramid bounds each axis by
// mu N, so it brakes by sqrt 2 mu g and stops 1 / sqrt 2 as far. Oriented
// along the slide, either brakes by its primary coefficient alone.
TEST_P(DiagonalSlide, StopsWhereItsFrictionSays) {
    const SlideCase& c = GetParam();
    const double speed = 3;
    const double mu = 0.3;
    // Sunk by a micrometre, so that the contact holds from the first step.
    LoadedModel model(cubeOnGround(
        0.2, -1e-6, "        kinematics.linear_velocity: " + vec3(speed / std::sqrt(2), speed / std::sqrt(2), 0) + "\n",
        std::string("        friction is ") + c.friction + ":\n" + "            coefficient: " + number(mu) + "\n" +
            c.orientation));
    model.simulation->setTimeStep(1e-3);
    zan::RigidBody& cube = *model.body("cube");
    for (int i = 0; i < 3000 && cube.getVelocity().length() > 1e-6; ++i) model.step(1);
    EXPECT_LT(cube.getVelocity().length(), 1e-6) << "still sliding";
    const zan::Vec3 p = cube.getPosition();
    const double distance = std::hypot(p[0], p[1]);
    EXPECT_NEAR(distance / (c.distanceOverCone * speed * speed / (2 * mu * G)), 1, 3e-3);
    EXPECT_NEAR(p[0], p[1], 1e-6) << "off the diagonal";
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, DiagonalSlide,
    testing::Values(
        SlideCase{"Cone", "Physics.Interactions.Friction.DryConeFriction", "", 1},
        SlideCase{"PlainDryFrictionIsACone", "Physics.Interactions.Friction.DefaultDryFriction", "", 1},
        SlideCase{"Box", "Physics.Interactions.Friction.DryBoxFriction", "", 1 / std::sqrt(2)},
        SlideCase{"ScaleBox", "Physics.Interactions.Friction.DryScaleBoxFriction", "", 1 / std::sqrt(2)},
        SlideCase{"OrientedCone", "Physics3D.Interactions.Friction.BodyOrientedDryConeFriction", kAlongTheSlide, 1},
        SlideCase{"OrientedScaleBox", "Physics3D.Interactions.Friction.BodyOrientedDryScaleBoxFriction",
                  kAlongTheSlide, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class ObliqueBounce : public testing::TestWithParam<double> {};

// A cube thrown flat onto the ground at 2 m/s along x and 3 m/s down, with
// a normal restitution of 0.5 and friction enough to hold the contact
// points: it leaves the ground at half its approach and with the
// tangential restitution times its speed along the ground.
TEST_P(ObliqueBounce, LeavesWithItsTangentialSpeedScaledByTheTangentialRestitution) {
    const double tangential = GetParam();
    LoadedModel model(cubeOnGround(0.2, 0.005,
                                   "        kinematics.linear_velocity: Math.Vec3.fromXYZ(2, 0, -3)\n",
                                   "        friction.coefficient: 2\n"
                                   "        normal_restitution: 0.5\n"
                                   "        tangential_restitution: " +
                                       number(tangential) + "\n"));
    model.simulation->setTimeStep(1e-3);
    zan::RigidBody& cube = *model.body("cube");
    model.step(50);
    const zan::Vec3 v = cube.getVelocity();
    EXPECT_GT(v[2], 1.0) << "no bounce";
    EXPECT_NEAR(v[0], 2 * tangential, 5e-3);
    EXPECT_LT(cube.getAngularVelocity().length(), 0.05) << "tipped";
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, ObliqueBounce, testing::Values(0.0, 0.5, 0.9),
                         [](const auto& info) { return "Restitution" + std::to_string(int(info.param * 10)); });

struct AdhesionCase {
    const char* name;
    double netPull;  // upwards, beyond the cube's weight
    bool stays;
};

class AdhesionHold : public testing::TestWithParam<AdhesionCase> {};

// A 1 kg cube on a vertical rail, pulled up by its weight and a net force,
// adhering to the ground with 50 N over 1 cm: below the adhesion it stays
// down (within the overlap); above it, it comes away with the net force
// less the adhesion over the overlap, then with the net force alone.
TEST_P(AdhesionHold, HoldsTheCubeDownUpToItsForce) {
    const AdhesionCase& c = GetParam();
    const double adhesion = 50;
    const double overlap = 0.01;
    LoadedModel model(cubeOnGround(0.1, -1e-6,
                                   "        guide is Physics3D.Charges.MateConnector:\n"
                                   "            main_axis: Math.Vec3.Z_AXIS()\n",
                                   "        adhesion is Physics.Interactions.Adhesion.ConstantForceAdhesion:\n"
                                   "            force: " +
                                       number(adhesion) +
                                       "\n"
                                       "        slack is Physics.Interactions.Slack.ConstantDistanceSlack:\n"
                                       "            distance: " +
                                       number(overlap) +
                                       "\n"
                                       "    rail is Physics3D.Charges.MateConnector:\n"
                                       "        position: Math.Vec3.fromXYZ(0, 0, 0.049999)\n"
                                       "        main_axis: Math.Vec3.Z_AXIS()\n"
                                       "    lift is Physics3D.Interactions.Prismatic:\n"
                                       "        charges: [rail, cube.guide]\n"
                                       "        enable_snap: false\n"
                                       "    pull is Physics3D.Interactions.ForceMotor:\n"
                                       "        charges: [rail, cube.guide]\n"
                                       "        default_force: " +
                                       number(G + c.netPull) + "\n"));
    model.simulation->setTimeStep(1e-3);
    zan::RigidBody& cube = *model.body("cube");
    const double start = cube.getPosition()[2];
    const double seconds = 1;
    if (c.stays) {
        double highest = start;
        for (int i = 0; i < 1000 * seconds; ++i) {
            model.step(1);
            highest = std::max(highest, cube.getPosition()[2]);
        }
        EXPECT_LT(highest - start, overlap);
        EXPECT_LT(std::abs(cube.getVelocity()[2]), 1e-3);
        return;
    }
    model.step(int(1000 * seconds));
    // Through the overlap at (pull - adhesion) / m, then at pull / m.
    const double slow = c.netPull - adhesion;
    const double through = std::sqrt(2 * overlap / slow);
    const double rest = seconds - through;
    const double risen = overlap + slow * through * rest + c.netPull * rest * rest / 2;
    EXPECT_NEAR((cube.getPosition()[2] - start) / risen, 1, 3e-3);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, AdhesionHold,
                         testing::Values(AdhesionCase{"StaysDownBelowItsForce", 10.2, true},
                                         AdhesionCase{"ComesAwayAboveItsForce", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 kg ball of radius 0.1 m just touching a fixed stone floor at z = 0;
// the given lines end the ball's sphere (its material, if any).
std::string restingBall(const std::string& ballShapeLines) {
    return "    ground is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(2, 2, 0.2)\n"
           "            material: stone\n"
           "    kinematically_controlled: [ground]\n"
           "    ball is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.1)\n"
           "        inertia.mass: 10\n"
           "        shape is Physics3D.Charges.Sphere:\n"
           "            radius: 0.1\n" +
           ballShapeLines;
}

struct StiffnessCase {
    const char* name;
    double floor;  // the floor's Young's modulus
    double ball;   // the ball's, 0 for a ball without a material of its own
};

class SeriesStiffness : public testing::TestWithParam<StiffnessCase> {};

// A 10 kg ball resting on a floor whose materials have no contact model
// between them: the contact's stiffness is that of the two materials in
// series (a ball without a material has the engine's default, 8e8), and
// the ball sinks by its weight over it.
TEST_P(SeriesStiffness, ABallSinksByItsWeightOverTheMaterialsInSeries) {
    const StiffnessCase& c = GetParam();
    const std::string ballMaterial = c.ball > 0 ? "            material: rubber\n" : "";
    LoadedModel model("T is Physics3D.System:\n"
                      "    stone is Physics.Charges.ElasticMaterial:\n"
                      "        density: 2000\n"
                      "        youngs_modulus: " +
                      number(c.floor) +
                      "\n"
                      "    rubber is Physics.Charges.ElasticMaterial:\n"
                      "        density: 1000\n"
                      "        youngs_modulus: " +
                      number(c.ball > 0 ? c.ball : 1) +
                      "\n" +
                      restingBall(ballMaterial));
    model.step(180);
    const double ball = c.ball > 0 ? c.ball : 8e8;
    const double stiffness = 1 / (1 / c.floor + 1 / ball);
    const double sink = 0.1 - model.body("ball")->getPosition()[2];
    EXPECT_NEAR(sink / (10 * G / stiffness), 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, SeriesStiffness,
                         testing::Values(StiffnessCase{"SoftFloor", 1e4, 0}, StiffnessCase{"HardFloor", 1e9, 0},
                                         StiffnessCase{"SoftFloorAndBall", 1e4, 1e4},
                                         StiffnessCase{"HardFloorSoftBall", 1e9, 2e4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 kg ball resting on a floor whose contact model gives the contact a
// normal deformation of its own: the ball sinks by its weight over that
// stiffness, whatever the materials' moduli.
class ContactModelStiffness : public testing::TestWithParam<double> {};

TEST_P(ContactModelStiffness, ABallSinksByItsWeightOverTheContactModelsStiffness) {
    const double stiffness = GetParam();
    LoadedModel model("T is Physics3D.System:\n"
                      "    stone is Physics.Charges.Material:\n"
                      "        density: 2000\n"
                      "    rubber is Physics.Charges.Material:\n"
                      "        density: 1000\n"
                      "    contact is Physics3D.Interactions.SurfaceContact.PointwiseElasticityDryFrictionModel:\n"
                      "        material_1: stone\n"
                      "        material_2: rubber\n"
                      "        normal_deformation.stiffness: " +
                      number(stiffness) +
                      "\n" +
                      restingBall("            material: rubber\n"));
    model.step(180);
    const double sink = 0.1 - model.body("ball")->getPosition()[2];
    EXPECT_NEAR(sink / (10 * G / stiffness), 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, ContactModelStiffness, testing::Values(1e5, 1e6),
                         [](const auto& info) { return info.param < 5e5 ? "Soft" : "Stiff"; });

}  // namespace SurfaceContactPhysics
