#pragma once
// Robot hands of many small hinged links: a palm held by the world and
// hanging fingers of four links each, 2.5 to 4.5 cm long and 6 to 20 g, every
// finger turning sideways at its root and curling at its other joints. The
// URDF tests and the benchmark that measures DART's and MuJoCo's answers
// share them.

#include <cstdio>
#include <string>
#include <vector>

namespace UrdfTest {

struct HandLink {
    std::string name;
    std::string joint;
    double length;
    double mass;
};

// Finger f, link k: the links shorten and lighten towards the tip, and the
// fingers differ a little from one another.
inline std::vector<HandLink> handLinks(int fingers) {
    std::vector<HandLink> links;
    for (int f = 0; f < fingers; ++f) {
        for (int k = 0; k < 4; ++k) {
            const std::string name = "f" + std::to_string(f) + "_l" + std::to_string(k);
            links.push_back({name, name + "_joint", 0.045 - 0.005 * k - 0.002 * f, 0.02 - 0.004 * k - 0.001 * f});
        }
    }
    return links;
}

inline std::string handNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The tensor of a bar of the link's length, 1.2 by 1.6 cm across, about its
// centre of mass.
inline std::string handLinkInertial(const HandLink& link) {
    const double m = link.mass, l = link.length, w = 0.012, d = 0.016;
    return "<inertial><origin xyz=\"0 0 " + handNumber(-l / 2) + "\"/><mass value=\"" + handNumber(m) +
           "\"/><inertia ixx=\"" + handNumber(m * (l * l + d * d) / 12) + "\" ixy=\"0\" ixz=\"0\" iyy=\"" +
           handNumber(m * (l * l + w * w) / 12) + "\" iyz=\"0\" izz=\"" + handNumber(m * (w * w + d * d) / 12) +
           "\"/></inertial>";
}

// The hand on a wrist that turns about y, held by the world: a link named
// world, as Korvo and DART read it, or, for MuJoCo, which holds a URDF's
// root itself, a bare mount. The fingers hang down from the palm's
// underside, side by side along x, so that the palm and all its fingers
// move as one island of joints.
inline std::string handUrdf(int fingers, bool worldLink) {
    const std::string holder = worldLink ? "world" : "mount";
    std::string text = "<robot name=\"hand\">\n  <link name=\"" + holder + "\"/>\n  <joint name=\"wrist\" type=\"revolute\">"
                       "<parent link=\"" + holder + "\"/><child link=\"palm\"/><origin xyz=\"0 0 0.5\"/><axis xyz=\"0 1 "
                       "0\"/><limit lower=\"-3\" upper=\"3\" effort=\"1\" velocity=\"10\"/></joint>\n";
    text += "  <link name=\"palm\"><inertial><mass value=\"0.3\"/><inertia ixx=\"0.0003\" ixy=\"0\" ixz=\"0\" "
            "iyy=\"0.0003\" iyz=\"0\" izz=\"0.0003\"/></inertial></link>\n";
    std::string parent;
    double along = 0;
    for (const HandLink& link : handLinks(fingers)) {
        const bool root = link.name.substr(3) == "l0";
        const int finger = link.name[1] - '0';
        const std::string origin =
            root ? handNumber(0.025 * finger - 0.0125 * (fingers - 1)) + " 0 -0.05" : "0 0 " + handNumber(-along);
        text += "  <link name=\"" + link.name + "\">" + handLinkInertial(link) + "</link>\n";
        text += "  <joint name=\"" + link.joint + "\" type=\"revolute\"><parent link=\"" + (root ? "palm" : parent) +
                "\"/><child link=\"" + link.name + "\"/><origin xyz=\"" + origin + "\"/><axis xyz=\"" +
                (root ? "1 0 0" : "0 1 0") +
                "\"/><limit lower=\"-3\" upper=\"3\" effort=\"1\" velocity=\"10\"/></joint>\n";
        parent = link.name;
        along = link.length;
    }
    return text + "</robot>\n";
}

// Every hinge starts at this angle, let go.
constexpr double handStartAngle = 0.3;
// How long the references are compared.
constexpr double handSeconds = 0.5;

}  // namespace UrdfTest
