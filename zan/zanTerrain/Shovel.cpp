#include "zanTerrain/Shovel.h"

#include "zan/RigidBody.h"

#include <spdlog/spdlog.h>

namespace zanTerrain {

Shovel::Shovel(zan::RigidBody* body, const zan::Line& topEdge, const zan::Line& cuttingEdge,
               const zan::Vec3& cuttingDirection, Shovel* base)
    : body_(body), topEdge_(topEdge), cuttingEdge_(cuttingEdge), cuttingDirection_(cuttingDirection), base_(base) {
    if (!body) SPDLOG_ERROR("A shovel needs a rigid body; this one has none");
}

Shovel::~Shovel() = default;

zan::RigidBody* Shovel::getRigidBody() const {
    return body_.get();
}

} // namespace zanTerrain
