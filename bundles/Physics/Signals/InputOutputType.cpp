// The signal type codes. A new object holds them from construction on, so
// system code can read a code from a plain construction without evaluation.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

void InputOutputType::constructFields() {
    Position1D_ = 1;
    Position3D_ = 2;
    RPY_ = 3;
    Angle_ = 4;
    Velocity1D_ = 5;
    Velocity3D_ = 6;
    AngularVelocity1D_ = 7;
    AngularVelocity3D_ = 8;
    Torque1D_ = 9;
    Torque3D_ = 10;
    Force1D_ = 11;
    Force3D_ = 12;
    Acceleration3D_ = 13;
    AngularAcceleration3D_ = 14;
    ControlEvent_ = 15;
    Percentage_ = 16;
    Composite_ = 17;
}

}  // namespace Korvo::Physics::Signals
