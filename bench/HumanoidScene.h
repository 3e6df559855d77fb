#pragma once
// The humanoid of 60 links (27 on fixed joints) of the URDF tests
// (korvo-urdf-plugin/tests/UrdfHumanoid.h) for the loading and stepping
// benchmarks: its URDF files in a temporary directory of their own, and
// Korvo's load of it with its pelvis bolted to the world, every hinge let
// go at 0.3 rad and contacts off, as a robot is set up to be compared with
// another engine. The file without the world link is for the other
// engines, which hold a URDF robot's root themselves.

#include <string>

#include "LoadStages.h"
#include "korvo-urdf-plugin/tests/UrdfHumanoid.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"
#include "zan/tests/TempDir.h"

namespace KorvoBench {

class HumanoidFiles {
public:
    HumanoidFiles() {
        bolted_ = dir.write("humanoid.urdf", UrdfTest::humanoidUrdf(true));
        unbolted_ = dir.write("humanoid_free.urdf", UrdfTest::humanoidUrdf(false));
        std::string model = "import \"" + bolted_ + "\" as Humanoid\nScene is Humanoid:\n";
        for (const UrdfTest::HumanoidPart& part : UrdfTest::humanoidParts()) {
            if (!part.parent.empty() && !part.fixed) {
                model += "    " + part.name + "_joint.mate.initial_angle: 0.3\n";
            }
        }
        model_ = dir.write("humanoid.korvo", model);
    }

    const std::string& bolted() const { return bolted_; }
    const std::string& unbolted() const { return unbolted_; }
    const std::string& korvoModel() const { return model_; }

private:
    zanTest::TempDir dir;
    std::string bolted_, unbolted_, model_;
};

inline const HumanoidFiles& humanoidFiles() {
    static const HumanoidFiles files;
    return files;
}

// The humanoid loaded into a simulation of its own, or an empty reference
// when it did not load every link cleanly.
inline zan::ref_ptr<zanSDK::Simulation> loadHumanoid() {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    auto result = KorvoZan::load_korvo_file(simulation.get(), humanoidFiles().korvoModel(), standardBundlePath());
    if (!result.errors().empty() ||
        result.assembly()->getRigidBodies().size() != UrdfTest::humanoidParts().size()) {
        return nullptr;
    }
    for (const auto& body : result.assembly()->getRigidBodies()) {
        for (const auto& geometry : body->getGeometries()) {
            geometry->setEnableCollisions(false);
        }
    }
    simulation->add(result.assembly());
    return simulation;
}

}  // namespace KorvoBench
