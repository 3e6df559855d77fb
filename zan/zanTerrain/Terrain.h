#pragma once
// Ground of countX x countY square elements of the given size, centred on
// its geometry's origin in the geometry's xy plane: a static height field
// (zero height to start with) with soil down to the maximum depth below its
// lowest point. The geometry collides where it is placed: on a rigid body
// that takes it, else, from when the terrain is added to a simulation, on
// its own at the geometry's transform. Its shovels dig it while it is in a
// simulation: where a cutting edge moves through the soil the terrain is
// lowered to it and resists it (see Internal::TerrainDigger).

#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/HeightField.h"
#include "zanSDK/EventListener.h"
#include "zanTerrain/Shovel.h"

namespace zanSDK {
class Simulation;
}
namespace zan::Internal {
class TerrainDigger;
}

namespace zanTerrain {

class Terrain : public zanSDK::EventListener {
public:
    // Counts of 0, or an element size or depth that is not a positive
    // number, are logged; the height field then collides with nothing.
    Terrain(std::size_t countX, std::size_t countY, zan::Real elementSize, zan::Real maximumDepth);

    std::size_t getCountX() const { return countX_; }
    std::size_t getCountY() const { return countY_; }
    zan::Real getElementSize() const { return elementSize_; }
    zan::Real getMaximumDepth() const { return maximumDepth_; }

    zanCollide::Geometry* getGeometry() const { return geometry_.get(); }
    zanCollide::HeightField* getHeightField() const { return field_.get(); }
    // The surface height at the element corner (i, j), 0 <= i <= countX.
    bool setHeight(std::size_t i, std::size_t j, zan::Real height) { return field_->setHeight(i, j, height); }
    zan::Real getHeight(std::size_t i, std::size_t j) const { return field_->getHeight(i, j); }

    // False for null or a shovel added already.
    bool add(Shovel* shovel);
    // The force per area of cut (depth times edge length) the soil sets
    // against a cutting edge, in pascals; a value that is not a positive
    // number is refused and logged.
    bool setCuttingResistance(zan::Real pascals);
    zan::Real getCuttingResistance() const { return cuttingResistance_; }
    static constexpr zan::Real DEFAULT_CUTTING_RESISTANCE = 5e4;
    bool remove(Shovel* shovel);
    const zan::Vector<ShovelRef>& getShovels() const { return shovels_; }

    // The terrains of the simulation, in its order of listeners (the order
    // added, for terrains of one priority).
    static zan::Vector<Terrain*> findAll(const zanSDK::Simulation* simulation);

    void addNotification() override;
    void removeNotification() override;

protected:
    ~Terrain() override;

private:
    std::size_t countX_;
    std::size_t countY_;
    zan::Real elementSize_;
    zan::Real maximumDepth_;
    zan::ref_ptr<zanCollide::HeightField> field_;
    zanCollide::GeometryRef geometry_;
    zan::Vector<ShovelRef> shovels_;
    bool placedGeometry_ = false;
    zan::Real cuttingResistance_ = DEFAULT_CUTTING_RESISTANCE;
    zan::observer_ptr<zan::Internal::TerrainDigger> digger_;
};

using TerrainRef = zan::ref_ptr<Terrain>;

} // namespace zanTerrain
