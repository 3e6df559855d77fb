#pragma once
// A reminder that a loaded model takes part in the steps only once its
// assembly is added: at the first step of the simulation a load mapped the
// model for, a warning names the assembly when that load's assembly is
// alive but in no simulation. It warns once and then leaves the simulation;
// an assembly dropped by then gives no warning.

#include "zan/observer_ptr.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/StepHook.h"

namespace zanSDK {
class Simulation;
}

namespace KorvoZan {

class UnaddedAssemblyWarning : public zanSDK::StepHook {
public:
    // Adds the reminder to the simulation.
    static void watch(zanSDK::Simulation& simulation, zanSDK::Assembly& assembly);

    void preIntegrate(const zan::TimeStamp& time) override;

private:
    UnaddedAssemblyWarning(zanSDK::Simulation& simulation, zanSDK::Assembly& assembly);

    zanSDK::Simulation* simulation;  // the simulation that holds the hook
    zan::observer_ptr<zanSDK::Assembly> assembly;
};

}  // namespace KorvoZan
