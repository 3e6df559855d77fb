/*
 * Keeps a drawn copy of a terrain's height field and rebuilds the mesh when the copy no longer
 * matches. The constructor, the colouring switch and the last-step callback all lead to update(),
 * which reads the heights, compares them with those last drawn and calls rebuild() if needed. The
 * mesh hangs below a GeometryVisual, which supplies its placement.
 */
#include "zanOSG/TerrainVoxelRenderer.h"

#include <algorithm>

#include "zanOSG/GeometryVisual.h"
#include "zanOSG/ShapeNodeBuilder.h"

namespace zanOSG {

namespace {

const osg::Vec4 SOIL_COLOR(0.55f, 0.42f, 0.28f, 1.0f);

// Range -1 to 1 and height 0.5 give t = 0.75, so red 0.75 and blue 0.25. Heights outside the range
// take the end colours, and a range without width gives the middle one.
osg::Vec4 heightColor(double height, const zan::RangeReal& range) {
    const double span = range.upper() - range.lower();
    const double t = span > 0 ? std::clamp((height - range.lower()) / span, 0.0, 1.0) : 0.5;
    return osg::Vec4(float(t), 0.2f, float(1.0 - t), 1.0f);
}

} // namespace

TerrainVoxelRenderer::TerrainVoxelRenderer(zanTerrain::Terrain* terrain, osg::Group* root)
    : zanSDK::StepEventListener(LAST_STEP), terrain_(terrain) {
    if (!terrain || !root) {
        // visual_ stays null, which update() takes as nothing to draw.
        return;
    }
    visual_ = new GeometryVisual(terrain->getGeometry());
    surface_ = new osg::Geode;
    visual_->addChild(surface_.get());
    root->addChild(visual_.get());
    update();
}

TerrainVoxelRenderer::~TerrainVoxelRenderer() = default;

void TerrainVoxelRenderer::setRenderHeights(bool enable, const zan::RangeReal& range) {
    renderHeights_ = enable;
    heightRange_ = range;
    // The heights may be unchanged, so the comparison in update() alone would miss a new
    // colouring.
    stale_ = true;
    update();
}

osg::Node* TerrainVoxelRenderer::getNode() const {
    return visual_.get();
}

std::vector<double> TerrainVoxelRenderer::readHeights() const {
    std::vector<double> heights;
    const zanCollide::HeightField* field = terrain_ ? terrain_->getHeightField() : nullptr;
    if (!field) {
        return heights;
    }
    for (std::size_t j = 0; j < field->getCountY(); ++j) {
        for (std::size_t i = 0; i < field->getCountX(); ++i) {
            heights.push_back(field->getHeight(i, j));
        }
    }
    return heights;
}

void TerrainVoxelRenderer::update() {
    if (!visual_) {
        return;
    }
    std::vector<double> heights = readHeights();
    if (stale_ || heights != drawnHeights_) {
        // Stored before rebuild(), which takes its points and colours from drawnHeights_.
        drawnHeights_ = std::move(heights);
        rebuild();
        stale_ = false;
    }
    visual_->sync();
}

void TerrainVoxelRenderer::rebuild() {
    // Removing the old mesh first leaves the surface empty if the height field is gone.
    surface_->removeDrawables(0, surface_->getNumDrawables());
    const zanCollide::HeightField* field = terrain_ ? terrain_->getHeightField() : nullptr;
    if (!field) {
        return;
    }
    const std::size_t countX = field->getCountX();
    osg::ref_ptr<osg::Geometry> grid = ShapeNodeBuilder::grid(
        countX, field->getCountY(), field->getSpacing(),
        [&](std::size_t i, std::size_t j) { return drawnHeights_[j * countX + i]; }, SOIL_COLOR);
    if (renderHeights_ && !drawnHeights_.empty()) {
        osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array;
        for (double height : drawnHeights_) {
            colors->push_back(heightColor(height, heightRange_));
        }
        // One colour per point replaces the soil colour; readHeights() and grid() both run i
        // fastest, so colours and points line up.
        grid->setColorArray(colors.get(), osg::Array::BIND_PER_VERTEX);
    }
    surface_->addDrawable(grid.get());
}

void TerrainVoxelRenderer::last(const zan::TimeStamp&) {
    update();
}

} // namespace zanOSG
