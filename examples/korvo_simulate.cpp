// Loads a three-dimensional model through the engine loading API, adds it
// to a simulation and steps it, printing at a few times the angle of every
// one-degree-of-freedom joint and the position of one body. Every error of
// the load is printed; a load with errors simulates nothing.
//
//   korvo_simulate <model.korvo> <body to follow> [seconds] [bundle path]

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ReportFailure.h"
#include "korvo.utils/Logging.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/Constraint1DOF.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

namespace {

// The assembly's one-degree-of-freedom joints, its own before its
// sub-assemblies', in the order they were added.
void collectJoints(const zanSDK::Assembly& assembly, std::vector<zan::Constraint1DOF*>& joints) {
    for (const auto& constraint : assembly.getConstraints()) {
        if (auto joint = dynamic_cast<zan::Constraint1DOF*>(constraint.get())) {
            joints.push_back(joint);
        }
    }
    for (const auto& member : assembly.getAssemblies()) {
        collectJoints(*member, joints);
    }
}

void printHeader(const std::vector<zan::Constraint1DOF*>& joints, const std::string& bodyName) {
    std::cout << fmt::format("{:>6}", "t [s]");
    for (const auto* joint : joints) {
        std::cout << fmt::format("  {:>14}", joint->getName().str() + " [rad]");
    }
    std::cout << "  " << bodyName << " position [m]\n";
}

void printRow(double time, const std::vector<zan::Constraint1DOF*>& joints, const zan::RigidBody& body) {
    std::cout << fmt::format("{:6.2f}", time);
    for (const auto* joint : joints) {
        std::cout << fmt::format("  {:14.3f}", joint->getAngle());
    }
    const zan::Vec3 position = body.getPosition();
    std::cout << fmt::format("  ({:.3f}, {:.3f}, {:.3f})\n", position[0], position[1], position[2]);
}

int simulate(const std::string& file, const std::string& bodyName, double seconds, const std::string& bundlePath) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), file, bundlePath);
    if (!result.errors().empty()) {
        std::cout << result.errors().size() << " error(s); nothing simulated.\n";
        return 1;
    }
    simulation->add(result.assembly());
    zan::RigidBody* body = result.assembly()->getRigidBody(bodyName);
    if (!body) {
        std::cerr << "korvo_simulate: the model has no body named " << bodyName << "\n";
        return 1;
    }
    std::vector<zan::Constraint1DOF*> joints;
    collectJoints(*result.assembly(), joints);

    const double step = simulation->getTimeStep();
    const long steps = std::lround(seconds / step);
    const long printEvery = std::max(1L, std::lround(0.5 / step));
    printHeader(joints, bodyName);
    printRow(0.0, joints, *body);
    for (long i = 1; i <= steps; ++i) {
        simulation->stepForward();
        if (i % printEvery == 0 || i == steps) {
            printRow(i * step, joints, *body);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    if (argc < 3) {
        std::cerr << "usage: korvo_simulate <model.korvo> <body to follow> [seconds] [bundle path]\n";
        return 2;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 2.0;
    const std::string bundlePath = argc > 4 ? argv[4] : KORVO_DEFAULT_BUNDLE_PATH;
    return KorvoExamples::runReportingFailure("korvo_simulate", [&] { return simulate(argv[1], argv[2], seconds, bundlePath); });
}
