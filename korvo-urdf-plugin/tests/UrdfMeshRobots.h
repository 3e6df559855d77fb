#pragma once
// Robots whose collision shapes are mesh files, as public robot descriptions
// give them, with the files beside the URDF: an arm of three links lying
// flat on the floor, hinged about the vertical, in STL files of both kinds;
// a part standing on the floor in a COLLADA file (centimetres, y up) or the
// same part in STL; and a gripper whose two jaws are STL boxes. The tests
// and the benchmark that measures other engines' answers share them.

#include <string>
#include <utility>
#include <vector>

#include "zan/tests/MeshFiles.h"

namespace UrdfTest {

using MeshFiles = std::vector<std::pair<std::string, std::string>>;

inline std::string meshLink(const std::string& name, double mass, const std::string& inertia,
                            const std::string& mesh, const std::string& origin = "0 0 0") {
    return "  <link name=\"" + name + "\">\n    <inertial><origin xyz=\"" + origin + "\"/><mass value=\"" +
           std::to_string(mass) + "\"/><inertia " + inertia +
           "/></inertial>\n    <collision><origin xyz=\"" + origin + "\"/><geometry><mesh filename=\"" + mesh +
           "\"/></geometry></collision>\n  </link>\n";
}

inline std::string hinge(const std::string& name, const std::string& parent, const std::string& child,
                         const std::string& xyz, const std::string& axis) {
    return "  <joint name=\"" + name + "\" type=\"revolute\">\n    <parent link=\"" + parent + "\"/><child link=\"" +
           child + "\"/>\n    <origin xyz=\"" + xyz + "\"/><axis xyz=\"" + axis +
           "\"/><limit lower=\"-3\" upper=\"3\" effort=\"5\" velocity=\"1\"/>\n  </joint>\n";
}

// Each link's collision: a mesh file, or the same solid as a primitive.
struct FlatArmLink {
    const char* name;
    const char* file;
    const char* primitive;
};
inline const FlatArmLink flatArmLinks[] = {
    {"base", "base.STL", "<cylinder radius=\"0.08\" length=\"0.04\"/>"},
    {"upper", "upper.stl", "<box size=\"0.3 0.06 0.04\"/>"},
    {"fore", "fore.stl", "<box size=\"0.3 0.06 0.04\"/>"},
};

// Three links 0.04 m thick, a disc and two bars reaching out along x, on
// hinges about z, their undersides 0.05 m above the floor: they drop onto
// it and lie there, whatever the hinges do. With meshes, the disc is a
// binary STL file and the bars text STL files.
inline std::string flatArm(bool meshes) {
    const char* const inertia = "ixx=\"0.001\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" iyz=\"0\" izz=\"0.01\"";
    std::string text = "<robot name=\"flat_arm\">\n";
    const char* const origins[] = {"0 0 0", "0.15 0 0", "0.15 0 0"};
    for (int i = 0; i < 3; ++i) {
        const FlatArmLink& link = flatArmLinks[i];
        const std::string geometry =
            meshes ? "<mesh filename=\"" + std::string(link.file) + "\"/>" : std::string(link.primitive);
        text += "  <link name=\"" + std::string(link.name) + "\">\n    <inertial><origin xyz=\"" + origins[i] +
                "\"/><mass value=\"1\"/><inertia " + inertia + "/></inertial>\n    <collision><origin xyz=\"" +
                origins[i] + "\"/><geometry>" + geometry + "</geometry></collision>\n  </link>\n";
    }
    return text + hinge("shoulder", "base", "upper", "0.05 0 0", "0 0 1") +
           hinge("elbow", "upper", "fore", "0.3 0 0", "0 0 1") + "</robot>\n";
}

inline MeshFiles flatArmMeshes() {
    using namespace zanTest;
    // The disc's STL is a cylinder about z; a URDF cylinder's axis is z too.
    return {{"base.STL", binaryStl(cylinderTriangles(0.08, 0.04, 48))},
            {"upper.stl", asciiStl(boxTriangles(0.3, 0.06, 0.04))},
            {"fore.stl", asciiStl(boxTriangles(0.3, 0.06, 0.04))}};
}

// The height at which the arm starts: its links' undersides 0.05 m above the
// floor at z = 0.
constexpr double flatArmStart = 0.07;

// Model text that imports nothing itself: a kinematic floor whose top is at
// z = 0, and `Scene`, the imported `Robot` with that floor, its `root` link
// placed at `height` above it, and `more` members of the scene.
inline std::string onTheFloor(const std::string& root, double height, const std::string& more = "") {
    return "Floor is Physics3D.Bodies.RigidBody:\n"
           "    kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
           "    shape is Physics3D.Charges.Box:\n"
           "        size: Math.Vec3.fromXYZ(4, 4, 0.2)\n"
           "Scene is Robot:\n"
           "    floor is Floor\n"
           "    kinematically_controlled: [floor]\n"
           "    " + root + ".kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, " + std::to_string(height) +
           ")\n" + more;
}

// A standing cylinder 0.1 m across and 0.3 m tall, in a file of its own.
inline std::string standingPart(const std::string& file) {
    return "<robot name=\"part\">\n" +
           meshLink("part", 2.0, "ixx=\"0.0163\" ixy=\"0\" ixz=\"0\" iyy=\"0.0163\" iyz=\"0\" izz=\"0.0025\"", file) +
           "</robot>\n";
}
inline std::string partCollada() { return zanTest::collada(zanTest::cylinderTriangles(0.05, 0.3), 0.01, "Y_UP"); }
inline std::string partStl() { return zanTest::binaryStl(zanTest::cylinderTriangles(0.05, 0.3)); }
constexpr double partStart = 0.2;

// A palm with two jaws on hinges about x that close towards each other
// along y; each jaw an STL bar 0.02 by 0.02 by 0.12 m hanging from the palm.
inline std::string gripper() {
    const char* const jaw = "ixx=\"0.00012\" ixy=\"0\" ixz=\"0\" iyy=\"0.00012\" iyz=\"0\" izz=\"0.00001\"";
    return "<robot name=\"gripper\">\n" +
           meshLink("palm", 0.5, "ixx=\"0.001\" ixy=\"0\" ixz=\"0\" iyy=\"0.001\" iyz=\"0\" izz=\"0.001\"",
                    "palm.stl") +
           meshLink("left_jaw", 0.1, jaw, "jaw.STL", "0 0 -0.06") +
           meshLink("right_jaw", 0.1, jaw, "jaw.STL", "0 0 -0.06") +
           hinge("left", "palm", "left_jaw", "0 0.07 -0.02", "1 0 0") +
           hinge("right", "palm", "right_jaw", "0 -0.07 -0.02", "1 0 0") + "</robot>\n";
}
inline MeshFiles gripperMeshes() {
    using namespace zanTest;
    return {{"palm.stl", asciiStl(boxTriangles(0.06, 0.18, 0.04))},
            {"jaw.STL", binaryStl(boxTriangles(0.02, 0.02, 0.12))}};
}

}  // namespace UrdfTest
