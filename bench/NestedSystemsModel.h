#pragma once
// Model text for the benchmarks of deep nesting: systems nested N deep, each
// level a model of its own that holds the level below and one body, and the
// same N bodies in one system. Each body stands 2 m above the one before,
// so that a step costs what the bodies cost and not a contact between every
// pair of them.

#include <string>

namespace KorvoBench {

inline std::string levelBody(int level) {
    return "    b" + std::to_string(level) +
           " is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position.z: " +
           std::to_string(2 * level) + "\n        shape is Physics3D.Charges.Box\n";
}

inline std::string nestedSystems(int depth) {
    std::string text;
    for (int level = 0; level < depth; ++level) {
        text += "L" + std::to_string(level) + " is Physics3D.System:\n";
        if (level > 0) text += "    s is L" + std::to_string(level - 1) + "\n";
        text += levelBody(level);
    }
    return text;
}

inline std::string flatSystem(int bodies) {
    std::string text = "Flat is Physics3D.System:\n";
    for (int level = 0; level < bodies; ++level) text += levelBody(level);
    return text;
}

}  // namespace KorvoBench
