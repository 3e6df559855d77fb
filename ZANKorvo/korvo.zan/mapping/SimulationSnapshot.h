#pragma once
// What a mapping puts into the simulation directly, as it stands before the
// mapping: the event listeners (terrains among them), the materials and
// contact materials, and the disabled collision-group pairs. restore takes
// out again what was added since, so that a mapping that fails leaves the
// simulation as it found it.

#include <vector>

#include "zan/ContactMaterial.h"
#include "zan/Material.h"
#include "zanCollide/DisabledCollisionsState.h"
#include "zanSDK/EventListener.h"

namespace zanSDK {
class Simulation;
}

namespace KorvoZan {

class SimulationSnapshot {
public:
    explicit SimulationSnapshot(zanSDK::Simulation& simulation);

    void restore() const;

private:
    zanSDK::Simulation& simulation;
    std::vector<zanSDK::EventListenerRef> listeners;
    std::vector<zan::MaterialRef> materials;
    std::vector<zan::ContactMaterialRef> contactMaterials;
    zanCollide::DisabledCollisionsState disabledPairs;
};

}  // namespace KorvoZan
