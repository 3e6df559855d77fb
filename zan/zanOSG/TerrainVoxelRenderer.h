#pragma once
// Draws a terrain's surface under a scene root, where the terrain's geometry
// is. A step listener (last step): after every step the surface takes the
// terrain's heights if they changed. With render heights on, the surface is
// coloured by height from blue at the range's lower end to red at its upper
// end; otherwise it is soil-coloured. This engine simulates no soil
// particles, so the particle mesh switch is only kept.

#include <osg/Geode>
#include <osg/Group>
#include <osg/ref_ptr>

#include <vector>

#include "zan/Range.h"
#include "zan/observer_ptr.h"
#include "zanSDK/StepEventListener.h"
#include "zanTerrain/Terrain.h"

namespace zanOSG {

class GeometryVisual;

class TerrainVoxelRenderer : public zanSDK::StepEventListener {
public:
    TerrainVoxelRenderer(zanTerrain::Terrain* terrain, osg::Group* root);

    void setRenderHeights(bool enable, const zan::RangeReal& range);
    bool getRenderHeights() const { return renderHeights_; }
    const zan::RangeReal& getRenderHeightRange() const { return heightRange_; }
    void setRenderSoilParticlesMesh(bool enable) { renderSoilParticlesMesh_ = enable; }
    bool getRenderSoilParticlesMesh() const { return renderSoilParticlesMesh_; }

    // The node drawing the surface; null without terrain or root.
    osg::Node* getNode() const;
    // Redraws the surface when the heights (or the colouring) changed.
    void update();

    void last(const zan::TimeStamp& time) override;

protected:
    ~TerrainVoxelRenderer() override;

private:
    std::vector<double> readHeights() const;
    void rebuild();

    zan::observer_ptr<zanTerrain::Terrain> terrain_;
    osg::ref_ptr<GeometryVisual> visual_;
    osg::ref_ptr<osg::Geode> surface_;
    std::vector<double> drawnHeights_;
    bool renderHeights_ = false;
    zan::RangeReal heightRange_{-1.0, 1.0};
    bool renderSoilParticlesMesh_ = false;
    bool stale_ = true;
};

} // namespace zanOSG
