// The "zan_" annotations that tune a joint, seen in what the joint does: a
// solve type picks the solver that integrates the joint's island, which
// shows in a pendulum's period, and a relaxation time damps an elastic row,
// which shows in how far a body that drops onto it overshoots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "korvo.zan/tests/SteppedModel.h"
#include "zan/DynamicsSystem.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace EngineAnnotationsPhysics {

using KorvoZanTest::G;
using KorvoZanTest::number;
using Model = KorvoZanTest::SteppedModel;

// ----- zan_solve_type -----

// A 1 cm ball 1 m below its pivot, hinged about y and let go at AMPLITUDE:
// a near point mass, I / (m L^2) = 4e-5, whose lever the iterative solver
// resolves poorly. `support` is the hinge's first charge; `lines` join the
// hinge.
constexpr double AMPLITUDE = 0.5;

std::string bobOn(const std::string& support, const std::string& lines) {
    return "    bob is Physics3D.Bodies.RigidBody:\n"
           "        inertia.mass: 0.004\n"
           "        ball is Physics3D.Charges.Sphere:\n"
           "            radius: 0.01\n"
           "        top is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [" + support + ", bob.top]\n"
           "        initial_angle: " + number(AMPLITUDE) + "\n" + lines;
}

const std::string kPivot =
    "    pivot is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(0, 0, 2)\n"
    "        main_axis: Math.Vec3.Y_AXIS()\n";

// The bob hung from the world.
std::string bobFromTheWorld(const std::string& lines) {
    return "T is Physics3D.System:\n" + kPivot + bobOn("pivot", lines);
}

// The bob hung from a support of 1e5 kg that turns freely on the same axis,
// so that the bob's pull passes through it and it stays still: the masses
// of the island differ too much for the engine to pick the direct solver.
std::string bobFromAHeavySupport(const std::string& lines) {
    return "T is Physics3D.System:\n" + kPivot +
           "    support is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 2)\n"
           "        inertia.mass: 1e5\n"
           "        inertia.tensor: Math.Matrix3x3.diag(1e5, 1e5, 1e5)\n"
           "        axle is Physics3D.Charges.MateConnector:\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    mount is Physics3D.Interactions.Hinge:\n"
           "        charges: [pivot, support.axle]\n" +
           bobOn("support.axle", lines);
}

std::string solveType(const char* word) { return std::string("        .zan_solve_type: \"") + word + "\"\n"; }

// The mean time between the first three downward zero crossings of the
// hinge's angle, each placed by linear interpolation.
double periodOf(Model& model) {
    std::vector<double> crossings;
    zan::Constraint1DOF& hinge = model.joint("hinge");
    double last = hinge.getAngle();
    for (int i = 1; i <= model.stepsIn(10) && crossings.size() < 3; ++i) {
        model.steps(1);
        const double now = hinge.getAngle();
        if (last > 0 && now <= 0) crossings.push_back(model.step() * (i - now / (now - last)));
        last = now;
    }
    return crossings.size() < 3 ? std::nan("") : (crossings[2] - crossings[0]) / 2;
}

struct SolveTypeCase {
    const char* name;
    std::string model;
    bool exact;  // solved directly: the exact period; else one far off
};

void PrintTo(const SolveTypeCase& c, std::ostream* out) { *out << c.name; }

class SolveTypeAnnotation : public testing::TestWithParam<SolveTypeCase> {};

TEST_P(SolveTypeAnnotation, PicksTheSolverThePendulumSwingsBy) {
    const SolveTypeCase& c = GetParam();
    Model model(c.model);
    ASSERT_NEAR(model.joint("hinge").getAngle(), AMPLITUDE, 1e-9);
    const double exact = 4 * std::sqrt((1 + 4e-5) / G) * std::comp_ellint_1(std::sin(AMPLITUDE / 2));
    const double error = std::abs(periodOf(model) / exact - 1);
    if (c.exact) {
        EXPECT_LT(error, 1e-3);
    } else {
        EXPECT_GT(error, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, SolveTypeAnnotation,
    testing::Values(SolveTypeCase{"NoneOnASmallIslandIsDirect", bobFromTheWorld(""), true},
                    SolveTypeCase{"IterativeOnASmallIsland", bobFromTheWorld(solveType("ITERATIVE")), false},
                    SolveTypeCase{"NoneOnUnevenMassesIsIterative", bobFromAHeavySupport(""), false},
                    SolveTypeCase{"DirectOnUnevenMasses", bobFromAHeavySupport(solveType("DIRECT")), true},
                    SolveTypeCase{"DirectAndIterativeOnUnevenMasses",
                                  bobFromAHeavySupport(solveType("DIRECT_AND_ITERATIVE")), true}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- zan_relaxation_time -----

// A 1 kg body on a vertical hinge to the world whose travel along the axis
// is elastic, 40 N/m, with the given damping of that axis: let go where the
// hinge holds it unstretched, it drops towards the sag m g / k and
// overshoots by exp(-zeta pi / sqrt(1 - zeta^2)) of it, where a relaxation
// time t is a damping coefficient t k, zeta = t k / (2 sqrt(k m)).
constexpr double STIFFNESS = 40;

std::string droppedOnAnElasticRow(const std::string& dampingLines) {
    return "T is Physics3D.System:\n"
           "    anchor is Physics3D.Charges.MateConnector\n"
           "    body is Physics3D.Bodies.RigidBody:\n"
           "        inertia.mass: 1\n"
           "        inertia.tensor: Math.Matrix3x3.diag(0.1, 0.1, 0.1)\n"
           "        end is Physics3D.Charges.MateConnector\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [body.end, anchor]\n"
           "        deformation is Physics3D.Interactions.Deformation.DefaultHingeDeformation:\n"
           "            along_main is Physics.Interactions.Deformation.ElasticDeformation:\n"
           "                stiffness: " + number(STIFFNESS) + "\n"
           "        damping is Physics3D.Interactions.Damping.DefaultHingeDamping:\n"
           "            along_main is Physics.Interactions.Damping." + dampingLines;
}

std::string annotated(double time) {
    return "DefaultDamping:\n                .zan_relaxation_time: " + number(time) + "\n";
}

struct RelaxationCase {
    const char* name;
    std::string dampingLines;
    double relaxationTime;  // what the row should take
};

void PrintTo(const RelaxationCase& c, std::ostream* out) { *out << c.name; }

class RelaxationTimeAnnotation : public testing::TestWithParam<RelaxationCase> {};

TEST_P(RelaxationTimeAnnotation, DampsTheElasticRowAsItsRelaxationTime) {
    const RelaxationCase& c = GetParam();
    Model model(droppedOnAnElasticRow(c.dampingLines), 1e-3);
    const double sag = G / STIFFNESS;
    const double zeta = c.relaxationTime * std::sqrt(STIFFNESS) / 2;
    const double overshoot = zeta < 1 ? std::exp(-zeta * M_PI / std::sqrt(1 - zeta * zeta)) : 0;
    const double start = model.body("body").getPosition()[2];
    double lowest = 0;
    for (int i = 0; i < model.stepsIn(3); ++i) {
        model.steps(1);
        lowest = std::max(lowest, start - model.body("body").getPosition()[2]);
    }
    EXPECT_NEAR(lowest / sag, 1 + overshoot, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, RelaxationTimeAnnotation,
    testing::Values(RelaxationCase{"Annotated", annotated(0.1), 0.1},
                    RelaxationCase{"AnnotatedShorter", annotated(0.05), 0.05},
                    RelaxationCase{"AnnotatedPastCriticalDamping", annotated(0.5), 0.5},
                    RelaxationCase{"AsAMechanicalDamping", "MechanicalDamping:\n                damping: 4\n", 0.1},
                    RelaxationCase{"AsARelaxationTimeDamping",
                                   "ConstraintRelaxationTimeDamping:\n                time: 0.1\n", 0.1},
                    RelaxationCase{"NotAnnotated", "DefaultDamping\n",
                                   zan::DynamicsSystem::DEFAULT_RELAXATION_TIME}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace EngineAnnotationsPhysics
