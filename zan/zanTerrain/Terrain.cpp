#include "zanTerrain/Terrain.h"

#include "internal/TerrainDigger.h"
#include "zan/RefLists.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zanTerrain {

Terrain::Terrain(std::size_t countX, std::size_t countY, zan::Real elementSize, zan::Real maximumDepth)
    : zanSDK::EventListener(0), countX_(countX), countY_(countY), elementSize_(elementSize),
      maximumDepth_(maximumDepth),
      field_(new zanCollide::HeightField(countX < zanCollide::HeightField::MAX_POINTS ? countX + 1 : 0,
                                         countY < zanCollide::HeightField::MAX_POINTS ? countY + 1 : 0, elementSize,
                                         maximumDepth > 0 ? maximumDepth : 0)),
      geometry_(new zanCollide::Geometry(field_.get())) {
    if (!field_->isValid() || !(maximumDepth > 0))
        SPDLOG_ERROR("Terrain of {} x {} elements of size {} and depth {} is not a usable grid", countX, countY,
                     elementSize, maximumDepth);
}

Terrain::~Terrain() = default;

bool Terrain::add(Shovel* shovel) {
    return zan::Internal::append(shovels_, shovel);
}

bool Terrain::remove(Shovel* shovel) {
    return zan::Internal::erase(shovels_, shovel);
}

zan::Vector<Terrain*> Terrain::findAll(const zanSDK::Simulation* simulation) {
    zan::Vector<Terrain*> terrains;
    if (!simulation) return terrains;
    for (const zanSDK::EventListenerRef& listener : simulation->getEventListeners())
        if (auto* terrain = dynamic_cast<Terrain*>(listener.get())) terrains.push_back(terrain);
    return terrains;
}

bool Terrain::setCuttingResistance(zan::Real pascals) {
    if (!(pascals > 0) || !zan::isFinite(pascals)) {
        SPDLOG_ERROR("Terrain {} cannot take the cutting resistance {}; it keeps {}", getName().str(), pascals,
                     cuttingResistance_);
        return false;
    }
    cuttingResistance_ = pascals;
    return true;
}

void Terrain::addNotification() {
    placedGeometry_ = !geometry_->getRigidBody() && !geometry_->getSimulation();
    if (placedGeometry_) getSimulation()->add(geometry_.get());
    zan::ref_ptr<zan::Internal::TerrainDigger> digger = new zan::Internal::TerrainDigger(this, getSimulation());
    digger_ = digger.get();
    getSimulation()->add(digger.get());
}

void Terrain::removeNotification() {
    if (placedGeometry_ && !geometry_->getRigidBody()) getSimulation()->remove(geometry_.get());
    placedGeometry_ = false;
    if (digger_) getSimulation()->remove(digger_.get());
}

} // namespace zanTerrain
