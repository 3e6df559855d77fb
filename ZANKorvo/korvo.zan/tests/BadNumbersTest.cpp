// No number in model text ends the process: every numeric member of bodies,
// shapes, connectors, mates, motors, ranges, springs, drive-train units and
// terrains, set to a value the engine cannot take (not a number, the
// infinities) or to one at the edge (1e300, 0, -1), loads through the
// loading API and steps 60 times in this process. A value that cannot be
// taken ends with an error record or an error-level log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;

// A model with one number replaced by "{}". An infinity in a member that
// takes one as "open" (an effort bound, a range end, a gain) is no fault.
struct Template {
    // Starts the name of six generated tests, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands of parameter names.
    const char* name;
    // Whole model text with at least one "{}". Where "{}" stands more than once, as in
    // RangeBothEnds, each place gets the same value within one test.
    const char* model;
    // Lifts the demand for an error report from the two infinities only; not-a-number must still
    // be reported. The default lets entries leave it out, so an entry without it demands a report
    // for all three bad values.
    bool takesInfinity = false;
};

// A body with a box resting on a static floor, and its two connectors.
#define KORVO_SCENE                                                 \
    "T is Physics3D.System:\n"                                      \
    "    floor is Physics3D.Bodies.RigidBody:\n"                    \
    "        shape is Physics3D.Charges.Box:\n"                     \
    "            size: Math.Vec3.fromXYZ(10, 10, 1)\n"              \
    "    kinematically_controlled: [floor]\n"                       \
    "    b is Physics3D.Bodies.RigidBody:\n"                        \
    "        kinematics.local_transform.position.z: 1.0\n"          \
    "        shape is Physics3D.Charges.Box\n"                      \
    "        c is Physics3D.Charges.MateConnector\n"                \
    "    w is Physics3D.Charges.MateConnector:\n"                   \
    "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"

// The scene with a hinge between the body and the world, then `more`.
#define KORVO_HINGED(more)                                          \
    KORVO_SCENE                                                     \
    "    h is Physics3D.Interactions.Hinge:\n"                      \
    "        charges: [b.c, w]\n" more

// Each entry joins adjacent string literals into one model, so the indentation inside the literals
// is part of the model's syntax: four spaces make a line a member of T, eight a member of that
// member. Entries built on KORVO_SCENE append their lines to it, while KORVO_HINGED takes them as
// its argument, after the hinge. The commas inside the quotes do not split that argument.
const Template templates[] = {
    {"BodyPosition", KORVO_SCENE "    b.kinematics.local_transform.position.x: {}\n"},
    {"BodyRotation", KORVO_SCENE "    b.kinematics.local_transform.rotation.w: {}\n"},
    {"BodyVelocity", KORVO_SCENE "    b.kinematics.linear_velocity.y: {}\n"},
    {"BodyAngularVelocity", KORVO_SCENE "    b.kinematics.angular_velocity.x: {}\n"},
    {"BodyCentreOfMass", KORVO_SCENE "    b.kinematics.local_cm_transform.position.z: {}\n"},
    {"BodyMass", KORVO_SCENE "    b.inertia.mass: {}\n"},
    {"BodyTensor", KORVO_SCENE "    b.inertia.tensor: Math.Matrix3x3.fromRows(Math.Vec3.fromXYZ({}, 0, 0), "
                   "Math.Vec3.Y_AXIS(), Math.Vec3.Z_AXIS())\n"},
    {"BoxSize", KORVO_SCENE "    b.shape.size.x: {}\n"},
    {"BoxPlacement", KORVO_SCENE "    b.shape.local_transform.position.y: {}\n"},
    {"SphereRadius", KORVO_SCENE "    ball is Physics3D.Bodies.RigidBody:\n"
                     "        shape is Physics3D.Charges.Sphere:\n            radius: {}\n"},
    {"CylinderRadius", KORVO_SCENE "    can is Physics3D.Bodies.RigidBody:\n"
                       "        shape is Physics3D.Charges.Cylinder:\n            radius: {}\n"},
    {"CylinderHeight", KORVO_SCENE "    can is Physics3D.Bodies.RigidBody:\n"
                       "        shape is Physics3D.Charges.Cylinder:\n            height: {}\n"},
    {"CapsuleRadius", KORVO_SCENE "    pill is Physics3D.Bodies.RigidBody:\n"
                      "        shape is Physics3D.Charges.Capsule:\n            radius: {}\n"},
    {"CapsuleHeight", KORVO_SCENE "    pill is Physics3D.Bodies.RigidBody:\n"
                      "        shape is Physics3D.Charges.Capsule:\n            height: {}\n"},
    {"ConvexVertex", KORVO_SCENE "    rock is Physics3D.Bodies.RigidBody:\n"
                     "        shape is Physics3D.Charges.ConvexMesh:\n"
                     "            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), "
                     "Math.Vec3.fromXYZ(0, 1, 0), Math.Vec3.fromXYZ(0, 0, {})]\n"},
    {"TriMeshVertex", KORVO_SCENE "    plate is Physics3D.Bodies.RigidBody:\n"
                      "        shape is Physics3D.Charges.TriMesh:\n"
                      "            vertices: [Math.Vec3.fromXYZ(-5, -5, 0), Math.Vec3.fromXYZ(5, -5, 0), "
                      "Math.Vec3.fromXYZ(0, {}, 0)]\n            indices: [0, 1, 2]\n"
                      "    kinematically_controlled: [floor, plate]\n"},
    {"ConnectorPosition", KORVO_HINGED("    b.c.position.x: {}\n")},
    {"ConnectorMainAxis", KORVO_HINGED("    b.c.main_axis.y: {}\n")},
    {"ConnectorNormal", KORVO_HINGED("    w.normal.z: {}\n")},
    {"HingeInitialAngle", KORVO_HINGED("    h.initial_angle: {}\n")},
    {"HingeStiffness", KORVO_HINGED("    h.deformation becomes Physics3D.Interactions.Deformation.HingeElasticityDeformation:\n"
                                    "        around_normal becomes Physics.Interactions.Deformation.ElasticDeformation:\n"
                                    "            stiffness: {}\n")},
    {"MotorSpeed", KORVO_HINGED("    m is Physics3D.Interactions.RotationalVelocityMotor:\n"
                                "        charges: [b.c, w]\n        desired_speed: {}\n")},
    {"MotorGain", KORVO_HINGED("    m is Physics3D.Interactions.RotationalVelocityMotor:\n"
                               "        charges: [b.c, w]\n        gain: {}\n"), true},
    {"MotorEffort", KORVO_HINGED("    m is Physics3D.Interactions.RotationalVelocityMotor:\n"
                                 "        charges: [b.c, w]\n        min_effort: {}\n"), true},
    {"TorqueMotor", KORVO_HINGED("    m is Physics3D.Interactions.TorqueMotor:\n"
                                 "        charges: [b.c, w]\n        default_torque: {}\n")},
    {"TorqueMotorAlone", KORVO_SCENE "    m is Physics3D.Interactions.TorqueMotor:\n"
                         "        charges: [b.c, w]\n        default_torque: {}\n"},
    {"RangeStart", KORVO_HINGED("    r is Physics3D.Interactions.RotationalRange:\n"
                                "        charges: [b.c, w]\n        start: {}\n        end: 1\n"), true},
    {"RangeBothEnds", KORVO_HINGED("    r is Physics3D.Interactions.RotationalRange:\n"
                                   "        charges: [b.c, w]\n        start: -{}\n        end: {}\n"), true},
    {"SpringAngle", KORVO_HINGED("    s is Physics3D.Interactions.TorsionSpring:\n"
                                 "        charges: [b.c, w]\n        angle: {}\n"
                                 "        deformation.stiffness: 100\n")},
    {"SpringStiffness", KORVO_HINGED("    s is Physics3D.Interactions.TorsionSpring:\n"
                                     "        charges: [b.c, w]\n        deformation.stiffness: {}\n")},
    {"LinearMotor", KORVO_SCENE "    p is Physics3D.Interactions.Prismatic:\n        charges: [b.c, w]\n"
                    "    m is Physics3D.Interactions.LinearVelocityMotor:\n"
                    "        charges: [b.c, w]\n        desired_speed: {}\n"},
    {"ForceMotor", KORVO_SCENE "    p is Physics3D.Interactions.Prismatic:\n        charges: [b.c, w]\n"
                   "    m is Physics3D.Interactions.ForceMotor:\n        charges: [b.c, w]\n        default_force: {}\n"},
    {"LinearRange", KORVO_SCENE "    p is Physics3D.Interactions.Prismatic:\n        charges: [b.c, w]\n"
                    "    r is Physics3D.Interactions.LinearRange:\n        charges: [b.c, w]\n        end: {}\n", true},
    {"LinearSpring", KORVO_SCENE "    p is Physics3D.Interactions.Prismatic:\n        charges: [b.c, w]\n"
                     "    s is Physics3D.Interactions.LinearSpring:\n        charges: [b.c, w]\n        position: {}\n"
                     "        deformation.stiffness: 100\n"},
    {"LockOffset", KORVO_SCENE "    l is Physics3D.Interactions.Lock:\n        charges: [b.c, w]\n"
                   "    b.c.position.y: {}\n"},
    {"CylindricalNormal", KORVO_SCENE "    y is Physics3D.Interactions.Cylindrical:\n        charges: [b.c, w]\n"
                          "    b.c.normal.x: {}\n"},
    {"ShaftInertia", "T is Physics3D.System:\n    s is DriveTrain.Shaft:\n        inertia.inertia: {}\n"},
    {"GearRatio", "T is Physics3D.System:\n    a is DriveTrain.Shaft\n    s is DriveTrain.Shaft\n"
                  "    g is DriveTrain.Gear:\n        ratio: {}\n        charges: [a.output, s.input]\n"},
    {"GearStiffness", "T is Physics3D.System:\n    a is DriveTrain.Shaft\n    s is DriveTrain.Shaft\n"
                      "    g is DriveTrain.Gear:\n        stiffness: {}\n        charges: [a.output, s.input]\n"},
    {"EngineThrottle", "T is Physics3D.System:\n    s is DriveTrain.Shaft\n"
                       "    e is DriveTrain.CombustionEngine:\n        initial_throttle: {}\n        charges: [s.input]\n"},
    {"EngineTorque", "T is Physics3D.System:\n    s is DriveTrain.Shaft\n"
                     "    e is DriveTrain.CombustionEngine:\n        max_torque: {}\n        charges: [s.input]\n"},
    {"EngineIdle", "T is Physics3D.System:\n    s is DriveTrain.Shaft\n"
                   "    e is DriveTrain.CombustionEngine:\n        idle_RPM: {}\n        charges: [s.input]\n"},
    {"ShaftMotor", "T is Physics3D.System:\n    s is Physics1D.Bodies.RotationalBody:\n"
                   "        inertia.inertia: 1\n    c is Physics1D.Charges.RotationalConnector\n"
                   "    m is Physics1D.Interactions.RotationalVelocityMotor:\n"
                   "        charges: [s.c, c]\n        desired_speed: {}\n"},
    {"TerrainElementSize", "T is Physics3D.System:\n    t is Terrain.Terrain:\n        element_size: {}\n"},
    {"TerrainDepth", "T is Physics3D.System:\n    t is Terrain.Terrain:\n        max_depth: {}\n"},
    {"TerrainPlacement", "T is Physics3D.System:\n    t is Terrain.Terrain:\n"
                         "        kinematics.local_transform.position.z: {}\n"},
    {"SystemPlacement", KORVO_SCENE "    local_transform.position.z: {}\n"},
};

// Values the engine cannot take, then values at the edge of what it takes.
const std::vector<std::string> badValues = {"Math.Functions.sqrt(-1.0)", "(1e308 * 10.0)", "(-1e308 * 10.0)"};
// These values need only load and step without ending the process; no error report is asked for,
// since a member may accept them. They go in as bare text, so RangeBothEnds with -1 reads "start:
// --1" and "end: -1".
const std::vector<std::string> edgeValues = {"1e300", "0", "-1"};

// One generated test: a template with one value filled in. It owns its strings, because the text
// is built inside cases() and must outlive that call.
struct BadNumberCase {
    std::string name;
    std::string model;
    // True when the run must leave an error behind. False does not mean that an error is wrong,
    // only that none is required.
    bool bad;
};

// Builds the cross product of templates and values, six cases for each template, template by
// template. GoogleTest calls for it while it registers the tests, before any test body runs.
std::vector<BadNumberCase> cases() {
    // Paired by position with badValues followed by edgeValues: 0 is the square root of -1, 1 and
    // 2 are products that pass the largest double (about 1.8e308) and so become infinities, and 3
    // to 5 are 1e300, 0 and -1. A value added to either list needs a name at the matching place,
    // or the index below runs past the end.
    const std::vector<std::string> names = {"NaN", "Infinity", "MinusInfinity", "Huge", "Zero", "MinusOne"};
    std::vector<BadNumberCase> all;
    for (const Template& t : templates) {
        // Counts on across both lists and starts again for each template, so that it indexes names
        // and 0 always means not-a-number.
        std::size_t n = 0;
        // Pointers to the lists rather than copies, so that the address can tell below which list
        // a value came from.
        for (const auto* values : {&badValues, &edgeValues}) {
            for (const std::string& value : *values) {
                std::string model = t.model;
                // The search goes on just past the inserted text, so what was put in is never
                // scanned again and each round moves forward. With the value 0, "start: -{}" and
                // "end: {}" become "start: -0" and "end: 0" in two rounds.
                for (auto at = model.find("{}"); at != std::string::npos; at = model.find("{}", at + value.size())) {
                    model.replace(at, 2, value);
                }
                // Has to be worked out before n moves on in the next statement. BodyMass is bad
                // for all of the first three values; MotorGain, which takes infinity, is bad for n
                // == 0 only; from n == 3 on the list differs and nothing is bad.
                const bool bad = values == &badValues && (n == 0 || !t.takesInfinity);
                // Gives names such as BodyMassNaN or GearRatioZero.
                all.push_back({std::string(t.name) + names[n++], model, bad});
            }
        }
    }
    return all;
}

// Holds no state: each test makes its own simulation and log capture, so one case leaves nothing
// here for the next.
class BadNumbers : public testing::TestWithParam<BadNumberCase> {};

// All cases share the process, so a crash or an abort in one would also stop those after it.
// Getting to the end is therefore the main check, and the only one for edge values.
TEST_P(BadNumbers, LoadAndStepWithoutEndingTheProcess) {
    const BadNumberCase& c = GetParam();
    // Declared before the simulation, so it is there for loading and stepping alike and, as locals
    // go in reverse order, is destroyed after the simulation.
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // Keeps what the load prints out of the test output. GoogleTest allows one stdout capture at a
    // time, so the matching Get call must follow before another capture starts; its text is
    // dropped, and the verdict rests on the result and the log.
    testing::internal::CaptureStdout();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), c.model, bundles);
    testing::internal::GetCapturedStdout();
    // Done whatever errors the load reported: there is no early return, so a rejected number still
    // goes through the steps.
    simulation->add(result.assembly());
    // A number may pass the load and only matter once the engine solves with it, so the steps come
    // before the log is read.
    for (int i = 0; i < 60; ++i) simulation->stepForward();
    if (c.bad) {
        // Either report is enough: an error record from the load, or an error-level line logged at
        // any time up to here. On failure the model is printed with its value filled in.
        EXPECT_TRUE(!result.errors().empty() || log.contains("[error]")) << c.model;
    }
}

// The case's own name becomes the test's suffix, as in
// EveryMember/BadNumbers.LoadAndStepWithoutEndingTheProcess/BodyMassNaN, so a single member and
// value can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(EveryMember, BadNumbers, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<BadNumberCase>& info) { return info.param.name; });

}  // namespace
