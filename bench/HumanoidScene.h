#pragma once
// The humanoid of 60 links (27 on fixed joints) of the URDF tests
// (korvo-urdf-plugin/tests/UrdfHumanoid.h) for the loading and stepping
// benchmarks: its URDF files in a temporary directory of their own, and
// Korvo's load of it with its pelvis bolted to the world, every hinge let
// go at 0.3 rad and contacts off, as a robot is set up to be compared with
// another engine. The file without the world link is for the other
// engines, which hold a URDF robot's root themselves.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LoadStages.h"
#include "korvo-urdf-plugin/tests/UrdfHumanoid.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

namespace KorvoBench {

class HumanoidFiles {
public:
    HumanoidFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-humanoid-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::ofstream(bolted()) << UrdfTest::humanoidUrdf(true);
        std::ofstream(unbolted()) << UrdfTest::humanoidUrdf(false);
        std::string model = "import \"" + bolted() + "\" as Humanoid\nScene is Humanoid:\n";
        for (const UrdfTest::HumanoidPart& part : UrdfTest::humanoidParts()) {
            if (!part.parent.empty() && !part.fixed) {
                model += "    " + part.name + "_joint.mate.initial_angle: 0.3\n";
            }
        }
        std::ofstream(korvoModel()) << model;
    }
    ~HumanoidFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    HumanoidFiles(const HumanoidFiles&) = delete;
    HumanoidFiles& operator=(const HumanoidFiles&) = delete;

    std::string bolted() const { return (root / "humanoid.urdf").string(); }
    std::string unbolted() const { return (root / "humanoid_free.urdf").string(); }
    std::string korvoModel() const { return (root / "humanoid.korvo").string(); }

private:
    std::filesystem::path root;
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
