#pragma once
// Robot descriptions the URDF tests write, and the help to import one into a
// model and load that into a simulation of its own, or to read the document
// the plugin makes of it as model text.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "zan/Constraint1DOF.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

namespace UrdfTest {

// A robot named "r" around the given links and joints.
inline std::string robot(const std::string& body) { return "<robot name=\"r\">\n" + body + "</robot>\n"; }

inline std::string link(const std::string& name, const std::string& inside = "") {
    return "<link name=\"" + name + "\">" + inside + "</link>\n";
}

inline const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

// One link with a box, its centre of mass at its origin.
inline std::string boxLink(const std::string& name, double mass, const std::string& size,
                           const std::string& origin = "0 0 0") {
    return "  <link name=\"" + name + "\">\n    <inertial><origin xyz=\"" + origin + "\"/><mass value=\"" +
           std::to_string(mass) +
           "\"/><inertia ixx=\"0.01\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" iyz=\"0\" izz=\"0.01\"/></inertial>\n"
           "    <collision><origin xyz=\"" +
           origin + "\"/><geometry><box size=\"" + size + "\"/></geometry></collision>\n  </link>\n";
}

inline std::string joint(const std::string& name, const std::string& type, const std::string& parent,
                         const std::string& child, const std::string& xyz, const std::string& axis,
                         const std::string& limit = "", const std::string& rpy = "0 0 0") {
    std::string text = "  <joint name=\"" + name + "\" type=\"" + type + "\">\n    <parent link=\"" + parent +
                       "\"/><child link=\"" + child + "\"/>\n    <origin xyz=\"" + xyz + "\" rpy=\"" + rpy + "\"/>";
    if (!axis.empty()) {
        text += "<axis xyz=\"" + axis + "\"/>";
    }
    if (!limit.empty()) {
        text += "<limit " + limit + "/>";
    }
    return text + "\n  </joint>\n";
}

// A six-axis arm on a heavy base: six revolute joints with limits and
// efforts; the third turns the arm a quarter about y, so that the links
// after it reach out level and weigh on the second and third joints. A tool
// frame without mass sits on a fixed joint at the flange.
inline std::string sixAxisArm() {
    return "<robot name=\"six_axis\">\n" + boxLink("base_link", 20.0, "0.3 0.3 0.1") +
           boxLink("link1", 1.0, "0.1 0.1 0.2", "0 0 0.1") + boxLink("link2", 1.0, "0.05 0.05 0.3", "0 0 0.15") +
           boxLink("link3", 1.0, "0.05 0.05 0.3", "0 0 0.15") + boxLink("link4", 0.5, "0.04 0.04 0.1", "0 0 0.05") +
           boxLink("link5", 0.5, "0.04 0.04 0.1", "0 0 0.05") + boxLink("link6", 0.2, "0.04 0.04 0.04", "0 0 0.02") +
           "  <link name=\"tool0\"/>\n" +
           joint("joint1", "revolute", "base_link", "link1", "0 0 0.05", "0 0 1",
                 "lower=\"-3\" upper=\"3\" effort=\"150\" velocity=\"2\"") +
           joint("joint2", "revolute", "link1", "link2", "0 0 0.2", "0 1 0",
                 "lower=\"-0.5\" upper=\"0.5\" effort=\"150\" velocity=\"2\"") +
           joint("joint3", "revolute", "link2", "link3", "0 0 0.3", "0 1 0",
                 "lower=\"-2\" upper=\"2\" effort=\"100\" velocity=\"2\"", "0 1.5707963267948966 0") +
           joint("joint4", "revolute", "link3", "link4", "0 0 0.3", "0 0 1",
                 "lower=\"-3\" upper=\"3\" effort=\"20\" velocity=\"2\"") +
           joint("joint5", "revolute", "link4", "link5", "0 0 0.1", "0 1 0",
                 "lower=\"-2\" upper=\"2\" effort=\"20\" velocity=\"2\"") +
           joint("joint6", "revolute", "link5", "link6", "0 0 0.1", "0 0 1",
                 "lower=\"-3\" upper=\"3\" effort=\"10\" velocity=\"2\"") +
           joint("flange", "fixed", "link6", "tool0", "0 0 0.04", "") + "</robot>\n";
}

// A box on four wheels that turn on continuous joints about y; the limits
// give only an effort.
inline std::string mobileBase() {
    std::string text = "<robot name=\"rover\">\n" + boxLink("chassis", 10.0, "0.6 0.4 0.1");
    const std::pair<const char*, const char*> wheels[] = {
        {"front_left", "0.2 0.25 0"}, {"front_right", "0.2 -0.25 0"},
        {"rear_left", "-0.2 0.25 0"}, {"rear_right", "-0.2 -0.25 0"}};
    for (const auto& [name, origin] : wheels) {
        text += "  <link name=\"" + std::string(name) +
                "_wheel\">\n    <inertial><mass value=\"1\"/><inertia ixx=\"0.003\" ixy=\"0\" ixz=\"0\" iyy=\"0.005\" "
                "iyz=\"0\" izz=\"0.003\"/></inertial>\n    <collision><origin rpy=\"1.5707963267948966 0 0\"/>"
                "<geometry><cylinder radius=\"0.1\" length=\"0.05\"/></geometry></collision>\n  </link>\n";
        text += joint(std::string(name) + "_axle", "continuous", "chassis", std::string(name) + "_wheel", origin,
                      "0 1 0", "effort=\"20\" velocity=\"10\"");
    }
    return text + "</robot>\n";
}

// A free pendulum: a rod on a revolute joint about y below a kinematic
// mount, with a tool frame and a camera frame without mass on fixed joints
// at its tip, one hanging on the other and turned a quarter about z.
inline std::string pendulumWithTools() {
    return "<robot name=\"pendulum\">\n" + boxLink("mount", 1.0, "0.1 0.1 0.1") +
           "  <link name=\"rod\">\n    <inertial><origin xyz=\"0 0 -0.5\"/><mass value=\"2\"/>"
           "<inertia ixx=\"0.001\" ixy=\"0\" ixz=\"0\" iyy=\"0.001\" iyz=\"0\" izz=\"0.001\"/></inertial>\n  </link>\n"
           "  <link name=\"tool0\"/>\n  <link name=\"camera\"/>\n" +
           joint("swing", "continuous", "mount", "rod", "0 0 -0.05", "0 1 0") +
           joint("tip", "fixed", "rod", "tool0", "0 0 -1", "") +
           joint("lens", "fixed", "tool0", "camera", "0 0 -0.1", "", "", "0 0 1.5707963267948966") +
           "</robot>\n";
}

// The plugin's document of the text, printed as model text; empty when the
// plugin makes none.
inline std::string documentText(const std::string& urdf, const std::string& importName = "",
                                Korvo::Plugins::Urdf::UrdfPlugin* plugin = nullptr) {
    Korvo::Plugins::Urdf::UrdfPlugin ownPlugin;
    Korvo::TokenPath segments;
    if (!importName.empty()) {
        segments = Korvo::TokenPath({Korvo::Token(Korvo::TokenType::Identifier, importName, 1, 1)});
    }
    auto importNode =
        Korvo::Import::create(Korvo::Token(Korvo::TokenType::StringLiteral, "\"robot.urdf\"", 1, 8), segments, {});
    Korvo::ErrorReporter reporter;
    auto document = (plugin ? *plugin : ownPlugin).parse(urdf, importNode, reporter);
    EXPECT_EQ(reporter.getErrorCount(), 0u);
    if (!document) {
        return "";
    }
    Korvo::NodeToStringVisitor printer;
    document->accept(printer);
    document->unbind();
    return printer.getText();
}

// A URDF file and a model that imports it, loaded into a simulation of its
// own and added to it.
class RobotScene {
public:
    // `model` is the model text after the import line; it names the robot
    // `Robot`. `beside` are further files by their paths relative to the
    // URDF file's folder, and their texts.
    RobotScene(const std::string& urdf, const std::string& model,
               const std::vector<std::pair<std::string, std::string>>& beside = {})
        : result(load(urdf, model, beside)) {
        simulation->add(result.assembly());
    }

    void run(double seconds) {
        const int steps = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }
    zan::Constraint1DOF* joint(const std::string& name) const {
        return dynamic_cast<zan::Constraint1DOF*>(result.assembly()->getConstraint(name));
    }
    zan::RigidBody* body(const std::string& name) const { return result.assembly()->getRigidBody(name); }
    // The load's errors as the user reads them, with the files named
    // without their temporary directory.
    std::vector<std::string> errorTexts() const {
        KorvoZan::ZanKorvoErrorFormatter formatter;
        std::vector<std::string> texts;
        const std::string directory = files.root.string() + "/";
        for (const auto& error : result.errors()) {
            std::string text = formatter.format(*error);
            for (auto at = text.find(directory); at != std::string::npos; at = text.find(directory)) {
                text.erase(at, directory.size());
            }
            texts.push_back(text);
        }
        return texts;
    }

    KorvoTest::TempTree files;
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::string printed;  // what the load printed
    KorvoZan::Result result;

private:
    KorvoZan::Result load(const std::string& urdf, const std::string& model,
                          const std::vector<std::pair<std::string, std::string>>& beside) {
        for (const auto& [path, text] : beside) {
            files.write(path, text);
        }
        const auto urdfPath = files.write("robot.urdf", urdf);
        const auto scene = files.write("scene.korvo", "import \"" + urdfPath.string() + "\" as Robot\n" + model);
        testing::internal::CaptureStdout();
        auto loaded = KorvoZan::load_korvo_file(simulation.get(), scene.string(), bundles);
        printed = testing::internal::GetCapturedStdout();
        return loaded;
    }
};

// The mean period of the joint's swing over `seconds` of steps: the time
// between upward zero crossings of its angle, interpolated between steps.
// `eachStep` runs after every step. NaN when it crossed fewer than twice.
template <typename EachStep>
double swingPeriod(RobotScene& scene, const std::string& joint, double seconds, EachStep eachStep) {
    const zan::Constraint1DOF* swing = scene.joint(joint);
    EXPECT_NE(swing, nullptr) << joint;
    if (!swing) {
        return std::nan("");
    }
    const double step = scene.simulation->getTimeStep();
    std::vector<double> crossings;
    double previous = swing->getAngle();
    for (int i = 1; i * step <= seconds + step / 2; ++i) {
        scene.simulation->stepForward();
        const double angle = swing->getAngle();
        if (previous < 0 && angle >= 0) {
            crossings.push_back((i - 1 + previous / (previous - angle)) * step);
        }
        previous = angle;
        eachStep(i);
    }
    if (crossings.size() < 2) {
        return std::nan("");
    }
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

inline double swingPeriod(RobotScene& scene, const std::string& joint, double seconds) {
    return swingPeriod(scene, joint, seconds, [](int) {});
}

}  // namespace UrdfTest
