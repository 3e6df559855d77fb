#pragma once
// A serial chain of N hinged links for the loading benchmarks, as Korvo
// model text and as the equivalent MJCF: each link a 1 x 0.1 x 0.1 box of
// mass 1 on a hinge about z, with a velocity motor, hinged to the link
// before it at its end; the first link is free, its position given.

#include <string>

namespace KorvoBench {

inline std::string chainModel(int links) {
    std::string text =
        "Link is Physics3D.Bodies.RigidBody:\n"
        "    inertia.mass: 1.0\n"
        "    shape is Physics3D.Charges.Box:\n"
        "        size: Math.Vec3.fromXYZ(1, 0.1, 0.1)\n"
        "    head is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(-0.5, 0, 0)\n"
        "    tail is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
        "Chain is Physics3D.System:\n"
        "    l0 is Link:\n"
        "        kinematics.local_transform.position.x: 0\n";
    for (int i = 1; i < links; ++i) {
        const std::string n = std::to_string(i);
        const std::string charges = "        charges: [l" + std::to_string(i - 1) + ".tail, l" + n + ".head]\n";
        text += "    l" + n + " is Link\n";
        text += "    h" + n + " is Physics3D.Interactions.Hinge:\n" + charges;
        text += "    m" + n + " is Physics3D.Interactions.RotationalVelocityMotor:\n" + charges;
        text += "        desired_speed: 0.1\n";
    }
    return text;
}

// Each body nested in the one before, placed one link length along x.
inline std::string chainMjcf(int links) {
    const std::string geom = "<geom type=\"box\" size=\"0.5 0.05 0.05\" mass=\"1\"/>";
    std::string bodies = "<body name=\"l0\" pos=\"0 0 0\"><freejoint/>" + geom;
    std::string actuators;
    for (int i = 1; i < links; ++i) {
        const std::string n = std::to_string(i);
        bodies += "<body name=\"l" + n + "\" pos=\"1 0 0\"><joint name=\"h" + n +
                  "\" type=\"hinge\" axis=\"0 0 1\" pos=\"-0.5 0 0\"/>" + geom;
        actuators += "<velocity name=\"m" + n + "\" joint=\"h" + n + "\" kv=\"100\"/>";
    }
    for (int i = 0; i < links; ++i) {
        bodies += "</body>";
    }
    return "<mujoco model=\"chain\"><option timestep=\"0.016666666666666666\" gravity=\"0 0 -9.80665\"/>"
           "<worldbody>" + bodies + "</worldbody><actuator>" + actuators + "</actuator></mujoco>";
}

}  // namespace KorvoBench
