// What Robotics_register_factories enters into a context and into the
// process-wide method tables, and in which order.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bundles/Robotics/Robotics.h"
#include "bundles/tests/KeysOf.h"

namespace {

using Korvo::Core::EvaluatorContext;
using KorvoBundleTest::keysOf;

// Sorted as std::string compares, so a name that begins another one comes first: HingeJoint before
// HingeJointData. The order matters, because expectedOrder walks this list and its result is
// compared element by element with the registration order. A new class has to go in at its sorted
// place.
const std::vector<std::string> kFactories{
    "Robotics::EndEffectors::ConstantVacuumSystem",   "Robotics::EndEffectors::SixDofSuctionCup",
    "Robotics::EndEffectors::SixDofSuctionCupJoint",  "Robotics::EndEffectors::SuctionCup",
    "Robotics::EndEffectors::SuctionCupElastoDynamics", "Robotics::EndEffectors::VacuumGripper",
    "Robotics::EndEffectors::VacuumSystem",           "Robotics::Joints::ActuatedJoint",
    "Robotics::Joints::AngularVelocityDriveTrain",    "Robotics::Joints::DampedElasticFlexibleHingeJoint",
    "Robotics::Joints::DampedElasticFlexibleTorqueJoint", "Robotics::Joints::DampedElasticFlexibleVelocityJoint",
    "Robotics::Joints::DampedElasticPositionHingeJoint", "Robotics::Joints::ElasticFlexibleHingeJoint",
    "Robotics::Joints::ElasticPositionHingeJoint",    "Robotics::Joints::FixedJoint",
    "Robotics::Joints::FlexibleHingeJoint",           "Robotics::Joints::FlexibleJointData",
    "Robotics::Joints::FlexibleJointDriveTrain",      "Robotics::Joints::FlexibleTorqueJoint",
    "Robotics::Joints::FlexibleVelocityJoint",        "Robotics::Joints::HingeJoint",
    "Robotics::Joints::HingeJointData",               "Robotics::Joints::Joint",
    "Robotics::Joints::JointData",                    "Robotics::Joints::PositionHingeJoint",
    "Robotics::Joints::TorqueDriveTrain",             "Robotics::Joints::TorqueHingeJoint",
    "Robotics::Joints::VelocityHingeJoint",           "Robotics::Links::LinkData",
    "Robotics::Links::RigidBoxLink",                  "Robotics::Links::RigidLink",
    "Robotics::Links::RigidTriMeshLink",              "Robotics::Robots::Robot",
    "Robotics::Robots::SerialManipulatorData",        "Robotics::Robots::SixAxisSerialManipulator",
    "Robotics::Signals::RobotInput",                  "Robotics::Signals::RobotInputSignal",
    "Robotics::Signals::RobotOutput",                 "Robotics::Signals::RobotOutputSignal",
    "Robotics::Signals::Sensor",                      "Robotics::Signals::SensorValues",
    "Robotics::Signals::VacuumGripperStateInput"};

// The natives, each right after the factory of its class.
const std::vector<std::pair<std::string, std::vector<std::string>>> kNatives{
    {"Robotics::Signals::RobotInput", {"member Robotics::Signals::RobotInput::process"}},
    {"Robotics::Signals::RobotInputSignal",
     {"static Robotics::Signals::RobotInputSignal::create", "static Robotics::Signals::RobotInputSignal::fromValues"}},
    {"Robotics::Signals::RobotOutput", {"member Robotics::Signals::RobotOutput::process"}},
    {"Robotics::Signals::RobotOutputSignal", {"static Robotics::Signals::RobotOutputSignal::create"}},
    {"Robotics::Signals::SensorValues", {"static Robotics::Signals::SensorValues::create"}},
};

// The four static entries of kNatives without their prefix. The two process members are left out
// because they go into the method tables of their classes, not into the context.
const std::set<std::string> kStatics{
    "Robotics::Signals::RobotInputSignal::create", "Robotics::Signals::RobotInputSignal::fromValues",
    "Robotics::Signals::RobotOutputSignal::create", "Robotics::Signals::SensorValues::create"};

// Builds the flat list that registration should report: one factory line per key, followed at once
// by the natives of that class. For RobotInputSignal this gives its factory line, then create,
// then fromValues. An owner in kNatives that matches no key adds nothing, and the count of 49
// would then come out too low.
std::vector<std::string> expectedOrder() {
    std::vector<std::string> order;
    for (const auto& key : kFactories) {
        order.push_back("factory " + key);
        for (const auto& [owner, natives] : kNatives) {
            if (owner == key) {
                order.insert(order.end(), natives.begin(), natives.end());
            }
        }
    }
    return order;
}

TEST(RoboticsRegistration, RegistersFortyThreeFactoriesAndSixNativesInTheirOrder) {
    EXPECT_EQ(kFactories.size(), 43u);
    EXPECT_TRUE(std::is_sorted(kFactories.begin(), kFactories.end()));
    // 43 factory lines plus 1 + 2 + 1 + 1 + 1 natives.
    EXPECT_EQ(expectedOrder().size(), 49u);
    EXPECT_EQ(Robotics_registration_order(), expectedOrder());
}

TEST(RoboticsRegistration, FillsTheContextAndOnlyTheTwoProcessTables) {
    EvaluatorContext context;
    Robotics_register_factories(&context);
    EXPECT_EQ(keysOf(context.factories), std::set<std::string>(kFactories.begin(), kFactories.end()));
    EXPECT_EQ(keysOf(context.staticMethods), kStatics);
    EXPECT_TRUE(context.binaryOperatorMethods.empty());
    EXPECT_TRUE(context.unaryOperatorMethods.empty());
    // The method tables belong to the classes and outlive a context, so an earlier test in the
    // same process may have filled them already. The sets are compared by key, which holds either
    // way.
    for (const auto& info : Robotics_generated_classes()) {
        bool processes = info.key == "Robotics::Signals::RobotInput" || info.key == "Robotics::Signals::RobotOutput";
        EXPECT_EQ(keysOf(*info.methods), processes ? std::set<std::string>{"process"} : std::set<std::string>{})
            << info.key;
    }
}

TEST(RoboticsRegistration, SecondContextGetsTheSameEntriesAndTheTablesKeepOneEach) {
    EvaluatorContext first;
    Robotics_register_factories(&first);
    EvaluatorContext second;
    Robotics_register_factories(&second);
    // Whole entries are compared, so the second context must get the same values under its keys
    // and not just the same keys.
    EXPECT_EQ(second.factories, first.factories);
    EXPECT_EQ(second.staticMethods, first.staticMethods);
    // By now both tables have been through at least two registrations, and process must still
    // stand in each of them once.
    EXPECT_EQ(Korvo::Robotics::Signals::RobotInput::methodTable().size(), 1u);
    EXPECT_EQ(Korvo::Robotics::Signals::RobotOutput::methodTable().size(), 1u);
}

TEST(RoboticsRegistration, FactoriesMakeObjectsOfTheClassTheirKeyNames) {
    EvaluatorContext context;
    Robotics_register_factories(&context);
    for (const auto& key : kFactories) {
        // The type list ends with the object's own class, so a key wired to the factory of another
        // class fails here even though the key checks above would pass. For
        // Robotics::Links::RigidLink the last entry has to be Korvo::Robotics::Links::RigidLink.
        EXPECT_EQ(context.factories.at(key)()->getTypeList().back(), "Korvo::" + key);
    }
}

}  // namespace
