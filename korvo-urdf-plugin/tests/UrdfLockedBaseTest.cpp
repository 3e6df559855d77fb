// Robots whose base is bolted to the world hold still at any size: chains of
// links on fixed joints do not give at all, a base without mass carries a
// long chain of hinged links, and a humanoid of 60 links, 27 of them on
// fixed joints, moves as the same robot does with every fixed joint's links
// composed into one by hand, integrated by the exact solver at a tenth of a
// millisecond.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "UrdfFixtures.h"
#include "UrdfHumanoid.h"
#include "zan/EulerAngles.h"
#include "zan/Quat.h"
#include "zanSDK/Assembly.h"

// Named, so that nothing here meets the helpers of the tests compiled in one
// unit with it.
namespace UrdfLockedBaseTest {

using UrdfTest::RobotScene;

const std::string bolt =
    "  <link name=\"world\"/>\n  <joint name=\"bolt\" type=\"fixed\"><parent link=\"world\"/><child "
    "link=\"base\"/><origin xyz=\"0 0 1\"/></joint>\n";

// A cube of 1 kg and 0.1 m.
std::string cube(const std::string& name) {
    return UrdfTest::boxLink(name, 1.0, "0.1 0.1 0.1");
}

// A link of 1 kg without a shape, its centre of mass midway to the next one
// below it.
std::string weight(const std::string& name) {
    return UrdfTest::link(name, "<inertial><origin xyz=\"0 0 -0.05\"/><mass value=\"1\"/><inertia ixx=\"0.001\" "
                                "ixy=\"0\" ixz=\"0\" iyy=\"0.001\" iyz=\"0\" izz=\"0.001\"/></inertial>");
}

std::string linkName(int i) {
    return i == 0 ? "base" : "link" + std::to_string(i);
}

// Each link 0.1 m from the one before, at `step`.
std::string chain(int links, const std::string& type, const std::string& base,
                  std::string (*link)(const std::string&), const std::string& step) {
    std::string text = bolt + base;
    for (int i = 1; i < links; ++i) {
        text += link(linkName(i)) +
                UrdfTest::joint("j" + std::to_string(i), type, linkName(i - 1), linkName(i), step, "0 1 0");
    }
    return UrdfTest::robot(text);
}

// How far each link moved from where it started, in a second.
std::vector<double> movedInASecond(RobotScene& scene, int links) {
    std::vector<zan::Vec3> start;
    for (int i = 0; i < links; ++i) {
        start.push_back(scene.body("Scene." + linkName(i))->getPosition());
    }
    scene.run(1.0);
    std::vector<double> moved;
    for (int i = 0; i < links; ++i) {
        moved.push_back((scene.body("Scene." + linkName(i))->getPosition() - start[i]).length());
    }
    return moved;
}

class UrdfFixedChain : public testing::TestWithParam<int> {};

TEST_P(UrdfFixedChain, ReachingOutLevelFromABoltedBaseGivesNothing) {
    const int links = GetParam();
    RobotScene scene(chain(links, "fixed", cube("base"), cube, "0.1 0 0"), "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const std::vector<double> moved = movedInASecond(scene, links);
    for (int i = 0; i < links; ++i) {
        EXPECT_NEAR(moved[i], 0, 1e-9) << linkName(i);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, UrdfFixedChain, testing::Values(14, 30, 80));

struct HangingCase {
    int hinges;
    double stretch;  // what the solver of the chain's island lets the tip drop
};

class UrdfMasslessBase : public testing::TestWithParam<HangingCase> {};

TEST_P(UrdfMasslessBase, BoltedToTheWorldCarriesAHangingChainOfHingedLinks) {
    const int links = GetParam().hinges + 1;
    RobotScene scene(chain(links, "continuous", "  <link name=\"base\"/>\n", weight, "0 0 -0.1"),
                     "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const std::vector<double> moved = movedInASecond(scene, links);
    EXPECT_NEAR(moved.front(), 0, 1e-9) << "the base";
    EXPECT_NEAR(moved.back(), 0, GetParam().stretch) << "the tip";
}

INSTANTIATE_TEST_SUITE_P(
    Hinges, UrdfMasslessBase,
    testing::Values(
        // 13 hinges and their friction controllers, 78 rows: the exact solver.
        HangingCase{13, 1e-6},
        // Too many rows for the exact solver: the iterative one lets the
        // chain stretch by some centimetres.
        HangingCase{40, 0.1}),
    [](const testing::TestParamInfo<HangingCase>& info) { return std::to_string(info.param.hinges); });

// The humanoid with each link on a fixed joint composed into the moving link
// that carries it: its mass, its centre of mass and its tensor, or its box's
// at 1000 kg/m^3 where it gives no <inertial>. Frames without mass add
// nothing.
using UrdfTest::HumanoidPart;
using UrdfTest::Triple;

zan::Vec3 vec(const Triple& t) {
    return {t[0], t[1], t[2]};
}

// A pose given by xyz and roll, pitch and yaw about the fixed axes.
zan::AffineMatrix4x4 pose(const Triple& xyz, const Triple& rpy) {
    const zan::Quat turn = zan::Quat(rpy[0], zan::Vec3::X_AXIS()) * zan::Quat(rpy[1], zan::Vec3::Y_AXIS()) *
                           zan::Quat(rpy[2], zan::Vec3::Z_AXIS());
    return zan::AffineMatrix4x4(turn, vec(xyz));
}

struct Mass {
    double mass = 0;
    zan::Vec3 centre;  // in the carrying link's frame
    zan::Matrix3x3 tensor = zan::Matrix3x3() * 0.0;  // about the centre, in that frame's axes
};

Mass massOf(const HumanoidPart& part) {
    Mass m;
    if (part.mass > 0) {
        m.mass = part.mass;
        const zan::AffineMatrix4x4 frame = pose(part.cm, part.cmRpy);
        m.centre = frame.getTranslate();
        const zan::Matrix3x3 own(part.moments[0], part.products[0], part.products[1], part.products[0],
                                 part.moments[1], part.products[2], part.products[1], part.products[2],
                                 part.moments[2]);
        m.tensor = frame.get3x3().transpose() * own * frame.get3x3();
    } else {
        const Triple& b = part.box;
        m.mass = 1000 * b[0] * b[1] * b[2];
        m.tensor = zan::Matrix3x3(m.mass / 12 * (b[1] * b[1] + b[2] * b[2]), 0, 0, 0,
                                  m.mass / 12 * (b[0] * b[0] + b[2] * b[2]), 0, 0, 0,
                                  m.mass / 12 * (b[0] * b[0] + b[1] * b[1]));
    }
    return m;
}

// `part` placed by `frame` in the carrier's frame, added to `total`.
void add(Mass& total, const Mass& part, const zan::AffineMatrix4x4& frame) {
    const zan::Vec3 centre = frame.transformPoint(part.centre);
    const zan::Matrix3x3 tensor = frame.get3x3().transpose() * part.tensor * frame.get3x3();
    const double mass = total.mass + part.mass;
    const zan::Vec3 combined = (total.centre * total.mass + centre * part.mass) / mass;
    auto shifted = [](const zan::Matrix3x3& I, double m, const zan::Vec3& d) {
        return I + zan::Matrix3x3(d[1] * d[1] + d[2] * d[2], -d[0] * d[1], -d[0] * d[2], -d[0] * d[1],
                                  d[0] * d[0] + d[2] * d[2], -d[1] * d[2], -d[0] * d[2], -d[1] * d[2],
                                  d[0] * d[0] + d[1] * d[1]) *
                       m;
    };
    total.tensor = shifted(total.tensor, total.mass, total.centre - combined) +
                   shifted(tensor, part.mass, centre - combined);
    total.centre = combined;
    total.mass = mass;
}

// Where the moving link that carries `part` is, and where the part is in it.
const HumanoidPart& carrier(const HumanoidPart& part, const std::map<std::string, const HumanoidPart*>& byName,
                            zan::AffineMatrix4x4& frame) {
    const HumanoidPart* at = &part;
    while (at->fixed) {
        frame = frame * pose(at->xyz, at->rpy);
        at = byName.at(at->parent);
    }
    return *at;
}

std::vector<HumanoidPart> composedHumanoid() {
    const std::vector<HumanoidPart>& parts = UrdfTest::humanoidParts();
    std::map<std::string, const HumanoidPart*> byName;
    for (const HumanoidPart& part : parts) {
        byName[part.name] = &part;
    }
    std::map<std::string, Mass> masses;
    for (const HumanoidPart& part : parts) {
        if (part.fixed) {
            continue;
        }
        masses[part.name] = massOf(part);
    }
    for (const HumanoidPart& part : parts) {
        if (!part.fixed || (part.mass == 0 && part.box == Triple{0, 0, 0})) {
            continue;
        }
        zan::AffineMatrix4x4 frame;
        add(masses[carrier(part, byName, frame).name], massOf(part), frame);
    }
    std::vector<HumanoidPart> composed;
    for (const HumanoidPart& part : parts) {
        if (part.fixed) {
            continue;
        }
        HumanoidPart moving = part;
        if (!part.parent.empty() && byName.at(part.parent)->fixed) {
            // Its joint's origin, in the link that carries its parent.
            zan::AffineMatrix4x4 frame = pose(part.xyz, part.rpy);
            moving.parent = carrier(*byName.at(part.parent), byName, frame).name;
            const zan::EulerAngles rpy(frame.getRotate());
            moving.xyz = {frame(3, 0), frame(3, 1), frame(3, 2)};
            moving.rpy = {rpy.x(), rpy.y(), rpy.z()};
        }
        const Mass& m = masses[part.name];
        moving.mass = m.mass;
        moving.cm = {m.centre[0], m.centre[1], m.centre[2]};
        moving.cmRpy = {0, 0, 0};
        moving.moments = {m.tensor(0, 0), m.tensor(1, 1), m.tensor(2, 2)};
        moving.products = {m.tensor(0, 1), m.tensor(0, 2), m.tensor(1, 2)};
        moving.box = {0, 0, 0};
        composed.push_back(moving);
    }
    return composed;
}

// Every hinge let go at 0.3 rad; contacts off.
std::string humanoidModel() {
    std::string model = "Scene is Robot:\n";
    for (const HumanoidPart& part : UrdfTest::humanoidParts()) {
        if (!part.parent.empty() && !part.fixed) {
            model += "    " + part.name + "_joint.mate.initial_angle: 0.3\n";
        }
    }
    return model;
}

// Each hinge's angle after one second at the time step, by the exact
// solver or by the engine's choice; the pelvis stays where it is bolted.
std::map<std::string, double> anglesAfterASecond(RobotScene& scene, double step, bool direct) {
    EXPECT_TRUE(scene.result.errors().empty()) << scene.printed;
    for (const auto& body : scene.result.assembly()->getRigidBodies()) {
        for (const auto& geometry : body->getGeometries()) {
            geometry->setEnableCollisions(false);
        }
    }
    for (const auto& constraint : scene.simulation->getConstraints()) {
        if (direct) {
            constraint->setSolveType(zan::Constraint::DIRECT);
        }
    }
    scene.simulation->setTimeStep(step);
    const zan::Vec3 pelvis = scene.body("Scene.pelvis")->getPosition();
    for (int i = 0; i < static_cast<int>(std::lround(1.0 / step)); ++i) {
        scene.simulation->stepForward();
    }
    EXPECT_NEAR((scene.body("Scene.pelvis")->getPosition() - pelvis).length(), 0, 1e-9);
    std::map<std::string, double> angles;
    for (const HumanoidPart& part : UrdfTest::humanoidParts()) {
        if (!part.parent.empty() && !part.fixed) {
            const zan::Constraint1DOF* hinge = scene.joint("Scene." + part.name + "_joint.mate");
            EXPECT_NE(hinge, nullptr) << part.name;
            angles[part.name] = hinge ? hinge->getAngle() : std::nan("");
        }
    }
    return angles;
}

// MuJoCo 2.2.2 at the engine's time step of 1/60 s, on the same robot
// (its fixed joints fused, contacts off), ends this far from the reference:
// at most 0.754 rad (a finger that whirls), half its joints within 0.022 rad.
constexpr double mujocoWorst = 0.754;
constexpr double mujocoMedian = 0.022;

TEST(UrdfHumanoid, FollowsItsLinksComposedByHandUnderTheExactSolverAsCloselyAsMuJoCo) {
    RobotScene reference(UrdfTest::humanoidUrdf(composedHumanoid(), true), humanoidModel());
    const std::map<std::string, double> expected = anglesAfterASecond(reference, 1e-4, true);
    RobotScene robot(UrdfTest::humanoidUrdf(true), humanoidModel());
    const std::map<std::string, double> angles = anglesAfterASecond(robot, 1.0 / 60.0, false);
    std::vector<double> errors;
    for (const auto& [joint, angle] : expected) {
        errors.push_back(std::abs(angles.at(joint) - angle));
        EXPECT_LT(errors.back(), mujocoWorst) << joint;
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_LT(errors[errors.size() / 2], mujocoMedian);
}

}  // namespace UrdfLockedBaseTest
