// Loads a model along the installed standard bundles and steps it a second.
#include <iostream>

#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

int main(int argc, char** argv) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), argv[1], KORVO_BUNDLES);
    simulation->add(result.assembly());
    for (int step = 0; step < 60; ++step) simulation->stepForward();
    std::cout << result.errors().size() << " errors, " << result.assembly()->getRigidBodies().size()
              << " bodies, t = " << simulation->getTimeStamp() << " s\n";
    return result.errors().empty() && argc == 2 ? 0 : 1;
}
