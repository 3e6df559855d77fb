// Steps the example arm from C++ and prints each hinge's name and angle
// after the given number of steps, one per line, with every digit a double
// holds, for the Python tests to compare with the same steps from Python.
//
//   korvo_arm_reference <model.korvo> <bundle path> <steps>

#include <cstdio>
#include <cstdlib>

#include "korvo.zan/KorvoZanApi.h"
#include "zan/Hinge.h"
#include "zanSDK/Simulation.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvo_arm_reference <model.korvo> <bundle path> <steps>\n");
        return 2;
    }
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), argv[1], argv[2]);
    simulation->add(result.assembly());
    for (long i = std::atol(argv[3]); i > 0; --i) {
        simulation->stepForward();
    }
    for (const auto& constraint : result.assembly()->getConstraints()) {
        if (auto* hinge = dynamic_cast<zan::Hinge*>(constraint.get())) {
            std::printf("%s %.17g\n", hinge->getName().c_str(), hinge->getAngle());
        }
    }
    return result.errors().empty() ? 0 : 1;
}
