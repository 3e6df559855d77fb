#pragma once
// Kinds of control and sensor values; names and numbers match the wire enum,
// so values pass to and from the wire by number.

namespace zimo {

enum ValueType : int {
    Angle = 0,
    AngularVelocity1D = 1,
    Torque1D = 2,
    Position = 3,
    RPY = 4,
    Activated = 5,
    Acceleration3D = 6,
    Force1D = 12,
    Force3D = 7,
    Torque3D = 8,
    AngularAcceleration3D = 9,
    Velocity3D = 10,
    AngularVelocity3D = 11,
    Multiple = 15,
};

} // namespace zimo
