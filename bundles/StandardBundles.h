#pragma once
// The standard bundles of this build, in the fixed order in which they
// register (Math, Physics, Physics1D, Physics3D, DriveTrain, Robotics,
// Simulation, Vehicles, Terrain, Visuals, Urdf: those that exist), and the
// one function that registers them all into a loading context's registries.

#include <string>
#include <vector>

#include "bundles/BundleSupport.h"

namespace Korvo::Bundles {

struct StandardBundle {
    std::string name;
    void (*registerFactories)(Core::EvaluatorContext* registries);
    // What the registration enters, in order ("factory Math::Vec3", ...).
    const std::vector<std::string>& (*registrationOrder)();
    const std::vector<ClassInfo>& (*generatedClasses)();
};

const std::vector<StandardBundle>& standardBundles();

void registerStandardBundles(Core::EvaluatorContext& registries);

}  // namespace Korvo::Bundles
