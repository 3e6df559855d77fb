// The generated-class scheme on every Robotics class: the generic checks,
// the listings and initialisation order each class declares, and the members
// that the joint, link, robot and end-effector classes narrow.

#include <gtest/gtest.h>

#include "bundles/tests/AnyObject.h"
#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "bundles/StandardBundles.h"
#include "bundles/tests/DeclaredListings.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using KorvoBundleTest::DeclaredListing;
namespace P3 = Korvo::Physics3D;
namespace Joints = Korvo::Robotics::Joints;
using List = std::vector<std::string>;
using Objects = std::vector<std::shared_ptr<Object>>;

// One context for all tests of this file, built on the first call and handed out as const so that
// no test can change what another one sees. It holds all the standard bundles, because the
// narrowing cases also make Physics3D, Physics1D and DriveTrain objects by key.
const EvaluatorContext& registered() {
    static EvaluatorContext context = [] {
        EvaluatorContext c;
        Korvo::Bundles::registerStandardBundles(c);
        return c;
    }();
    return context;
}

std::vector<ClassInfo> roboticsClasses() {
    // Called for its effect alone: registration fills the method tables that the class infos point
    // to, so it has to come before the checks read them.
    registered();
    return Robotics_generated_classes();
}

// A new object of the class registered under this key.
std::shared_ptr<Object> make(const std::string& key) { return registered().factories.at(key)(); }

using KorvoBundleTest::object;

// Each family of classes has up to three lists. The entries are all declared members, inherited
// ones included, in alphabetical order. The fields are those entries that hold a single object, in
// the same order. The init list has the same names as the fields, in the order in which
// initialisation reaches them.
const List kJointEntries{"kinematically_controlled", "links", "local_transform", "mate"};
// The flag kinematically_controlled is not an object and links is an array, so neither counts as
// an object field.
const List kJointFields{"local_transform", "mate"};
// The joint's own member comes before the inherited local_transform, which is why this is not the
// alphabetical order of the fields.
const List kJointInit{"mate", "local_transform"};
// The joint entries plus actuator, the two outputs and range.
const List kHingeEntries{"actuator", "angle_output", "angular_velocity_output", "kinematically_controlled",
                         "links",    "local_transform", "mate", "range"};
const List kHingeFields{"actuator", "angle_output", "angular_velocity_output", "local_transform", "mate", "range"};
// The hinge entries plus drive_train, which sorts between the outputs and the flag.
const List kFlexibleEntries{"actuator", "angle_output", "angular_velocity_output", "drive_train",
                            "kinematically_controlled", "links", "local_transform", "mate", "range"};
const List kFlexibleFields{"actuator", "angle_output", "angular_velocity_output", "drive_train",
                           "local_transform", "mate", "range"};
// Orders of initialisation that several joints share.
const List kFlexibleInitActuatorFirst{"actuator", "drive_train", "mate", "angle_output",
                                      "angular_velocity_output", "range", "local_transform"};
// Initialisation runs from the most derived class towards the base and passes over a member it has
// already reached. For ElasticFlexibleHingeJoint that gives its narrowed mate, then drive_train
// from FlexibleHingeJoint, then the outputs and range from HingeJoint, whose mate is already done,
// then actuator from ActuatedJoint, and local_transform last.
const List kFlexibleInitMateFirst{"mate", "drive_train", "angle_output", "angular_velocity_output",
                                  "range", "actuator", "local_transform"};
// For the hinge joints that narrow the actuator: it moves to the front, and the order of
// HingeJoint follows without it.
const List kHingeInitActuatorFirst{"actuator", "mate", "angle_output", "angular_velocity_output", "range",
                                   "local_transform"};
// For the elastic position hinges: their own narrowed mate comes first, then the actuator narrowed
// by PositionHingeJoint, then what is left of HingeJoint. The damped class narrows mate once more,
// which does not change the order.
const List kHingeInitMateThenActuator{"mate", "actuator", "angle_output", "angular_velocity_output", "range",
                                      "local_transform"};
// Eleven entries, of which only kinematically_controlled is not an object, so the field list below
// has ten.
const List kDriveEntries{"actuator_input", "gear", "gear_shaft", "gear_torque_output", "hinge_actuator",
                         "kinematically_controlled", "local_transform", "motor_position_output", "motor_shaft",
                         "motor_velocity_output", "sensor"};
const List kDriveFields{"actuator_input", "gear", "gear_shaft", "gear_torque_output", "hinge_actuator",
                        "local_transform", "motor_position_output", "motor_shaft", "motor_velocity_output", "sensor"};
// The order of FlexibleJointDriveTrain, which does not narrow its input: actuator_input comes next
// to last, just before the inherited local_transform.
const List kDriveInit{"motor_shaft", "gear", "gear_shaft", "motor_position_output", "motor_velocity_output",
                      "gear_torque_output", "sensor", "hinge_actuator", "actuator_input", "local_transform"};
// A drive that narrows its input initialises it first, and not again.
const List kNarrowedDriveInit{"actuator_input", "motor_shaft", "gear", "gear_shaft", "motor_position_output",
                              "motor_velocity_output", "gear_torque_output", "sensor", "hinge_actuator",
                              "local_transform"};
// None of these ten holds an object, so the row of HingeJointData has empty field and init lists.
// FlexibleJointData repeats the ten and adds six for gear and motor. There is no pair around the
// main axis, only along it.
const List kHingeDataEntries{"damping_along_cross",     "damping_along_main",     "damping_along_normal",
                             "damping_around_cross",    "damping_around_normal",  "stiffness_along_cross",
                             "stiffness_along_main",    "stiffness_along_normal", "stiffness_around_cross",
                             "stiffness_around_normal"};
// All five members hold objects, so the rows of RigidLink and RigidTriMeshLink use this one list
// for both entries and fields.
const List kLinkEntries{"contact_geometry", "end", "inertia", "kinematics", "start"};
// Twelve entries. The two heights, the two radii and the flag are not objects, which leaves the
// seven names of kCupFields.
const List kCupEntries{"body", "collapsed_height", "collapsed_mounting_connector", "gripper_connector",
                       "kinematically_controlled", "lip_normal", "lip_radius", "local_transform", "mounting_radius",
                       "object_connector", "resting_height", "resting_mounting_connector"};
const List kCupFields{"body", "collapsed_mounting_connector", "gripper_connector", "lip_normal", "local_transform",
                      "object_connector", "resting_mounting_connector"};
// SixDofSuctionCup puts its own seven members in front of this list, so its init order has 14
// names, as many as its object fields.
const List kCupInit{"body", "lip_normal", "gripper_connector", "resting_mounting_connector",
                    "collapsed_mounting_connector", "object_connector", "local_transform"};
// All eight are objects, so the list serves as entries and as fields. The init order in the table
// differs: the four elasticities come first, then the four dampings.
const List kElastoDynamics{"around_lip_normal_damping", "around_lip_normal_elasticity", "around_radial_axis_damping",
                           "around_radial_axis_elasticity", "lip_normal_damping", "lip_normal_elasticity",
                           "radial_axis_damping", "radial_axis_elasticity"};

// Takes the first list by value, so the shared constants stay as they are. It only appends:
// nothing is sorted and a name in both lists would appear twice.
List join(List first, const List& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Key; entries; object fields; the order initialisation first reaches the object members.
const std::vector<DeclaredListing>& declared() {
    // One row per class, in the order of the sorted keys. To write a row for a derived class,
    // merge the inherited names into the sorted entries and fields, but work out the init order
    // from the derived class down to its base, naming each member at its first appearance only.
    // Arrays such as links, suction_cups, hinge_data and sensors belong in the entries and never
    // in the other two lists. Empty braces mean that there is nothing to list, as for VacuumSystem
    // and JointData, which have no entries at all.
    static const std::vector<DeclaredListing> table{
        {"Robotics::EndEffectors::ConstantVacuumSystem", {"vacuum_level"}, {}, {}},
        {"Robotics::EndEffectors::SixDofSuctionCup",
         {"body", "collapsed_elasto_dynamics", "collapsed_height", "collapsed_joint", "collapsed_mounting_connector",
          "geometry", "gripper_connector", "holder_relative_position", "kinematically_controlled", "lip_normal",
          "lip_radius", "local_geometry_axis", "local_transform", "mounting_radius", "object_connector",
          "resting_elasto_dynamics", "resting_height", "resting_joint", "resting_mounting_connector"},
         {"body", "collapsed_elasto_dynamics", "collapsed_joint", "collapsed_mounting_connector", "geometry",
          "gripper_connector", "holder_relative_position", "lip_normal", "local_geometry_axis", "local_transform",
          "object_connector", "resting_elasto_dynamics", "resting_joint", "resting_mounting_connector"},
         join({"geometry", "local_geometry_axis", "holder_relative_position", "collapsed_elasto_dynamics",
               "resting_elasto_dynamics", "collapsed_joint", "resting_joint"},
              kCupInit)},
        {"Robotics::EndEffectors::SixDofSuctionCupJoint",
         {"breakableness", "charges", "damping", "deformation", "enable_snap", "enabled", "slack"},
         {"breakableness", "damping", "deformation", "slack"},
         {"deformation", "damping", "breakableness", "slack"}},
        {"Robotics::EndEffectors::SuctionCup", kCupEntries, kCupFields, kCupInit},
        {"Robotics::EndEffectors::SuctionCupElastoDynamics", kElastoDynamics, kElastoDynamics,
         {"lip_normal_elasticity", "radial_axis_elasticity", "around_lip_normal_elasticity",
          "around_radial_axis_elasticity", "lip_normal_damping", "radial_axis_damping", "around_lip_normal_damping",
          "around_radial_axis_damping"}},
        {"Robotics::EndEffectors::VacuumGripper",
         {"activated", "suction_cups", "vacuum_system"},
         {"vacuum_system"},
         {"vacuum_system"}},
        {"Robotics::EndEffectors::VacuumSystem", {}, {}, {}},
        {"Robotics::Joints::ActuatedJoint",
         {"actuator", "kinematically_controlled", "links", "local_transform", "mate"},
         {"actuator", "local_transform", "mate"},
         {"actuator", "mate", "local_transform"}},
        {"Robotics::Joints::AngularVelocityDriveTrain", kDriveEntries, kDriveFields, kNarrowedDriveInit},
        {"Robotics::Joints::DampedElasticFlexibleHingeJoint", kFlexibleEntries, kFlexibleFields,
         kFlexibleInitMateFirst},
        {"Robotics::Joints::DampedElasticFlexibleTorqueJoint", kFlexibleEntries, kFlexibleFields,
         kFlexibleInitActuatorFirst},
        {"Robotics::Joints::DampedElasticFlexibleVelocityJoint", kFlexibleEntries, kFlexibleFields,
         kFlexibleInitActuatorFirst},
        {"Robotics::Joints::DampedElasticPositionHingeJoint", kHingeEntries, kHingeFields, kHingeInitMateThenActuator},
        {"Robotics::Joints::ElasticFlexibleHingeJoint", kFlexibleEntries, kFlexibleFields, kFlexibleInitMateFirst},
        {"Robotics::Joints::ElasticPositionHingeJoint", kHingeEntries, kHingeFields, kHingeInitMateThenActuator},
        {"Robotics::Joints::FixedJoint", kJointEntries, kJointFields, kJointInit},
        {"Robotics::Joints::FlexibleHingeJoint", kFlexibleEntries, kFlexibleFields,
         {"drive_train", "mate", "angle_output", "angular_velocity_output", "range", "actuator", "local_transform"}},
        {"Robotics::Joints::FlexibleJointData",
         {"damping_along_cross", "damping_along_main", "damping_along_normal", "damping_around_cross",
          "damping_around_normal", "gear_inertia", "gear_ratio", "max_motor_torque", "motor_damping",
          "motor_inertia", "motor_stiffness", "stiffness_along_cross", "stiffness_along_main",
          "stiffness_along_normal", "stiffness_around_cross", "stiffness_around_normal"},
         {},
         {}},
        {"Robotics::Joints::FlexibleJointDriveTrain", kDriveEntries, kDriveFields, kDriveInit},
        {"Robotics::Joints::FlexibleTorqueJoint", kFlexibleEntries, kFlexibleFields, kFlexibleInitActuatorFirst},
        {"Robotics::Joints::FlexibleVelocityJoint", kFlexibleEntries, kFlexibleFields, kFlexibleInitActuatorFirst},
        {"Robotics::Joints::HingeJoint", kHingeEntries, kHingeFields,
         {"mate", "angle_output", "angular_velocity_output", "range", "actuator", "local_transform"}},
        {"Robotics::Joints::HingeJointData", kHingeDataEntries, {}, {}},
        {"Robotics::Joints::Joint", kJointEntries, kJointFields, kJointInit},
        {"Robotics::Joints::JointData", {}, {}, {}},
        {"Robotics::Joints::PositionHingeJoint", kHingeEntries, kHingeFields, kHingeInitActuatorFirst},
        {"Robotics::Joints::TorqueDriveTrain", kDriveEntries, kDriveFields, kNarrowedDriveInit},
        {"Robotics::Joints::TorqueHingeJoint", kHingeEntries, kHingeFields, kHingeInitActuatorFirst},
        {"Robotics::Joints::VelocityHingeJoint", kHingeEntries, kHingeFields, kHingeInitActuatorFirst},
        {"Robotics::Links::LinkData",
         {"end_main_axis", "end_normal", "end_position", "inertia", "start_main_axis", "start_normal",
          "start_position"},
         {"end_main_axis", "end_normal", "end_position", "inertia", "start_main_axis", "start_normal",
          "start_position"},
         {"inertia", "start_position", "start_main_axis", "start_normal", "end_position", "end_main_axis",
          "end_normal"}},
        {"Robotics::Links::RigidBoxLink",
         {"arrow", "contact_geometry", "end", "geometry", "inertia", "kinematics", "start"},
         {"arrow", "contact_geometry", "end", "geometry", "inertia", "kinematics", "start"},
         {"geometry", "arrow", "start", "end", "contact_geometry", "inertia", "kinematics"}},
        {"Robotics::Links::RigidLink", kLinkEntries, kLinkEntries,
         {"start", "end", "contact_geometry", "inertia", "kinematics"}},
        {"Robotics::Links::RigidTriMeshLink", kLinkEntries, kLinkEntries,
         {"contact_geometry", "start", "end", "inertia", "kinematics"}},
        {"Robotics::Robots::Robot", {"kinematically_controlled", "local_transform"}, {"local_transform"},
         {"local_transform"}},
        {"Robotics::Robots::SerialManipulatorData", {"hinge_data", "link_data"}, {}, {}},
        {"Robotics::Robots::SixAxisSerialManipulator",
         {"data", "joint1", "joint2", "joint3", "joint4", "joint5", "joint6", "kinematically_controlled", "link1",
          "link2", "link3", "link4", "link5", "link6", "local_transform"},
         {"data", "joint1", "joint2", "joint3", "joint4", "joint5", "joint6", "link1", "link2", "link3", "link4",
          "link5", "link6", "local_transform"},
         {"data", "link1", "link2", "link3", "link4", "link5", "link6", "joint1", "joint2", "joint3", "joint4",
          "joint5", "joint6", "local_transform"}},
        {"Robotics::Signals::RobotInput", {"reference_id", "targets", "type"}, {}, {}},
        {"Robotics::Signals::RobotInputSignal", {"control_events", "target", "values"}, {"target"}, {"target"}},
        {"Robotics::Signals::RobotOutput", {"joint_sources", "object_sources", "sensors", "type"}, {}, {}},
        {"Robotics::Signals::RobotOutputSignal",
         {"angles", "angular_velocities", "object_values", "sensor_values", "source", "torques"},
         {"source"},
         {"source"}},
        {"Robotics::Signals::Sensor", {"outputs", "reference_id"}, {}, {}},
        {"Robotics::Signals::SensorValues", {"name", "values"}, {}, {}},
        {"Robotics::Signals::VacuumGripperStateInput",
         {"reference_id", "type", "vacuum_gripper"},
         {"vacuum_gripper"},
         {"vacuum_gripper"}},
    };
    return table;
}

// Both sides are counted, so a class added to the bundle without a row, or a row left behind after
// its class is gone, fails here with a plain number.
TEST(RoboticsScheme, CoversTheFortyThreeClassesOfTheBundle) {
    EXPECT_EQ(Robotics_generated_classes().size(), 43u);
    EXPECT_EQ(declared().size(), 43u);
}

TEST(RoboticsScheme, GenericChecksHoldForEveryClass) { checkAll(roboticsClasses()); }

TEST(RoboticsScheme, ListingsAndInitialisationFollowTheDeclarations) {
    KorvoBundleTest::checkDeclaredListings(roboticsClasses(), declared());
}

TEST(RoboticsScheme, TypeListsRunThroughEveryBaseAcrossBundles) {
    // Each list runs from Korvo::Core::Object to the class itself and is compared as a whole, so a
    // missing, extra or swapped base fails. The longest has ten names and shows that
    // DampedElasticFlexibleTorqueJoint descends from the damped elastic hinge joint and not from
    // FlexibleTorqueJoint. Changes made to FlexibleTorqueJoint alone therefore do not reach it.
    const std::vector<std::pair<std::string, List>> cases{
        {"Robotics::Joints::HingeJoint",
         {"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System", "Korvo::Robotics::Joints::Joint",
          "Korvo::Robotics::Joints::ActuatedJoint", "Korvo::Robotics::Joints::HingeJoint"}},
        {"Robotics::Joints::DampedElasticFlexibleTorqueJoint",
         {"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System", "Korvo::Robotics::Joints::Joint",
          "Korvo::Robotics::Joints::ActuatedJoint", "Korvo::Robotics::Joints::HingeJoint",
          "Korvo::Robotics::Joints::FlexibleHingeJoint", "Korvo::Robotics::Joints::ElasticFlexibleHingeJoint",
          "Korvo::Robotics::Joints::DampedElasticFlexibleHingeJoint",
          "Korvo::Robotics::Joints::DampedElasticFlexibleTorqueJoint"}},
        {"Robotics::Links::RigidTriMeshLink",
         {"Korvo::Core::Object", "Korvo::Physics::Bodies::Body", "Korvo::Physics3D::Bodies::Body",
          "Korvo::Physics3D::Bodies::RigidBody", "Korvo::Robotics::Links::RigidLink",
          "Korvo::Robotics::Links::RigidTriMeshLink"}},
        {"Robotics::EndEffectors::SixDofSuctionCup",
         {"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System",
          "Korvo::Physics3D::StructuralComponent", "Korvo::Robotics::EndEffectors::SuctionCup",
          "Korvo::Robotics::EndEffectors::SixDofSuctionCup"}},
        {"Robotics::EndEffectors::SixDofSuctionCupJoint",
         {"Korvo::Core::Object", "Korvo::Physics::Interactions::Interaction", "Korvo::Physics3D::Interactions::Mate",
          "Korvo::Physics3D::Interactions::Lock", "Korvo::Robotics::EndEffectors::SixDofSuctionCupJoint"}},
        {"Robotics::Signals::VacuumGripperStateInput",
         {"Korvo::Core::Object", "Korvo::Physics::Signals::Input", "Korvo::Robotics::Signals::VacuumGripperStateInput"}},
        {"Robotics::Signals::RobotOutputSignal",
         {"Korvo::Core::Object", "Korvo::Physics::Signals::OutputSignal",
          "Korvo::Robotics::Signals::RobotOutputSignal"}},
    };
    for (const auto& [key, types] : cases) {
        EXPECT_EQ(make(key)->getTypeList(), types) << key;
    }
}

// One write through the dynamic interface: an object made from the key in value is assigned to the
// named member of an object made from the key in holder.
struct NarrowingCase {
    const char* holder;
    const char* member;
    const char* value;  // a registered key
    // True when the member reads back as that same object, false when it reads back as undefined.
    bool kept;
};

TEST(RoboticsScheme, MembersTakeOnlyTheirNarrowedClass) {
    // Many cases come in pairs that differ in one part. A subclass of the wanted class is taken:
    // ElasticPositionHingeJoint accepts a DampedElasticHinge. A base of it is refused:
    // DampedElasticPositionHingeJoint does not accept an ElasticHinge. Equal short names do not
    // help: TorqueHingeJoint takes the TorqueMotor of Physics3D and refuses the one of DriveTrain,
    // while FlexibleTorqueJoint does the reverse.
    const std::vector<NarrowingCase> cases{
        {"Robotics::Joints::HingeJoint", "mate", "Physics3D::Interactions::Hinge", true},
        {"Robotics::Joints::HingeJoint", "mate", "Physics3D::Interactions::Lock", false},
        {"Robotics::Joints::FixedJoint", "mate", "Physics3D::Interactions::Lock", true},
        {"Robotics::Joints::FixedJoint", "mate", "Physics3D::Interactions::Hinge", false},
        {"Robotics::Joints::Joint", "mate", "Physics3D::Interactions::Prismatic", true},
        {"Robotics::Joints::ElasticFlexibleHingeJoint", "mate", "Physics3D::Interactions::Hinge", false},
        {"Robotics::Joints::ElasticPositionHingeJoint", "mate", "Physics3D::Interactions::DampedElasticHinge", true},
        {"Robotics::Joints::DampedElasticPositionHingeJoint", "mate", "Physics3D::Interactions::ElasticHinge", false},
        {"Robotics::Joints::FlexibleTorqueJoint", "actuator", "Physics3D::Interactions::TorqueMotor", false},
        {"Robotics::Joints::FlexibleTorqueJoint", "actuator", "DriveTrain::TorqueMotor", true},
        {"Robotics::Joints::TorqueHingeJoint", "actuator", "Physics3D::Interactions::TorqueMotor", true},
        {"Robotics::Joints::TorqueHingeJoint", "actuator", "DriveTrain::TorqueMotor", false},
        {"Robotics::Joints::FlexibleHingeJoint", "actuator", "Physics3D::Interactions::TorqueMotor", true},
        {"Robotics::Joints::DampedElasticFlexibleHingeJoint", "actuator", "DriveTrain::TorqueMotor", true},
        {"Robotics::Joints::FlexibleVelocityJoint", "actuator", "Physics1D::Interactions::RotationalVelocityMotor", true},
        {"Robotics::Joints::VelocityHingeJoint", "actuator", "Physics1D::Interactions::RotationalVelocityMotor", false},
        {"Robotics::Joints::PositionHingeJoint", "actuator", "Physics3D::Interactions::TorsionSpring", true},
        {"Robotics::Joints::FlexibleHingeJoint", "drive_train", "Robotics::Joints::AngularVelocityDriveTrain", true},
        {"Robotics::Joints::FlexibleVelocityJoint", "drive_train", "Robotics::Joints::AngularVelocityDriveTrain", true},
        {"Robotics::Joints::FlexibleTorqueJoint", "drive_train", "Robotics::Joints::AngularVelocityDriveTrain", false},
        {"Robotics::Joints::AngularVelocityDriveTrain", "actuator_input", "DriveTrain::Signals::TorqueMotorInput", false},
        {"Robotics::Joints::FlexibleJointDriveTrain", "actuator_input", "DriveTrain::Signals::TorqueMotorInput", true},
        {"Robotics::Links::RigidLink", "contact_geometry", "Physics3D::Charges::Box", true},
        {"Robotics::Links::RigidTriMeshLink", "contact_geometry", "Physics3D::Charges::Box", false},
        {"Robotics::Links::RigidTriMeshLink", "contact_geometry", "Physics3D::Charges::ExternalTriMeshGeometry", true},
        {"Robotics::Links::RigidBoxLink", "arrow", "Physics3D::Charges::Cylinder", false},
        {"Robotics::Robots::SixAxisSerialManipulator", "joint3", "Robotics::Joints::FixedJoint", false},
        {"Robotics::Robots::SixAxisSerialManipulator", "joint1", "Robotics::Joints::PositionHingeJoint", true},
        {"Robotics::Robots::SixAxisSerialManipulator", "link2", "Robotics::Links::RigidBoxLink", true},
        {"Robotics::EndEffectors::SixDofSuctionCupJoint", "deformation",
         "Physics3D::Interactions::Deformation::DefaultLockDeformation", false},
        {"Robotics::EndEffectors::SixDofSuctionCupJoint", "damping",
         "Physics3D::Interactions::Damping::LockMechanicalDamping", true},
        {"Robotics::Signals::VacuumGripperStateInput", "vacuum_gripper", "Robotics::EndEffectors::VacuumGripper", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + "." + c.member + " <- " + c.value);
        // Both objects are new for each case, so what the member reads afterwards can only come
        // from the one write below.
        auto holder = make(c.holder);
        auto value = make(c.value);
        // The holder is known here only as an Object, so the call is dispatched to its own class,
        // and the narrowest declaration of the member decides. A refused value raises no error.
        holder->setDynamic(c.member, object(value));
        EXPECT_EQ(holder->getDynamic(c.member), c.kept ? object(value) : Any());
        // A refused value must not turn up as a dynamic member beside the declared one either. For
        // mate the name looked up is ~mate.
        EXPECT_TRUE(holder->getDynamic("~" + std::string(c.member)).isUndefined()) << "no dynamic member appeared";
    }
}

// Narrowing changes the type that a getter returns, not where the object is kept. The test writes
// at one level of the hierarchy and reads at others, naming the class in the call to bypass
// virtual dispatch.
TEST(RoboticsScheme, ANarrowedMemberIsTheOneSlotOfItsDeclaringClass) {
    Joints::DampedElasticFlexibleTorqueJoint joint;
    auto hinge = std::make_shared<P3::Interactions::DampedElasticHinge>();
    auto motor = std::make_shared<Korvo::DriveTrain::TorqueMotor>();
    auto drive = std::make_shared<Joints::TorqueDriveTrain>();
    joint.setDynamic("mate", object(hinge));
    joint.setDynamic("actuator", object(motor));
    joint.setDynamic("drive_train", object(drive));
    // The same pointer has to come back at the narrowed level and at the two wider ones below. If
    // a subclass had a slot of its own, the wider getters would return null here.
    EXPECT_EQ(joint.mate(), hinge);
    EXPECT_EQ(joint.Joints::HingeJoint::mate(), hinge);
    EXPECT_EQ(joint.Joints::Joint::mate(), hinge);
    EXPECT_EQ(joint.Joints::ActuatedJoint::actuator(), motor);
    EXPECT_EQ(joint.Joints::FlexibleHingeJoint::drive_train(), drive);
    // The objects come in the alphabetical order of the fields: actuator, angle_output,
    // angular_velocity_output, drive_train, local_transform, mate, range. The hinge appears once
    // although several classes of the chain declare mate, and the members that were never set are
    // null.
    EXPECT_EQ(objectFields(joint), (Objects{motor, nullptr, nullptr, drive, nullptr, hinge, nullptr}));

    // A plain hinge stored through Joint's level reads empty through every narrower one.
    joint.Joints::Joint::setDynamic("mate", object(std::make_shared<P3::Interactions::Hinge>()));
    // The write above named Joint, whose mate may be of any kind, so the plain hinge went into the
    // shared slot. The narrower getters test the class when they read, and a Hinge is not a
    // DampedElasticHinge.
    EXPECT_EQ(joint.mate(), nullptr);
    EXPECT_EQ(joint.Joints::ElasticFlexibleHingeJoint::mate(), nullptr);
    // HingeJoint asks for no more than a Hinge, so it still sees the object. This shows that the
    // slot is filled and that only the narrower reads come back empty.
    EXPECT_NE(joint.Joints::HingeJoint::mate(), nullptr);
    // The dynamic read goes through the joint's own class and so agrees with its typed getter:
    // null there is undefined here.
    EXPECT_TRUE(joint.getDynamic("mate").isUndefined());

    Korvo::Robotics::EndEffectors::SixDofSuctionCupJoint lock;
    auto damping = std::make_shared<P3::Interactions::Damping::LockMechanicalDamping>();
    lock.setDynamic("damping", object(damping));
    // The same rule in another bundle: damping is written through SixDofSuctionCupJoint and read
    // through its bases Lock and Mate, which have to return the same object.
    EXPECT_EQ(lock.P3::Interactions::Lock::damping(), damping);
    EXPECT_EQ(lock.P3::Interactions::Mate::damping(), damping);
    // In contrast to the write through Joint above, this one goes through the narrowing class,
    // which checks the value before it is stored. Even the wide getter of Mate then finds nothing.
    lock.setDynamic("deformation", object(std::make_shared<P3::Interactions::Deformation::DefaultLockDeformation>()));
    EXPECT_EQ(lock.P3::Interactions::Mate::deformation(), nullptr) << "too wide: the shared slot is left empty";
}

// Initialisation follows the object fields of a class. A member that holds an array is not one of
// them, so its elements are not initialised through their holder and need a call from elsewhere.
TEST(RoboticsScheme, MemberInitialisationReachesEachObjectOnceAndArraysNever) {
    Joints::HingeJoint joint;
    auto hinge = std::make_shared<P3::Interactions::Hinge>();
    auto link = std::make_shared<Korvo::Robotics::Links::RigidLink>();
    joint.setDynamic("mate", object(hinge));
    // The array is an Any holding a vector of Any, with each link wrapped by itself.
    joint.setDynamic("links", Any(std::vector<Any>{object(link)}));
    // The hinge is the only object field set here. The outputs, the range, the actuator and the
    // transform are empty, and initialisation has to pass over them.
    joint.triggerOnInit();
    EXPECT_TRUE(hinge->isInitialized());
    EXPECT_FALSE(link->isInitialized()) << "links are held in an array";
    EXPECT_TRUE(joint.isInitialized());

    Korvo::Robotics::EndEffectors::VacuumGripper gripper;
    auto cup = std::make_shared<Korvo::Robotics::EndEffectors::SuctionCup>();
    gripper.setDynamic("suction_cups", Any(std::vector<Any>{object(cup), object(hinge)}));
    // Elements are narrowed one by one. The hinge is no SuctionCup, so a null stands in its place:
    // length and positions are kept, and a caller has to expect null elements.
    EXPECT_EQ(gripper.suction_cups(), (std::vector<std::shared_ptr<Korvo::Robotics::EndEffectors::SuctionCup>>{cup, nullptr}));
    gripper.triggerOnInit();
    // The only object field of the gripper is vacuum_system, which is not set, so this call
    // reaches no other object.
    EXPECT_FALSE(cup->isInitialized());
}

}  // namespace
