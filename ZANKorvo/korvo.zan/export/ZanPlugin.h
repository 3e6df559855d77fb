#pragma once
// Imports an engine scene file (".zan", ".azan") into a model as a Korvo
// document: the scene is read into a simulation of its own and exported in
// trimesh mode CACHED, and its collision shapes move into the shape cache,
// from which the engine mapping takes them by the "uuid" annotations of the
// exported geometries. The annotations discard_rigid_body_positions and
// regenerate_shape_uuids of the import set the export's switches of those
// names. A scene that cannot be read or exported is logged, reported at the
// import as error 10025, and gives no document.

#include <memory>
#include <string>
#include <vector>

#include "korvo.core.api/Plugin.h"
#include "zan/ref_ptr.h"
#include "zanSDK/Simulation.h"

namespace KorvoZan {

class ZanCache;

class ZanPlugin : public Korvo::Plugin {
public:
    // The cache may be null: nothing is cached then.
    explicit ZanPlugin(std::shared_ptr<ZanCache> cache);
    ~ZanPlugin() override;

    // The key is the scene file's path.
    std::shared_ptr<Korvo::Document> parse(const std::string& key, std::shared_ptr<Korvo::Import> importNode,
                                           Korvo::ErrorReporter& reporter) override;
    std::vector<std::string> extensions() override;
    // Digits after the point of the reals written; 10 to start with. A
    // negative count is refused with a warning.
    void setPrecision(int precision) override;
    bool keyShouldBeSource() override;

private:
    std::shared_ptr<ZanCache> cache;
    // The simulation of the latest scene, kept until the next.
    zan::ref_ptr<zanSDK::Simulation> simulation;
    int precision = 10;
};

}  // namespace KorvoZan
