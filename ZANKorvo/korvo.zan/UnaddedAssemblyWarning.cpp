/*
 * Puts a one-shot hook into a simulation that checks, before the first integration, whether a
 * loaded assembly has been added to any simulation.
 */
#include "korvo.zan/UnaddedAssemblyWarning.h"

#include <spdlog/spdlog.h>

#include "zanSDK/Simulation.h"

namespace KorvoZan {

UnaddedAssemblyWarning::UnaddedAssemblyWarning(zanSDK::Simulation& simulation, zanSDK::Assembly& assembly)
    : simulation(&simulation), assembly(&assembly) {}

void UnaddedAssemblyWarning::watch(zanSDK::Simulation& simulation, zanSDK::Assembly& assembly) {
    simulation.add(zan::ref_ptr<zanSDK::StepHook>(new UnaddedAssemblyWarning(simulation, assembly)).get());
}

void UnaddedAssemblyWarning::preIntegrate(const zan::TimeStamp&) {
    if (zanSDK::Assembly* loaded = assembly.get(); loaded && !loaded->getSimulation()) {
        SPDLOG_WARN("The simulation steps without the assembly {} that a load returned for it: the model takes "
                    "part in the steps only once its assembly is added (simulation.add(result.assembly()))",
                    loaded->getName().str());
    }
    // Runs with or without a warning, and stays the last statement because the removal may release
    // the last reference to this hook.
    simulation->remove(this);
}

}  // namespace KorvoZan
