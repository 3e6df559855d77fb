#pragma once
// A humanoid of 60 links for the tests and the benchmarks: a pelvis with a
// chest bolted on, two legs of seven hinges, two arms of eight (two of them
// fingers), a head on two, and 27 links on fixed joints among them: sensor
// and tool frames without mass (some on one another, some far from their
// link's centre of mass), sensor pads without <inertial> that weigh what
// their box gives, and covers, a battery and the chest with masses and
// tensors of their own, turned against their links. Every hinge is a
// continuous joint (no limits); some joint origins are turned, one finger's
// by half a turn. The parts are given as numbers too, so that a test can
// compose what the fixed joints hold together by hand.

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace UrdfTest {

using Triple = std::array<double, 3>;

struct HumanoidPart {
    std::string name;
    std::string parent;  // empty for the root
    bool fixed;          // on a fixed joint, else on a continuous one
    Triple xyz, rpy;     // the joint's origin in the parent's frame
    Triple axis;
    double mass;         // 0: no <inertial>
    Triple cm, cmRpy;    // the inertial origin
    Triple moments;      // ixx, iyy, izz
    Triple products;     // ixy, ixz, iyz
    Triple box;          // the collision box; all 0: none
};

namespace Internal {

inline std::string triple(const Triple& t) {
    std::ostringstream text;
    text.precision(17);
    text << t[0] << " " << t[1] << " " << t[2];
    return text.str();
}

inline void addSide(std::vector<HumanoidPart>& parts, const std::string& side, double s) {
    const std::string a = side + "_";
    const Triple none{0, 0, 0};
    auto hinge = [&](const std::string& name, const std::string& parent, Triple xyz, Triple rpy, Triple axis,
                     double mass, Triple cm, Triple moments, Triple box) {
        parts.push_back({a + name, parent, false, xyz, rpy, axis, mass, cm, none, moments, none, box});
    };
    auto frame = [&](const std::string& name, const std::string& parent, Triple xyz, Triple rpy) {
        parts.push_back({a + name, a + parent, true, xyz, rpy, none, 0, none, none, none, none, none});
    };
    auto pad = [&](const std::string& name, const std::string& parent, Triple xyz, Triple box) {
        parts.push_back({a + name, a + parent, true, xyz, none, none, 0, none, none, none, none, box});
    };
    // The arm.
    hinge("shoulder_pitch", "chest", {0, s * 0.22, 0.22}, none, {0, 1, 0}, 1.0, {0, s * 0.02, 0},
          {0.002, 0.002, 0.002}, {0.08, 0.08, 0.08});
    hinge("shoulder_roll", a + "shoulder_pitch", {0, s * 0.05, 0}, none, {1, 0, 0}, 0.8, {0, 0, -0.02},
          {0.0015, 0.0015, 0.001}, none);
    hinge("upper_arm", a + "shoulder_roll", {0, 0, -0.05}, none, {0, 0, 1}, 1.8, {0, 0, -0.12},
          {0.012, 0.012, 0.002}, {0.08, 0.08, 0.25});
    hinge("forearm", a + "upper_arm", {0, 0, -0.26}, {0, 0, s * 0.4}, {0, 1, 0}, 1.2, {0.01, 0, -0.11},
          {0.006, 0.006, 0.001}, {0.07, 0.07, 0.22});
    hinge("wrist", a + "forearm", {0, 0, -0.24}, none, {0, 0, 1}, 0.3, {0, 0, -0.01}, {0.0003, 0.0003, 0.0002},
          none);
    hinge("hand", a + "wrist", {0, 0, -0.03}, none, {1, 0, 0}, 0.5, {0, 0, -0.06}, {0.0008, 0.0007, 0.0003},
          {0.08, 0.04, 0.1});
    hinge("finger_a", a + "hand", {0.03, 0, -0.11}, {3.141592653589793, 0, 0}, {0, 1, 0}, 0.05, {0, 0, 0.02},
          {1.2e-5, 1.2e-5, 3e-6}, {0.015, 0.02, 0.05});
    hinge("finger_b", a + "hand", {-0.03, 0, -0.11}, none, {0, 1, 0}, 0.05, {0, 0, -0.02}, {1.2e-5, 1.2e-5, 3e-6},
          {0.015, 0.02, 0.05});
    pad("ft_sensor", "wrist", {0, 0, -0.02}, {0.05, 0.05, 0.02});
    frame("palm", "hand", {0, 0, -0.08}, none);
    frame("tool0", "palm", {0, 0, -0.05}, {0, 1.5707963267948966, 0});
    frame("wrist_camera", "forearm", {0.05, 0, -0.2}, {0, 0, 0.7});
    pad("pad_a", "finger_a", {0, 0, 0.04}, {0.01, 0.02, 0.02});
    pad("pad_b", "finger_b", {0, 0, -0.04}, {0.01, 0.02, 0.02});
    // The leg.
    hinge("hip_yaw", "pelvis", {0, s * 0.1, -0.08}, none, {0, 0, 1}, 1.0, {0, 0, -0.02}, {0.002, 0.002, 0.002},
          none);
    hinge("hip_roll", a + "hip_yaw", {0, 0, -0.05}, none, {1, 0, 0}, 1.0, {0, 0, -0.02}, {0.002, 0.002, 0.002},
          none);
    hinge("thigh", a + "hip_roll", {0, 0, -0.05}, none, {0, 1, 0}, 4.0, {0, 0, -0.18}, {0.05, 0.05, 0.008},
          {0.12, 0.12, 0.38});
    hinge("shin", a + "thigh", {0, 0, -0.4}, none, {0, 1, 0}, 3.0, {0, 0, -0.18}, {0.035, 0.035, 0.005},
          {0.1, 0.1, 0.38});
    hinge("ankle", a + "shin", {0, 0, -0.4}, {0, 0.2, 0}, {0, 1, 0}, 0.4, {0, 0, -0.01}, {0.0004, 0.0004, 0.0004},
          none);
    hinge("foot", a + "ankle", {0, 0, -0.04}, none, {1, 0, 0}, 1.0, {0.03, 0, -0.03}, {0.001, 0.004, 0.004},
          {0.22, 0.1, 0.04});
    hinge("toe", a + "foot", {0.12, 0, -0.04}, none, {0, 1, 0}, 0.2, {0.02, 0, 0}, {0.0002, 0.0001, 0.0002},
          {0.06, 0.1, 0.02});
    frame("sole", "foot", {0.03, 0, -0.06}, none);
    pad("heel_pad", "foot", {-0.07, 0, -0.05}, {0.04, 0.08, 0.01});
    parts.push_back({a + "knee_guard", a + "shin", true, {0.06, 0, -0.05}, {0, 0, s * 0.5}, none, 0.2, {0.01, 0, 0},
                     {0.3, 0, 0}, {0.0003, 0.0002, 0.0002}, {0.00002, 0, 0}, {0.02, 0.08, 0.1}});
}

}  // namespace Internal

inline const std::vector<HumanoidPart>& humanoidParts() {
    static const std::vector<HumanoidPart> parts = [] {
        const Triple none{0, 0, 0};
        std::vector<HumanoidPart> all = {
            {"pelvis", "", false, none, none, none, 8.0, {0, 0, 0.02}, none, {0.06, 0.05, 0.07}, {0.002, 0, 0},
             {0.3, 0.2, 0.15}},
            {"pelvis_imu", "pelvis", true, {0.05, 0, 0.05}, none, none, 0, none, none, none, none, none},
            {"battery", "pelvis", true, {-0.1, 0, 0.05}, {0, 0, 0.3}, none, 2.0, {0.01, 0, 0}, none,
             {0.005, 0.003, 0.006}, none, {0.1, 0.15, 0.08}},
            {"chest", "pelvis", true, {0, 0, 0.25}, none, none, 10.0, {0, 0, 0.1}, {0, 0.1, 0}, {0.2, 0.15, 0.18},
             {0, 0.01, 0}, {0.3, 0.35, 0.3}},
            {"chest_imu", "chest", true, {0, 0, 0.2}, {0.2, 0, 0}, none, 0, none, none, none, none, none},
            {"lidar", "chest", true, {0.12, 0, 0.25}, none, none, 0, none, none, none, none, {0.08, 0.08, 0.06}},
            {"neck", "chest", false, {0, 0, 0.32}, none, {0, 0, 1}, 0.3, {0, 0, 0.02}, none,
             {0.0003, 0.0003, 0.0002}, none, none},
            {"head", "neck", false, {0, 0, 0.05}, none, {0, 1, 0}, 2.5, {0.02, 0, 0.08}, none,
             {0.012, 0.012, 0.01}, {0, 0.001, 0}, {0.18, 0.16, 0.2}},
            {"camera_left", "head", true, {0.09, 0.03, 0.1}, none, none, 0, none, none, none, none, none},
            {"camera_right", "camera_left", true, {0, -0.06, 0}, none, none, 0, none, none, none, none, none},
            {"head_imu", "head", true, {0, 0, 0.1}, {0, 0, 1.5707963267948966}, none, 0, none, none, none, none,
             none},
            {"visor", "head", true, {0.1, 0, 0.05}, {0.4, 0, 0}, none, 0.3, {0.01, 0, 0}, {0, 0, 0.2},
             {0.0008, 0.0004, 0.0006}, {0.0001, 0, 0}, {0.03, 0.16, 0.08}},
        };
        Internal::addSide(all, "left", 1);
        Internal::addSide(all, "right", -1);
        return all;
    }();
    return parts;
}

// The robot "humanoid" of the parts; `world` adds a link named world that
// a fixed joint bolts the pelvis to, at height 1.
inline std::string humanoidUrdf(const std::vector<HumanoidPart>& parts, bool world) {
    std::string text = "<robot name=\"humanoid\">\n";
    if (world) {
        text += "  <link name=\"world\"/>\n  <joint name=\"bolt\" type=\"fixed\"><parent link=\"world\"/>"
                "<child link=\"pelvis\"/><origin xyz=\"0 0 1\"/></joint>\n";
    }
    for (const HumanoidPart& p : parts) {
        text += "  <link name=\"" + p.name + "\">";
        if (p.mass > 0) {
            std::ostringstream inertial;
            inertial.precision(17);
            inertial << "<inertial><origin xyz=\"" << Internal::triple(p.cm) << "\" rpy=\""
                     << Internal::triple(p.cmRpy) << "\"/><mass value=\"" << p.mass << "\"/><inertia ixx=\""
                     << p.moments[0] << "\" iyy=\"" << p.moments[1] << "\" izz=\"" << p.moments[2] << "\" ixy=\""
                     << p.products[0] << "\" ixz=\"" << p.products[1] << "\" iyz=\"" << p.products[2]
                     << "\"/></inertial>";
            text += inertial.str();
        }
        if (p.box != Triple{0, 0, 0}) {
            text += "<collision><geometry><box size=\"" + Internal::triple(p.box) + "\"/></geometry></collision>";
        }
        text += "</link>\n";
        if (p.parent.empty()) {
            continue;
        }
        text += "  <joint name=\"" + p.name + "_joint\" type=\"" + (p.fixed ? "fixed" : "continuous") +
                "\"><parent link=\"" + p.parent + "\"/><child link=\"" + p.name + "\"/><origin xyz=\"" +
                Internal::triple(p.xyz) + "\" rpy=\"" + Internal::triple(p.rpy) + "\"/>";
        if (!p.fixed) {
            text += "<axis xyz=\"" + Internal::triple(p.axis) + "\"/>";
        }
        text += "</joint>\n";
    }
    return text + "</robot>\n";
}

inline std::string humanoidUrdf(bool world) { return humanoidUrdf(humanoidParts(), world); }

}  // namespace UrdfTest
