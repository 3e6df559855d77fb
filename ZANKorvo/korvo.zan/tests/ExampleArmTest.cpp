// The example arm end to end: loaded through load_korvo_file along bundles/,
// added to a simulation and stepped. Its motors turn their hinges at their
// speeds, and two loads of it give the same engine scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/Constraint1DOF.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;
const std::string arm = std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo";

// A loaded model in a simulation of its own.
struct Scene {
    Scene() : result(KorvoZan::load_korvo_file(simulation.get(), arm, bundles)) {
        simulation->add(result.assembly());
    }
    void step(int steps) {
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }
    zan::Constraint1DOF* joint(const std::string& name) const {
        return dynamic_cast<zan::Constraint1DOF*>(result.assembly()->getConstraint(name));
    }
    std::vector<std::string> jointNames() const {
        std::vector<std::string> names;
        for (const auto& constraint : result.assembly()->getConstraints()) {
            names.push_back(constraint->getName().str());
        }
        return names;
    }
    // Every body's position and rotation, as bits.
    std::vector<std::uint64_t> poseBits() const {
        std::vector<std::uint64_t> bits;
        for (const auto& body : result.assembly()->getRigidBodies()) {
            const zan::AffineMatrix4x4 pose = body->getFrame()->getMatrix();
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 4; ++column) {
                    const double value = pose(row, column);
                    std::uint64_t word;
                    std::memcpy(&word, &value, sizeof word);
                    bits.push_back(word);
                }
            }
        }
        return bits;
    }

    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result;
};

TEST(ExampleArm, LoadsWithoutErrorsAndItsMotorsTurnTheJointsAtTheirSpeeds) {
    Scene scene;
    ASSERT_TRUE(scene.result.errors().empty());
    EXPECT_THAT(scene.jointNames(), testing::ElementsAre("Arm.yaw", "Arm.shoulder", "Arm.elbow", "Arm.mount"));
    const double start = scene.joint("Arm.elbow")->getAngle();
    scene.step(60);
    // One second at 0.6, 0 and -0.1 rad/s.
    EXPECT_NEAR(scene.joint("Arm.yaw")->getAngle(), 0.6, 0.01);
    EXPECT_NEAR(scene.joint("Arm.shoulder")->getAngle(), 0.0, 0.01);
    EXPECT_NEAR(scene.joint("Arm.elbow")->getAngle() - start, -0.1, 0.01);
    // The forearm has reached the crate and pushes it over the ground.
    scene.step(60);
    const zan::Vec3 crate = scene.result.assembly()->getRigidBody("Arm.crate")->getPosition();
    EXPECT_LT(crate[0], 0.5);
    EXPECT_GT(crate[1], 0.6);
    EXPECT_NEAR(crate[2], 0.1, 0.01);
}

TEST(ExampleArm, TwoLoadsGiveTheSameSceneBitForBit) {
    Scene first;
    Scene second;
    EXPECT_EQ(first.jointNames(), second.jointNames());
    first.step(100);
    second.step(100);
    EXPECT_EQ(first.poseBits(), second.poseBits());
}

TEST(ExampleArm, ValidatesAndAWrongBundlePathThrowsItsText) {
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    EXPECT_TRUE(KorvoZan::validate_korvofile(simulation.get(), arm, bundles));
    try {
        KorvoZan::load_korvo_file(simulation.get(), arm, bundles + ":no-such-bundles");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No such file or directory \"no-such-bundles\" ");
    }
}

}  // namespace
