// Joint debug rendering: marker meshes at joint frames and spiral wedges
// over joint ranges, drawn as sensor geometries on the bodies. Nothing is
// drawn, and nothing read, while the debug mesh path is empty.

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

namespace KorvoZan {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double CAKE_RADIUS = 0.05;
// The spiral rises by CAKE_RISE over RESOLUTION radians.
constexpr double CAKE_RISE = 0.05;
constexpr double RESOLUTION = 30;

double cakeHeight(double angle) { return CAKE_RISE * angle / RESOLUTION; }

// The number of inner spiral steps, 30 / span truncated, bounded so that a
// tiny span cannot ask for billions of points.
std::uint64_t spiralSteps(double span) {
    const double steps = RESOLUTION / span;
    return steps >= static_cast<double>(KorvoToZanMapper::MAX_SPIRAL_STEPS) ? KorvoToZanMapper::MAX_SPIRAL_STEPS
                                                                             : static_cast<std::uint64_t>(steps);
}

}  // namespace

void KorvoToZanMapper::debugRenderFrame(zan::RigidBody& body, const zan::Frame& frame, bool at_body_origin) {
    if (debug_tnc_path.empty()) {
        return;
    }
    const zan::Matrix3x3 halfScale(0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5);
    zan::ref_ptr<zanCollide::Trimesh> marker = zanUtil::TrimeshReaderWriter::createTrimesh(
        debug_tnc_path, zanUtil::TrimeshReaderWriter::NO_OPTIMIZATION, halfScale, zan::Vec3());
    if (!marker) {
        SPDLOG_WARN("Debug mesh {} could not be read; no frame marker is drawn", debug_tnc_path);
        return;
    }
    zanCollide::GeometryRef geometry = new zanCollide::Geometry(marker.get());
    geometry->setSensor(true, true);
    geometry->setEnableCollisions(false);
    body.add(geometry.get(), false);
    if (!at_body_origin) {
        zan::Frame* placement = geometry->getFrame();
        placement->setLocalRotate(frame.getRotate());
        placement->setLocalTranslate(frame.getMatrix().getTranslate());
        placement->postTransformUpdate();
    }
}

zan::ref_ptr<zanCollide::Convex> KorvoToZanMapper::generateConvexSpiralCake(double start, double end) {
    const double span = end - start;
    // Equal ends (or a reversed or undefined span) enclose no volume, and 30
    // is never divided by a span of zero.
    if (!(span > 0) || !std::isfinite(span)) {
        return nullptr;
    }
    const std::uint64_t n = spiralSteps(span);
    const double step = span / static_cast<double>(n + 1);
    const double base = cakeHeight(start);

    zan::Vec3Vector points;
    points.reserve(n + 4);
    points.push_back(zan::Vec3(0, 0, base));
    for (std::uint64_t i = 0; i <= n + 1; ++i) {
        const double angle = start + static_cast<double>(i) * step;
        // The spiral's height runs one step ahead of its angle.
        const double height = base + static_cast<double>(i + 1) * CAKE_RISE * step / RESOLUTION;
        points.push_back(zan::Vec3(CAKE_RADIUS * std::cos(angle), CAKE_RADIUS * std::sin(angle), height));
    }
    points.push_back(zan::Vec3(0, 0, cakeHeight(end)));

    zan::ref_ptr<zanCollide::Convex> cake =
        zanUtil::ConvexReaderWriter::createConvex(points, zan::Matrix3x3(), zan::Vec3());
    if (!cake || cake->getVolume() == 0) {
        return nullptr;
    }
    return cake;
}

void KorvoToZanMapper::debugRenderRange(zanCollide::Geometry* geometry, double a, double b) {
    if (debug_tnc_path.empty() || !geometry || !geometry->getRigidBody()) {
        return;
    }
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        return;
    }
    // A range of more turns than are drawn shows its first ones.
    hi = std::min(hi, lo + static_cast<double>(MAX_RANGE_WEDGES) * PI);
    auto addWedge = [geometry](const zan::ref_ptr<zanCollide::Convex>& wedge) {
        if (wedge) {
            geometry->add(wedge.get(), zan::AffineMatrix4x4());
        }
    };
    // Counted, so that a start too large to move by pi still ends.
    std::size_t wedges = 1;
    while (hi - lo > PI && wedges < MAX_RANGE_WEDGES) {
        addWedge(generateConvexSpiralCake(lo, lo + PI));
        lo += PI;
        ++wedges;
    }
    addWedge(generateConvexSpiralCake(lo, hi));
}

}  // namespace KorvoZan
