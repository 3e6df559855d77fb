#pragma once
// One value of a named sensor, with the kind that tells which part holds it.

#include "zimo/ValueType.h"

#include <array>

namespace zimo {

struct SensorValue {
    // The parts that the kind does not use stay zero.
    struct Value {
        double number = 0.0;
        bool flag = false;
        std::array<double, 3> vec3{};
    };

    ValueType kind = Angle;
    Value value;
};

} // namespace zimo
