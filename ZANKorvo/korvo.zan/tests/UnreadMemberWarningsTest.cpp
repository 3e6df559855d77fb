// Members the simulation does not use: a model that sets one gets one
// warning per load, naming the member and the first object that sets it;
// a model that leaves them at their defaults gets none. The same holds for
// the "zan_" annotations no step reads; the annotations that act, and a
// friction solve type that asks for what a friction model has anyway, warn
// of nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bundles/tests/TrackWheels.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/MapperFixture.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace UnreadMemberWarnings {

using KorvoZanTest::LoadedModel;

// A door on a vertical hinge to the world at its edge; the model places the
// door itself, or leaves it to the snapping.
std::string hingedBar(bool placed = true) {
    // Outer std::string is needed because the conditional gives a character pointer, and two
    // literals cannot be added to each other. The numbers make the joint fit when the door is
    // placed: the centre at x 1.5 plus the edge's -0.5 puts the edge at 1.0, where the post
    // stands. The text ends inside the hinge's block, so a caller's line with eight spaces sets a
    // member of the hinge and one with four spaces starts a new object in T.
    return std::string("    post is Physics3D.Charges.MateConnector:\n"
                       "        position: Math.Vec3.fromXYZ(1, 0, 1)\n"
                       "    bar is Physics3D.Bodies.RigidBody:\n") +
           (placed ? "        kinematics.local_transform.position: Math.Vec3.fromXYZ(1.5, 0, 1)\n" : "") +
           "        leaf is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(1.0, 0.05, 2.0)\n"
           "        edge is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(-0.5, 0, 0)\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [post, bar.edge]\n";
}
// The common case, a door the model places itself. Strings at namespace scope are built in the
// order they are defined, so this one is ready before the table below joins it into its cases.
const std::string kHinged = hingedBar();

// Ends inside the converter's block, as the hinge text does in its own: an appended line with
// eight spaces, such as oil_density, lands on the converter, while "    lock is ..." with four
// opens a separate object. Charges must therefore stay the last member, or at least the converter
// the last object.
const std::string kConverter =
    "    pump is DriveTrain.Shaft\n"
    "    turbine is DriveTrain.Shaft\n"
    "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
    "        charges: [pump.output, turbine.input]\n";

// A box on a plate, their materials met by a contact model whose friction
// has the given lines.
std::string contact(const std::string& frictionLines) {
    // The friction block comes last, so the given lines continue it and need twelve spaces and a
    // closing newline each. An empty string is valid and leaves a friction that sets the
    // coefficient alone, which is the case that shows the base model to be silent. The friction's
    // path is T.contact.friction, the object the expected warnings name.
    return "    steel is Physics.Charges.Material\n"
           "    rubber is Physics.Charges.Material\n"
           "    plate is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            material: steel\n"
           "    box is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position.z: 1.1\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            material: rubber\n"
           "    kinematically_controlled: [plate]\n"
           "    contact is Physics.Interactions.SurfaceContact.Model:\n"
           "        material_1: steel\n"
           "        material_2: rubber\n"
           "        friction is Physics.Interactions.Friction.DryConeFriction:\n"
           "            coefficient: 0.5\n" +
           frictionLines;
}

// A track of eight box links round four wheels, with the given lines in the
// track system's block.
std::string track(const std::string& lines) {
    // Here the given lines go in front, straight under the track's header, because the belt opens
    // deeper blocks and the wheels' text ends the model. They need eight spaces to belong to
    // T.track; with more or fewer they would fall into another block or break the model.
    return "    track is Vehicles.Tracks.System:\n" + lines +
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: 8\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
           "                width: 0.5\n"
           "                height: 0.04\n"
           "                inertia.mass: 2\n" +
           KorvoBundleTest::kTrackWheels;
}

// One model and the complete list of warnings its load must give. The same rows serve the
// parameterised test and the test across loads, so a row must not depend on what was loaded before
// it.
struct WarningCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Each line starts with at least four spaces, since the load puts only the header line of T in
    // front.
    std::string lines;  // of the system T
    // Compared as a whole and in order. An empty list is a real expectation: the load must not
    // warn at all.
    std::vector<std::string> warnings;
};

// The reason is appended as it stands, so it brings its own punctuation: with ": its joint's
// bodies are placed by the model" the text ends "which T.hinge sets: its joint's bodies are placed
// by the model". Left empty, the text ends at "sets".
std::string unused(const std::string& member, const std::string& object, const std::string& why = "") {
    return "The simulation does not use " + member + ", which " + object + " sets" + why;
}

// Holds no state; it exists so that both tables below can run through the same test body.
class UnreadMembers : public testing::TestWithParam<WarningCase> {};

// The warnings of one load of the case's system.
std::vector<std::string> warningsOfLoad(const WarningCase& c) {
    // Has to stand before the model: the load happens while the model is constructed, and its
    // lines are read from this capture afterwards.
    Korvo::Testing::LogCapture log;
    // The case's lines become the block of T, which is why every object in the expected texts has
    // a path that begins with "T".
    LoadedModel model("T is Physics3D.System:\n" + c.lines);
    std::vector<std::string> warnings;
    // The order of the log is kept, so the expected lists also fix the order in which warnings are
    // given.
    for (const std::string& line : log.lines()) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with "warning|". That prefix has eight characters, and dropping them
        // leaves the bare message. Lines of other levels are passed over and cannot fail a case.
        if (line.rfind("warning|", 0) == 0) warnings.push_back(line.substr(8));
    }
    return warnings;
}

TEST_P(UnreadMembers, WarnOncePerLoadWhereTheModelSetsThem) {
    // Whole lists are compared, so a missing warning, an extra one, a repeated one or a changed
    // order each fails the case.
    EXPECT_EQ(warningsOfLoad(GetParam()), GetParam().warnings);
}

const std::vector<WarningCase> kTableCases{
        WarningCase{"NothingSetNothingWarned", kHinged + kConverter +
                                                    "    rotated is Physics3D.System:\n"
                                                    "        local_transform.rotation: Math.Quat.angleAxis(1, "
                                                    "Math.Vec3.Z_AXIS())\n"
                                                    "        ball is Physics3D.Bodies.RigidBody:\n"
                                                    "            shape is Physics3D.Charges.Sphere\n",
                    {}},
        WarningCase{"MateBreakablenessOnceForTwoMates",
                    kHinged +
                        "        breakableness is "
                        "Physics3D.Interactions.Breakableness.HingeLimitStressBreakablenessBreakableness:\n"
                        "            default_limit: 100\n"
                        "    lock is Physics3D.Interactions.Lock:\n"
                        "        charges: [bar.edge]\n"
                        "        breakableness is Physics3D.Interactions.Breakableness.LockLimitStressBreakableness:\n"
                        "            along_main.limit: 5\n",
                    {unused("Physics3D.Interactions.Mate.breakableness", "T.hinge")}},
        // Set from the owner through a dotted target, not in the material's own block.
        WarningCase{"ElasticitySetByTheOwner",
                    "    steel is Physics.Charges.ElasticMaterial:\n"
                    "        youngs_modulus: 2e11\n"
                    "    steel.elasticity.stiffness: 10\n",
                    {unused("Physics.Charges.ElasticMaterial.elasticity", "T.steel")}},
        WarningCase{"MaterialBreakablenessAndElasticity",
                    "    steel is Physics.Charges.ElasticMaterial:\n"
                    "        youngs_modulus: 2e11\n"
                    "        breakableness is Physics.Interactions.Breakableness.LimitStressBreakableness:\n"
                    "            limit: 1e6\n"
                    "        elasticity.stiffness: 10\n"
                    "        damping is Physics.Interactions.Damping.MechanicalDamping:\n"
                    "            damping: 3\n",
                    {unused("Physics.Charges.Material.breakableness", "T.steel"),
                     unused("Physics.Charges.ElasticMaterial.elasticity", "T.steel"),
                     unused("Physics.Charges.ElasticMaterial.damping", "T.steel")}},
        WarningCase{"ElastoPlasticLimit",
                    "    clay is Physics.Charges.ElastoPlasticDeformationMaterial:\n"
                    "        elasticity.elastic_limit: 4\n",
                    {unused("Physics.Charges.ElasticMaterial.elasticity", "T.clay"),
                     unused("Physics.Interactions.Deformation.ElastoPlasticDeformation.elastic_limit",
                            "T.clay.elasticity")}},
        WarningCase{"ViscousJointFriction",
                    kHinged + "        friction is Physics.Interactions.Friction.DefaultViscous:\n"
                              "            viscosity: 3\n",
                    {unused("Physics.Interactions.Friction.DefaultViscous.viscosity", "T.hinge.friction")}},
        WarningCase{"TorqueConverterOilSizeAndLockUp",
                    kConverter +
                        "        oil_density: 900\n"
                        "        diameter: 0.25\n"
                        "        lock_up_time: 2\n"
                        "    lock is DriveTrain.Signals.TorqueConverterLockUpStateInput:\n"
                        "        lock_up: converter\n",
                    {unused("DriveTrain.Signals.TorqueConverterLockUpStateInput.lock_up", "T.lock"),
                     unused("DriveTrain.EmpiricalTorqueConverter.oil_density", "T.converter"),
                     unused("DriveTrain.EmpiricalTorqueConverter.diameter", "T.converter"),
                     unused("DriveTrain.EmpiricalTorqueConverter.lock_up_time", "T.converter")}},
        // Each unit is mapped switched on, the engine's torque taken from
        // its curve; each member warns once however many objects set it.
        WarningCase{"DriveTrainUnitsSwitchedOffAndAnEnginesEffort",
                    "    crank is DriveTrain.Shaft\n"
                    "    axle is DriveTrain.Shaft\n"
                    "    left is DriveTrain.Shaft\n"
                    "    right is DriveTrain.Shaft\n"
                    "    engine is DriveTrain.CombustionEngine:\n"
                    "        charges: [crank.input]\n"
                    "        enabled: false\n"
                    "        max_effort: 500\n"
                    "    gear is DriveTrain.Gear:\n"
                    "        charges: [crank.output, axle.input]\n"
                    "        enabled: false\n"
                    "    second_gear is DriveTrain.Gear:\n"
                    "        charges: [crank.output, axle.input]\n"
                    "        enabled: false\n"
                    "    differential is DriveTrain.Differential:\n"
                    "        charges: [axle.output, left.input, right.input]\n"
                    "        enabled: false\n"
                    "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
                    "        charges: [left.output]\n"
                    "        enabled: false\n",
                    {unused("Physics1D.Interactions.RotationalVelocityMotor.enabled", "T.motor"),
                     unused("DriveTrain.Differential.enabled", "T.differential"),
                     unused("DriveTrain.Gear.enabled", "T.second_gear"),
                     unused("DriveTrain.CombustionEngine.enabled", "T.engine"),
                     unused("DriveTrain.CombustionEngine.max_effort", "T.engine")}},
        // The engine track shortens its belt by it.
        WarningCase{"SuctionCupMountingRadius",
                    "    plain is Robotics.EndEffectors.SuctionCup:\n"
                    "        lip_radius: 0.03\n"
                    "        mounting_radius: 0.02\n",
                    {unused("Robotics.EndEffectors.SuctionCup.mounting_radius", "T.plain")}},
        WarningCase{"TrackTensionActs",
                    "    track is Vehicles.Tracks.System:\n"
                    "        initial_distance_tension: 0.002\n",
                    {}},
        WarningCase{"ShaftInitialSpeed",
                    kConverter +
                        "    spinning is DriveTrain.Shaft:\n"
                        "        kinematics.velocity: 5\n",
                    {unused("Physics1D.Bodies.Body.kinematics", "T.spinning")}},
        WarningCase{"InitialAngleOfAJointWhoseBodyTheModelPlaces", kHinged + "        initial_angle: 0.5\n",
                    {unused("Physics3D.Interactions.Hinge.initial_angle", "T.hinge",
                            ": its joint's bodies are placed by the model")}},
        WarningCase{"InitialAngleOfAJointWithoutSnapping",
                    hingedBar(false) +
                        "        enable_snap: false\n"
                        "        initial_angle: 0.5\n",
                    {unused("Physics3D.Interactions.Hinge.initial_angle", "T.hinge",
                            ": its joint's bodies are placed by the model")}},
        WarningCase{"InitialAngleThatSnappingApplies", hingedBar(false) + "        initial_angle: 0.5\n", {}},
        WarningCase{"VelocitiesInARotatedSystem",
                    "    rotated is Physics3D.System:\n"
                    "        local_transform.rotation: Math.Quat.angleAxis(1, Math.Vec3.Z_AXIS())\n"
                    "        ball is Physics3D.Bodies.RigidBody:\n"
                    "            kinematics.linear_velocity: Math.Vec3.fromXYZ(1, 0, 0)\n"
                    "            shape is Physics3D.Charges.Sphere\n"
                    "        other is Physics3D.Bodies.RigidBody:\n"
                    "            kinematics.linear_velocity: Math.Vec3.fromXYZ(0, 1, 0)\n"
                    "            shape is Physics3D.Charges.Sphere\n",
                    {"The simulation does not turn Physics3D.Bodies.Kinematics.linear_velocity of T.rotated.ball by "
                     "the rotation of T.rotated: a body's initial velocities are turned by its own rotation only"}}};

// The generator takes each case's own name in place of a running number, so a failure reads as
// Table/ and the case, and a new row in the middle renames no other test.
INSTANTIATE_TEST_SUITE_P(Table, UnreadMembers, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// These four act, so a track that has them alone must load without a warning. The merging case
// sets them again beside four unused ones, to show that the acting ones stay unnamed there as
// well. They are written with eight spaces for the track's block.
const std::string kUsedTrackAnnotations =
    "        .zan_track_hinge_compliance: 1e-6\n"
    "        .zan_track_hinge_relaxation_time: 0.05\n"
    "        .zan_track_hinge_range_lower: -0.5\n"
    "        .zan_track_hinge_range_upper: 0.5\n";

// Whether an annotation warns can depend on its value: "DIRECT" and false ask for what the
// friction does anyway and are silent, "ITERATIVE" and true are warned of. As in the other table
// the order is not that of the text: the model sets the stabilizing parameter before the wheel
// overlap, yet the overlap is warned of first.
const std::vector<WarningCase> kAnnotationCases{
        WarningCase{"FrictionWithout", contact(""), {}},
        WarningCase{"FrictionSolveTypeDirect", contact("            .zan_friction_solve_type: \"DIRECT\"\n"), {}},
        WarningCase{"FrictionSolveTypeIterative", contact("            .zan_friction_solve_type: \"ITERATIVE\"\n"),
                    {unused("zan_friction_solve_type", "T.contact.friction")}},
        WarningCase{"ApproximateCone", contact("            .zan_approximate_cone_friction: true\n"),
                    {unused("zan_approximate_cone_friction", "T.contact.friction")}},
        WarningCase{"ExactCone", contact("            .zan_approximate_cone_friction: false\n"), {}},
        WarningCase{"TrackHingeAnnotationsAct", track(kUsedTrackAnnotations), {}},
        WarningCase{"TrackStabilizingAndMerging",
                    track(kUsedTrackAnnotations + "        .zan_track_stabilizing_friction_parameter: 0.3\n"
                                                  "        .zan_track_node_wheel_overlap: 0.01\n"
                                                  "        .zan_set_enable_merge: true\n"
                                                  "        .zan_set_contact_reduction: \"MODERATE\"\n"),
                    {unused("zan_track_node_wheel_overlap", "T.track"),
                     unused("zan_track_stabilizing_friction_parameter", "T.track"),
                     unused("zan_set_enable_merge", "T.track"), unused("zan_set_contact_reduction", "T.track")}}};

// A second run of the same test body. The prefix must differ from the one above, which also keeps
// the full names apart should both tables ever hold a case of the same name.
INSTANTIATE_TEST_SUITE_P(Annotations, UnreadMembers, testing::ValuesIn(kAnnotationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a class of object is checked for is judged once and kept for later
// loads: a load whose classes were met first in other models, in either
// order, warns as it does alone.
TEST(UnreadMembersAcrossLoads, EachLoadWarnsAsItDoesAlone) {
    // A copy, because the order is turned round below while the tables are constant and shared
    // with the other tests.
    std::vector<WarningCase> cases = kTableCases;
    cases.insert(cases.end(), kAnnotationCases.begin(), kAnnotationCases.end());
    // Both passes run in one process, so the second meets classes that were all judged before.
    // With cases A, B, C the loads run A, B, C, C, B, A: each pair of cases is met in both orders,
    // and the last one is loaded twice in a row.
    for (int pass = 0; pass < 2; ++pass) {
        for (const WarningCase& c : cases) {
            // A failed expectation does not stop the loop, so one run shows every case that
            // differs. The name and pass are added since this test has no parameter to tell them.
            EXPECT_EQ(warningsOfLoad(c), c.warnings) << c.name << ", pass " << pass;
        }
        // Prepares the order of the second pass.
        std::reverse(cases.begin(), cases.end());
    }
}

}  // namespace UnreadMemberWarnings
