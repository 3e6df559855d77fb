// The example server in a process of its own, asked to reset after its
// model file was broken: it answers the reset, logs why the model does not
// load, serves on the model it had, and ends cleanly on the controller's
// error message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvo.bundle/tests/TempTree.h"
#include "tests/FileContents.h"
#include "tests/ServerProcess.h"
#include "tests/ZimoTestController.h"
#include "zimo/SensorMessage.h"

// Named, as the tests of this folder share one unity source.
namespace ResetToABrokenModel {

namespace fs = std::filesystem;
namespace Wire = zimo::protobuf;
using KorvoExamplesTest::contentsOf;
using KorvoExamplesTest::Controller;
using KorvoExamplesTest::ofKind;
using KorvoExamplesTest::ServerProcess;

// Every joint of the robot arm turning at 0.5 rad/s, the gripper off.
std::string turnEveryJoint() {
    Wire::ControlMessage control;
    control.set_messagetype(Wire::ControlMessageType);
    auto& arm = (*control.mutable_objects())["arm"];
    for (int joint = 0; joint < 6; ++joint) {
        arm.add_angularvelocities(0.5);
    }
    (*arm.mutable_controlevents())["suction"] = false;
    return control.SerializeAsString();
}

TEST(ZimoServer, AResetToAModelThatNoLongerLoadsKeepsServingTheModelItHad) {
    KorvoTest::TempTree tree;
    const fs::path model = tree / "arm.korvo";
    fs::copy_file(fs::path(KORVO_SOURCE_DIR) / "examples/models/robot_arm.korvo", model);
    const std::string endpoint = "ipc://" + (tree / "zimo.ipc").string();
    ServerProcess server(model, endpoint, tree / "server.log");

    Controller controller(endpoint);
    ASSERT_NE(controller.request(ofKind(Wire::HandshakeInitMessageType), 30000), nullptr)
        << contentsOf(tree / "server.log");
    const std::string control = turnEveryJoint();
    std::unique_ptr<zimo::SensorMessage> before;
    for (int step = 0; step < 30; ++step) {
        before = zimo::toSensorMessage(controller.request(control));
        ASSERT_NE(before, nullptr) << "step " << step;
    }

    tree.write("arm.korvo", "Workcell is Physics3D.System:\n    arm is NoSuchRobot\n");
    auto reset = controller.request(ofKind(Wire::ResetMessageType));
    ASSERT_NE(reset, nullptr) << "the reset is answered";
    EXPECT_EQ(reset->messageType(), Wire::ResetMessageType);

    auto after = zimo::toSensorMessage(controller.request(ofKind(Wire::SensorRequestMessageType)));
    ASSERT_NE(after, nullptr) << "the server answers after the failed reset\n" << contentsOf(tree / "server.log");
    EXPECT_EQ(after->simulatedTime(), before->simulatedTime()) << "the model loaded before, where it was";
    EXPECT_EQ(after->angles("arm"), before->angles("arm"));
    auto stepped = zimo::toSensorMessage(controller.request(control));
    ASSERT_NE(stepped, nullptr);
    EXPECT_NEAR(stepped->simulatedTime(), before->simulatedTime() + 1.0 / 60, 1e-9) << "and it still steps";

    EXPECT_EQ(controller.request(ofKind(Wire::ErrorMessageType), 300), nullptr);
    EXPECT_EQ(server.exitStatus(20), 0) << contentsOf(tree / "server.log");
    const std::string log = contentsOf(tree / "server.log");
    EXPECT_NE(log.find("The reset could not load the model again (" + model.string() + " does not load: " +
                       model.string() + ":2:12 Type not found); serving the model loaded before"),
              std::string::npos)
        << log;
}

}  // namespace ResetToABrokenModel
