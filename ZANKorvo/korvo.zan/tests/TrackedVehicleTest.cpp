// A tracked vehicle from model text, driven by its sprockets: the belts run
// at the sprockets' pitch speed, and a slower right sprocket turns the
// vehicle as Coulomb friction under its loaded wheels lets it skid.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/SteppedModel.h"

namespace TrackedVehicle {

using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

// The vehicle: a 300 kg chassis on two tracks 0.8 m apart (left at y =
// 0.4), each a belt of 34 box links 2 cm thick around a raised sprocket at
// x = 0.6 and a raised idler at x = -0.6 (radius 0.15) and two rollers at
// x = +-0.35 (radius 0.12) that carry the load, every wheel hinged to the
// chassis; the sprockets turn at `left` and `right` rad/s.
constexpr double kThickness = 0.02;
constexpr double kSprocketRadius = 0.15;
constexpr double kPitchRadius = kSprocketRadius + kThickness / 2;
constexpr double kRollerRadius = 0.12;
constexpr double kTrackGauge = 0.8;
constexpr double kLoadedHalfBase = 0.35;
constexpr double kChassisHeight = 0.5;

struct Wheel {
    const char* name;
    const char* kind;
    double radius;
    double x;
    double z;
};

const Wheel kWheels[] = {
    {"sprocket", "RigidCylindricalSprocket", kSprocketRadius, 0.6, 0.3},
    {"idler", "RigidCylindricalIdler", kSprocketRadius, -0.6, 0.3},
    {"front", "RigidCylindricalRoller", kRollerRadius, kLoadedHalfBase, kRollerRadius + kThickness},
    {"rear", "RigidCylindricalRoller", kRollerRadius, -kLoadedHalfBase, kRollerRadius + kThickness},
};

std::string vec(double x, double y, double z) {
    return "Math.Vec3.fromXYZ(" + number(x) + ", " + number(y) + ", " + number(z) + ")";
}

// The sprocket and the idler alone, without the rollers.
constexpr std::size_t kEndWheels = 2;
constexpr std::size_t kAllWheels = std::size(kWheels);

// A track system with the first `wheelCount` wheels, its wheels hinged to
// the chassis' connectors of the same names and its sprocket turned by a
// motor; `tuning` holds more lines of the system.
std::string track(const std::string& side, double y, double speed, std::size_t wheelCount = kAllWheels,
                  const std::string& tuning = "", double linkMass = 2, bool driven = true, int links = 34) {
    std::string text = "    " + side + " is Vehicles.Tracks.System:\n" + tuning +
                       "        local_transform.position: " + vec(0, y, 0) + "\n" +
                       "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
                       "            link_count: " +
                       std::to_string(links) +
                       "\n"
                       "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
                       "                width: 0.2\n"
                       "                height: " +
                       number(kThickness) +
                       "\n"
                       "                inertia.mass: " +
                       number(linkMass) +
                       "\n"
                       "                contact_geometry.material: rubber\n";
    std::string wheels;
    std::string joints;
    for (std::size_t i = 0; i < wheelCount; ++i) {
        const Wheel& w = kWheels[i];
        const std::string wheel = side + "." + w.name;
        const char* kind = driven || i > 0 ? w.kind : "RigidCylindricalIdler";
        text += std::string("        ") + w.name + " is Vehicles.Tracks." + kind + ":\n" +
                "            radius: " + number(w.radius) +
                "\n"
                "            width: 0.2\n"
                "            body.inertia.mass: 20\n"
                "            local_transform.position: " +
                vec(w.x, 0, w.z) + "\n";
        wheels += (wheels.empty() ? "" : ", ") + wheel;
        joints += "    " + side + "_" + w.name + " is Physics3D.Interactions.Hinge:\n" +
                  "        charges: [" + wheel + ".center_connector, chassis." + side + "_" + w.name + "]\n";
    }
    text += "        road_wheels: [" + wheels + "]\n" + joints;
    if (!driven) return text;
    return text + "    " + side +
           "_motor is Physics3D.Interactions.RotationalVelocityMotor:\n" + "        charges: [" + side +
           ".sprocket.center_connector, chassis." + side + "_sprocket]\n" + "        desired_speed: " +
           number(speed) + "\n";
}

// The chassis' connectors at its wheels' centres.
std::string connectors(const std::string& side, double y) {
    std::string text;
    for (const Wheel& w : kWheels) {
        text += "        " + side + "_" + w.name + " is Physics3D.Charges.MateConnector:\n" +
                "            position: " + vec(w.x, y, w.z - kChassisHeight) + "\n" +
                "            main_axis: Math.Vec3.Y_AXIS()\n";
    }
    return text;
}

std::string vehicle(double left, double right) {
    return "T is Physics3D.System:\n"
           "    rubber is Physics.Charges.Material:\n"
           "        density: 1100\n"
           "    soil is Physics.Charges.Material:\n"
           "        density: 1600\n"
           "    grip is Physics.Interactions.SurfaceContact.Model:\n"
           "        material_1: rubber\n"
           "        material_2: soil\n"
           "        friction is Physics.Interactions.Friction.DryConeFriction:\n"
           "            coefficient: 0.5\n"
           "    ground is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.5)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(40, 40, 1)\n"
           "            material: soil\n"
           "    chassis is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: " +
           vec(0, 0, kChassisHeight) +
           "\n"
           "        inertia.mass: 300\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.8, 0.4, 0.1)\n"
           "            enable_collisions: false\n" +
           connectors("left", kTrackGauge / 2) + connectors("right", -kTrackGauge / 2) +
           track("left", kTrackGauge / 2, left) + track("right", -kTrackGauge / 2, right) +
           "    kinematically_controlled: [ground]\n";
}

// A belt of `links` links, 10 kg per metre, around two idlers where the
// vehicle has its sprocket and idler, on a chassis held in the air: both
// runs hang free over the span between the wheels, and nothing holds the
// belt on them.
std::string hangingBelt(const std::string& tuning, int links) {
    return "T is Physics3D.System:\n"
           "    rubber is Physics.Charges.Material:\n"
           "        density: 1100\n"
           "    chassis is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: " +
           vec(0, 0, kChassisHeight) +
           "\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.8, 0.4, 0.1)\n"
           "            enable_collisions: false\n" +
           connectors("left", 0) + track("left", 0, 0, kEndWheels, tuning, 34.0 / links, false, links) +
           "    kinematically_controlled: [chassis]\n";
}

// The chassis' yaw about the world z axis.
double yaw(const zan::RigidBody& body) {
    const zan::Vec3 x = body.getRotation().rotate(zan::Vec3::X_AXIS());
    return std::atan2(x.y(), x.x());
}

// The speed of a belt of flat links of length `link` driven without slip by
// a sprocket turning at `omega`, the middles of the links it carries resting
// on it at the pitch radius: each link advances the belt by its length while
// the sprocket turns by the angle it spans.
double beltSpeed(double omega, double link) {
    return omega * link / (2 * std::atan(link / (2 * kPitchRadius)));
}

// Coulomb skid steering on four equally loaded points, at x = +-a on each
// track, y = +-gauge/2: the forward speed V and yaw rate W of the vehicle at
// which the friction forces, each against its point's slip (the chassis'
// velocity there less its belt's speed), balance in x and about z.
struct Skid {
    double V;
    double W;
};

Skid coulombSkidSteer(double left, double right, double gauge, double a) {
    const auto sums = [&](double V, double W, double& fx, double& mz) {
        fx = mz = 0;
        for (const auto& [y, belt] : {std::pair(gauge / 2, left), std::pair(-gauge / 2, right)}) {
            for (double x : {a, -a}) {
                const double sx = V - W * y - belt;
                const double sy = W * x;
                const double n = std::hypot(sx, sy);
                fx -= sx / n;
                mz -= x * sy / n - y * sx / n;
            }
        }
    };
    // Bisections: the forward force falls as V grows.
    const auto balancedV = [&](double W) {
        double lo = std::min(left, right) - 1, hi = std::max(left, right) + 1, fx, mz;
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            sums(mid, W, fx, mz);
            (fx > 0 ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    };
    // The rate lies between the one without slip and none.
    double lo = (right - left) / gauge, hi = 0, fx, atLo;
    sums(balancedV(lo), lo, fx, atLo);
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        double mz;
        sums(balancedV(mid), mid, fx, mz);
        ((mz > 0) == (atLo > 0) ? lo : hi) = mid;
    }
    const double W = (lo + hi) / 2;
    return {balancedV(W), W};
}

double linkLength(const SteppedModel& model) {
    return model.result->korvo_to_zan_mapper()->getTracks().front()->nodes().front()->getLength();
}

class TrackedVehicleAtStep : public testing::TestWithParam<double> {};

// The sprockets turn the belts backwards under a vehicle that runs along -x.
TEST_P(TrackedVehicleAtStep, BothSprocketsDriveTheVehicleAtTheBeltsSpeed) {
    const double omega = 3;
    SteppedModel model(vehicle(omega, omega), GetParam());
    model.run(0.5);
    const zan::Vec3 start = model.body("chassis").getPosition();
    model.run(2.0);
    const zan::Vec3 moved = model.body("chassis").getPosition() - start;
    const double speed = beltSpeed(omega, linkLength(model));
    EXPECT_NEAR(-moved.x() / 2.0, speed, 0.05 * speed);
    EXPECT_NEAR(speed, omega * kPitchRadius, 0.05 * omega * kPitchRadius) << "a belt of short links";
    EXPECT_NEAR(moved.y(), 0, 0.01);
}

// Left belt at the full speed, right at half: the vehicle turns about z as
// the friction under its four loaded rollers lets the belts skid, between
// half and all of the Coulomb rate (0.57 of the rate without slip), over a
// second and over each half second after it.
TEST_P(TrackedVehicleAtStep, ASlowerRightSprocketTurnsItAsCoulombSkidSteerGives) {
    const double omega = 3;
    SteppedModel model(vehicle(omega, omega / 2), GetParam());
    model.run(1.0);
    const double start = yaw(model.body("chassis"));
    model.run(1.0);
    const double rate = std::remainder(yaw(model.body("chassis")) - start, 2 * M_PI) / 1.0;
    const double speed = beltSpeed(omega, linkLength(model));
    const Skid skid = coulombSkidSteer(speed, speed / 2, kTrackGauge, kLoadedHalfBase);
    EXPECT_NEAR(skid.W / (-speed / 2 / kTrackGauge), 0.57, 0.01) << "the Coulomb rate against the one without slip";
    // Running along -x, the vehicle turns the other way about z.
    EXPECT_GT(rate / -skid.W, 0.5);
    EXPECT_LT(rate / -skid.W, 1.0);
    // And it turns steadily: so over each half second that follows.
    for (int window = 0; window < 4; ++window) {
        const double from = yaw(model.body("chassis"));
        model.run(0.5);
        const double share = std::remainder(yaw(model.body("chassis")) - from, 2 * M_PI) / 0.5 / -skid.W;
        EXPECT_GT(share, 0.5) << "half second " << window;
        EXPECT_LT(share, 1.0) << "half second " << window;
    }
}

// How far the middle of each run hangs below the line between the sprocket's
// and the idler's pitch circles (their tops for the upper run, their
// bottoms for the lower one).
struct Sags {
    double upper = 0;
    double lower = 0;
};

Sags runSags(const SteppedModel& model) {
    const double wheelZ = kWheels[0].z;
    Sags sags;
    double upperX = 1e9, lowerX = 1e9;
    for (const auto& node : model.result->korvo_to_zan_mapper()->getTracks().front()->nodes()) {
        const zan::Vec3 centre = node->getRigidBody()->getCmPosition();
        const double x = std::abs(centre.x());
        double& nearest = centre.z() > wheelZ ? upperX : lowerX;
        if (x > nearest) continue;
        nearest = x;
        if (centre.z() > wheelZ)
            sags.upper = wheelZ + kPitchRadius - centre.z();
        else
            sags.lower = wheelZ - kPitchRadius - centre.z();
    }
    return sags;
}

// The runs' mean sag over the next two seconds, sampled each quarter second:
// the belt rocks slowly on its idlers, lending length from one run to the
// other, so a single sample says little.
double meanRunSag(SteppedModel& model) {
    double sum = 0;
    const int samples = 8;
    for (int i = 0; i < samples; ++i) {
        model.run(0.25);
        const Sags sags = runSags(model);
        sum += (sags.upper + sags.lower) / 2;
    }
    return sum / samples;
}

INSTANTIATE_TEST_SUITE_P(Steps, TrackedVehicleAtStep, testing::Values(1.0 / 60, 5e-3),
                         [](const auto& info) { return info.param > 0.01 ? "Default" : "FiveMilliseconds"; });

// A belt shortened by its initial tension distance d is stretched over its
// wheels: its N hinges, each of compliance c along the belt, take the
// stretch, with the tension T = stretch / (N c), and a free run of span L
// and weight w per length sags by s = w L^2 / (8 T), taking up 8 s^2 / (3 L)
// of the belt. With wheels that gave nothing the stretch would be d less
// the two runs' take-up; the belt's seat on its wheels takes some of it
// too, so the runs sag no less than that and ever less as d grows. The
// belt rocks slowly on its idlers, lending length from one run to the
// other, so the runs' mean sag over two seconds is what the tension sets.
class TrackedVehicleBeltAtStep : public testing::TestWithParam<double> {};

TEST_P(TrackedVehicleBeltAtStep, AnInitialTensionDistanceStretchesTheBeltSoItsRunsSagLess) {
    const int links = 34;
    const double c = 2e-6, step = GetParam();
    const double span = kWheels[0].x - kWheels[1].x;
    const auto meanSag = [&](double distance) {
        SteppedModel model(hangingBelt("        .zan_track_hinge_compliance: " + number(c) +
                                           "\n        initial_distance_tension: " + number(distance) + "\n",
                                       links),
                           step);
        model.run(1.0);
        return meanRunSag(model);
    };
    // The sag with wheels that gave nothing.
    const auto leastSag = [&](double distance) {
        const double weight = 10 * KorvoZanTest::G;
        double sag = 0;
        for (int i = 0; i < 20; ++i) {
            const double tension = (distance - 2 * 8 * sag * sag / (3 * span)) / (links * c);
            sag = weight * span * span / (8 * tension);
        }
        return sag;
    };
    const double slack = meanSag(0), loose = meanSag(0.05), tight = meanSag(0.1);
    EXPECT_GT(loose, 0.9 * leastSag(0.05));
    EXPECT_GT(tight, 0.9 * leastSag(0.1));
    EXPECT_LT(tight, 0.8 * loose);
    EXPECT_LT(loose, 0.8 * slack);
}

// A belt without tension hanging free stays on its wheels: each node's
// start, where it meets the node before it, lies within the belt's reach.
// A loop of length l that holds both pitch circles and a point P below
// their centres' line is no shorter than the hull of the circles' upper
// halves and P: the upper run, the outer quarter of each circle, and P's
// distances to the circles' outer points F1 and F2 on that line. So
// |P F1| + |P F2| is at most l less the span less pi times the pitch
// radius, l being the nodes' lengths and the hinges' gaps (at most 1% of
// it). And the guide rows hold each node across its wheels, within half
// their width of their middle plane.
TEST_P(TrackedVehicleBeltAtStep, AHangingBeltStaysOnItsWheels) {
    const int links = 34;
    SteppedModel model(
        hangingBelt("        .zan_track_hinge_compliance: 2e-6\n        initial_distance_tension: 0\n", links),
        GetParam());
    const double wheelZ = kWheels[0].z;
    const double outer = kWheels[0].x + kPitchRadius;
    const double reach = links * linkLength(model) * 1.01 - 2 * kWheels[0].x - M_PI * kPitchRadius;
    for (int sample = 0; sample < 6; ++sample) {
        model.run(0.5);
        for (const auto& node : model.result->korvo_to_zan_mapper()->getTracks().front()->nodes()) {
            const zan::Vec3 p = node->getRigidBody()->getFrame()->transformPointToWorld(zan::Vec3());
            EXPECT_LT(std::abs(p.y()), 0.1) << "at " << (sample + 1) * 0.5 << " s";
            if (p.z() >= wheelZ) continue;
            const double z = p.z() - wheelZ;
            EXPECT_LT(std::hypot(p.x() - outer, z) + std::hypot(p.x() + outer, z), reach)
                << "a node at (" << p.x() << ", " << p.z() << ") at " << (sample + 1) * 0.5 << " s";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, TrackedVehicleBeltAtStep, testing::Values(1.0 / 60, 5e-3),
                         [](const auto& info) { return info.param > 0.01 ? "Default" : "FiveMilliseconds"; });

// A tensioned belt that leaves its simulation and joins again is pulled as
// taut as before: its runs sag as they did, and less than a slack belt's.
TEST(TrackedVehicleBelt, ATensionedBeltKeepsItsTensionWhenItLeavesAndJoinsAgain) {
    const double step = 5e-3;
    const auto belt = [&](double distance) {
        return std::make_unique<SteppedModel>(
            hangingBelt("        .zan_track_hinge_compliance: 2e-6\n        initial_distance_tension: " +
                            number(distance) + "\n",
                        34),
            step);
    };
    const auto slackBelt = belt(0);
    slackBelt->run(1.0);
    const double slack = meanRunSag(*slackBelt);
    const auto tight = belt(0.1);
    tight->run(1.0);
    const double before = meanRunSag(*tight);
    tight->simulation->remove(tight->result->assembly());
    tight->simulation->add(tight->result->assembly());
    tight->run(1.0);
    const double after = meanRunSag(*tight);
    EXPECT_LT(before, 0.8 * slack);
    EXPECT_NEAR(after, before, 0.1 * before);
}

class UnusableTension : public testing::TestWithParam<double> {};

// A negative distance, or one of half the belt (3.4 m around its wheels) or
// more, cannot shorten it: the load says so, naming the track and the
// distance, and the belt hangs as one without tension.
TEST_P(UnusableTension, IsLoggedAndLeavesTheBeltUntensioned) {
    const double d = GetParam();
    const auto hang = [](double distance) {
        SteppedModel model(hangingBelt("        initial_distance_tension: " + number(distance) + "\n", 34), 5e-3);
        model.run(1.0);
        return runSags(model).upper;
    };
    Korvo::Testing::LogCapture log;
    const double sag = hang(d);
    int said = 0;
    for (const std::string& line : log.lines())
        if (line.find("error|Track T.left_track cannot shorten its belt") == 0 &&
            line.find("initial tension distance of " + fmt::format("{}", d)) != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
    EXPECT_DOUBLE_EQ(sag, hang(0));
}

INSTANTIATE_TEST_SUITE_P(TrackedVehicleBelt, UnusableTension, testing::Values(-0.01, 2.0),
                         [](const auto& info) { return info.param < 0 ? "Negative" : "HalfTheBeltOrMore"; });

}  // namespace TrackedVehicle
