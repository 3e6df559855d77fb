// A gear's stiffness and damping as a model gives them, seen in how the
// gear gives: its input shaft is held still and a constant torque T turns
// its output shaft (inertia I) from rest, so the output twists the gear
// like a spring of stiffness r^2 k with a damper of r^2 c, k and c the
// gear's stiffness and damping and r its ratio. It swings about the twist
// T / (r^2 k) and first reaches past it by exp(-zeta pi / sqrt(1 - zeta^2))
// of it, zeta = r^2 c / (2 sqrt(r^2 k I)); past critical damping it creeps
// up to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace GearSpring {

using KorvoZanTest::number;
using Model = KorvoZanTest::SteppedModel;

constexpr double TORQUE = 1.0;
constexpr double OUTPUT_INERTIA = 1.0;

struct SpringCase {
    const char* name;
    double ratio;
    double stiffness;
    double damping;
};

void PrintTo(const SpringCase& c, std::ostream* out) { *out << c.name; }

class GearGives : public testing::TestWithParam<SpringCase> {};

TEST_P(GearGives, AsASpringOfItsStiffnessWithADamperOfItsDamping) {
    const SpringCase& c = GetParam();
    Model model("T is Physics3D.System:\n"
                "    input is DriveTrain.Shaft\n"
                "    output is DriveTrain.Shaft:\n"
                "        inertia.inertia: " + number(OUTPUT_INERTIA) + "\n"
                "    gear is DriveTrain.Gear:\n"
                "        charges: [input.output, output.input]\n"
                "        ratio: " + number(c.ratio) + "\n"
                "        stiffness: " + number(c.stiffness) + "\n"
                "        damping: " + number(c.damping) + "\n"
                "    hold is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [input.input]\n"
                "        min_effort: -1e6\n"
                "        max_effort: 1e6\n"
                // A motor that never reaches its speed gives its most.
                "    load is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [output.output]\n"
                "        desired_speed: 1e6\n"
                "        min_effort: " + number(-TORQUE) + "\n"
                "        max_effort: " + number(TORQUE) + "\n",
                2.5e-4);
    const double stiffness = c.ratio * c.ratio * c.stiffness;
    const double twist = TORQUE / stiffness;
    const double zeta = c.ratio * c.ratio * c.damping / (2 * std::sqrt(stiffness * OUTPUT_INERTIA));
    const double overshoot = zeta < 1 ? std::exp(-zeta * M_PI / std::sqrt(1 - zeta * zeta)) : 0;
    double furthest = 0;
    for (int i = 0; i < model.stepsIn(2); ++i) {
        model.steps(1);
        furthest = std::max(furthest, model.unit("output").getAngle());
    }
    EXPECT_NEAR(model.unit("input").getAngle(), 0, 1e-9);
    EXPECT_NEAR(furthest / twist, 1 + overshoot, 0.01);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, GearGives,
                         testing::Values(SpringCase{"LightlyDamped", 1, 100, 4},
                                         SpringCase{"Stiffer", 1, 400, 4},
                                         SpringCase{"PastCriticalDamping", 1, 100, 30},
                                         SpringCase{"ThroughAReduction", 2, 100, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace GearSpring
