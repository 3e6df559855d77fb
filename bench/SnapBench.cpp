// Snapping alone, on two kinds of model that grow: a serial chain of N
// hinge-joined links hanging off a given base, and a fleet of N independent
// cars (a chassis, two steering knuckles and four wheels on six hinges, each
// car a subsystem of its own). Each model is loaded as a member of a plain
// root, so loading does not snap it; each iteration loads a fresh tree
// (untimed) and times the solver alone. The time should grow with the
// number of mates: after the table, the exponent of the time between the
// smallest and the largest size of each kind (1 is linear).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GrowthExponent.h"
#include "MedianReporter.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/Snap.h"
#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoCoreApi.h"

namespace {

std::string chainModel(int links) {
    std::string text =
        "Link is Physics3D.Bodies.RigidBody:\n"
        "    head is Physics3D.Charges.MateConnector\n"
        "    tail is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "Chain is Physics3D.System:\n"
        "    b0 is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        tail is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n";
    for (int i = 1; i <= links; ++i) {
        auto n = std::to_string(i);
        text += "    b" + n + " is Link\n";
        text += "    h" + n + " is Physics3D.Interactions.Hinge:\n";
        text += "        charges: [b" + std::to_string(i - 1) + ".tail, b" + n + ".head]\n";
    }
    return text + "Test:\n    model is Chain\n";
}

const char* const kCar =
    "Wheel is Physics3D.Bodies.RigidBody:\n"
    "    hub is Physics3D.Charges.MateConnector:\n"
    "        main_axis: Math.Vec3.fromXYZ(0, 1, 0)\n"
    "        normal: Math.Vec3.fromXYZ(1, 0, 0)\n"
    "Knuckle is Physics3D.Bodies.RigidBody:\n"
    "    pivot is Physics3D.Charges.MateConnector\n"
    "    axle is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(0, 0.2, 0)\n"
    "        main_axis: Math.Vec3.fromXYZ(0, 1, 0)\n"
    "        normal: Math.Vec3.fromXYZ(1, 0, 0)\n"
    "Car is Physics3D.System:\n"
    "    chassis is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position.z: 0.5\n"
    "        fl is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(1, 0.8, 0)\n"
    "        fr is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(1, -0.8, 0)\n"
    "        rl is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(-1, 1, 0)\n"
    "            main_axis: Math.Vec3.fromXYZ(0, 1, 0)\n"
    "            normal: Math.Vec3.fromXYZ(1, 0, 0)\n"
    "        rr is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(-1, -1, 0)\n"
    "            main_axis: Math.Vec3.fromXYZ(0, 1, 0)\n"
    "            normal: Math.Vec3.fromXYZ(1, 0, 0)\n"
    "    knuckle_l is Knuckle\n"
    "    knuckle_r is Knuckle\n"
    "    wheel_fl is Wheel\n"
    "    wheel_fr is Wheel\n"
    "    wheel_rl is Wheel\n"
    "    wheel_rr is Wheel\n"
    "    steer_l is Physics3D.Interactions.Hinge:\n"
    "        charges: [chassis.fl, knuckle_l.pivot]\n"
    "    steer_r is Physics3D.Interactions.Hinge:\n"
    "        charges: [chassis.fr, knuckle_r.pivot]\n"
    "    spin_fl is Physics3D.Interactions.Hinge:\n"
    "        charges: [knuckle_l.axle, wheel_fl.hub]\n"
    "    spin_fr is Physics3D.Interactions.Hinge:\n"
    "        charges: [knuckle_r.axle, wheel_fr.hub]\n"
    "    spin_rl is Physics3D.Interactions.Hinge:\n"
    "        charges: [chassis.rl, wheel_rl.hub]\n"
    "    spin_rr is Physics3D.Interactions.Hinge:\n"
    "        charges: [chassis.rr, wheel_rr.hub]\n";

std::string fleetModel(int cars) {
    std::string text = std::string(kCar) + "Fleet is Physics3D.System:\n";
    for (int i = 0; i < cars; ++i) {
        text += "    c" + std::to_string(i) + " is Car:\n";
        text += "        local_transform.position.x: " + std::to_string(4 * i) + "\n";
    }
    return text + "Test:\n    model is Fleet\n";
}

// The loading context lives as long as the tree, so that freeing what the
// load built never falls into the timed solve.
struct Loaded {
    std::unique_ptr<Korvo::Core::Api::KorvoContext> context;
    std::shared_ptr<Korvo::Physics3D::System> model;
};

Loaded load(const std::string& text) {
    Loaded loaded;
    loaded.context = std::make_unique<Korvo::Core::Api::KorvoContext>(
        std::vector<std::string>{std::string(KORVO_SOURCE_DIR) + "/bundles"});
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(*loaded.context));
    auto root = Korvo::Core::Api::loadModelFromString(text, std::string("Test"), *loaded.context);
    if (root && !loaded.context->hasErrors()) {
        loaded.model = std::dynamic_pointer_cast<Korvo::Physics3D::System>(root->getObject("model"));
    }
    return loaded;
}

double positionOf(const Korvo::Core::Object& model, const std::string& body, char axis) {
    auto found = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::Body>(model.getObject(body));
    auto position = found->kinematics()->local_transform()->position();
    return axis == 'x' ? position->x() : position->z();
}

// The last link straight out along x; the last car's rear wheel on its axle.
bool placed(const Korvo::Core::Object& model, bool chain, int size) {
    if (chain) {
        return positionOf(model, "b" + std::to_string(size), 'x') == size;
    }
    return positionOf(model, "c" + std::to_string(size - 1) + ".wheel_rl", 'x') == -1.0;
}

void snapTimed(benchmark::State& state, bool chain) {
    const int size = static_cast<int>(state.range(0));
    const std::string text = chain ? chainModel(size) : fleetModel(size);
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = load(text);
        auto model = loaded.model;
        if (!model) {
            state.SkipWithError("the model did not load cleanly");
            break;
        }
        state.ResumeTiming();
        {
            Korvo::Physics3D::Snap::Snap solver;
            solver.snap(model.get());
        }
        state.PauseTiming();
        const bool ok = placed(*model, chain, size);
        model.reset();
        loaded = Loaded();
        if (!ok) {
            state.SkipWithError("the model was not snapped into place");
            break;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(size);
}

void SnapHingeChain(benchmark::State& state) { snapTimed(state, true); }
void SnapCarFleet(benchmark::State& state) { snapTimed(state, false); }

class ExponentReporter : public KorvoBench::MedianReporter {
protected:
    void summarize() override {
        exponent("SnapHingeChain", 100, 3000, "links");
        exponent("SnapCarFleet", 4, 64, "cars");
    }

private:
    void exponent(const std::string& function, int from, int to, const char* what) {
        const double* small = time(function, std::to_string(from));
        const double* large = time(function, std::to_string(to));
        if (small && large) {
            std::printf("%s: time exponent from %d to %d %s: %.2f\n", function.c_str(), from, to, what,
                        KorvoBench::growthExponent(from, *small, to, *large));
        }
    }
};

}  // namespace

BENCHMARK(SnapHingeChain)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(SnapCarFleet)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ExponentReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
