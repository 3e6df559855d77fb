#pragma once
// The state of some ODE bodies at one moment (place, turn, velocities and
// the forces gathered for the coming step), to put them back there.

#include "zan/OdeFwd.h"

#include <array>
#include <vector>

namespace zan::Internal {

class BodyStates {
public:
    void clear() { states_.clear(); }
    void take(dxBody* body);
    void take(const std::vector<dxBody*>& bodies);
    void restore() const;

private:
    struct State {
        dxBody* body;
        std::array<double, 3> position;
        std::array<double, 4> quaternion;
        std::array<double, 3> velocity;
        std::array<double, 3> angularVelocity;
        std::array<double, 3> force;
        std::array<double, 3> torque;
    };

    std::vector<State> states_;
};

} // namespace zan::Internal
