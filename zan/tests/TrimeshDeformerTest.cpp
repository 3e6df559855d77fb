// A mesh deformer blends each vertex between two frames by its place along
// an axis.

#include "Scene.h"
#include "zanUtil/TrimeshDeformer.h"

#include <gtest/gtest.h>

namespace {

using zan::AffineMatrix4x4;
using zan::ref_ptr;
using zan::Vec3;

// A strip of vertices at heights 0, 0.5 and 1, in a geometry at the origin.
struct Strip {
    // Two vertices share each height: indices 0 and 1 lie at z = 0, 2 and 3 at 0.5, 4 and 5 at 1.
    // With a height range of exactly 0 to 1, a vertex's z is also its blend weight along the z
    // axis.
    ref_ptr<zanCollide::Trimesh> mesh = new zanCollide::Trimesh(
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0.5}, {1, 0, 0.5}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4});
    ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(mesh.get());
    ref_ptr<zan::Frame> base = new zan::Frame();
    ref_ptr<zan::Frame> tip = new zan::Frame(AffineMatrix4x4::translate(Vec3(0, 0, 1)));
    // Built from the mesh and geometry above, so it must stay declared after them: members
    // initialize in declaration order.
    ref_ptr<zanUtil::TrimeshDeformer> deformer = new zanUtil::TrimeshDeformer(mesh.get(), geometry.get());
};

TEST(TrimeshDeformer, VerticesFollowTheSecondFrameByTheirPlaceAlongTheAxis) {
    Strip s;
    EXPECT_EQ(s.deformer->getDeformedVertices(), s.mesh->getVertices());
    // The axis has length 2 on purpose; the expected weights below are still plain z, so only its
    // direction may count.
    ASSERT_TRUE(s.deformer->activateDualFrameInterapolation(s.base.get(), s.tip.get(), Vec3(0, 0, 2)));
    EXPECT_EQ(s.deformer->getDeformedVertices(), s.mesh->getVertices());
    // The tip started at (0, 0, 1), so it has moved by (0.2, 0, -0.2). A vertex at height 0.5
    // takes half of that, (0.1, 0, -0.1), and one at height 0 stays put.
    s.tip->setLocalTranslate(Vec3(0.2, 0, 0.8));
    s.deformer->update();
    const zan::Vec3Vector& d = s.deformer->getDeformedVertices();
    for (std::size_t i = 0; i < d.size(); ++i) {
        double t = s.mesh->getVertices()[i].z();
        Vec3 expected = s.mesh->getVertices()[i] + Vec3(0.2, 0, -0.2) * t;
        EXPECT_NEAR((d[i] - expected).length(), 0, 1e-12) << i;
    }
}

TEST(TrimeshDeformer, TheEndNearerTheSecondFrameFollowsIt) {
    Strip s;
    // Frames swapped: now the base frame moves and the bottom follows.
    ASSERT_TRUE(s.deformer->activateDualFrameInterapolation(s.tip.get(), s.base.get(), Vec3(0, 0, 1)));
    // The axis still points up, yet vertex 0 at the bottom must take the whole 0.3 and vertex 4 at
    // the top none: the weight grows towards the second frame, not along the axis's sign.
    s.base->setLocalTranslate(Vec3(0, 0.3, 0));
    s.deformer->update();
    EXPECT_NEAR((s.deformer->getDeformedVertices()[0] - Vec3(0, 0.3, 0)).length(), 0, 1e-12);
    EXPECT_NEAR((s.deformer->getDeformedVertices()[4] - Vec3(0, 0, 1)).length(), 0, 1e-12);
}

TEST(TrimeshDeformer, UpdatesAfterEveryStepOfItsSimulation) {
    Strip s;
    s.deformer->activateDualFrameInterapolation(s.base.get(), s.tip.get(), Vec3(0, 0, 1));
    auto sim = zanTest::simulation();
    sim->add(s.deformer.get());
    s.tip->setLocalTranslate(Vec3(0, 0, 1.5));
    // Nothing here calls update(); the step has to do it. The tip has risen by 0.5, which takes
    // vertex 4 from 1 to 1.5.
    zanTest::step(*sim, 1);
    EXPECT_NEAR(s.deformer->getDeformedVertices()[4].z(), 1.5, 1e-12);
}

TEST(TrimeshDeformer, RefusesToActivateWithoutFramesOrAxis) {
    Strip s;
    EXPECT_FALSE(s.deformer->activateDualFrameInterapolation(nullptr, s.tip.get(), Vec3(0, 0, 1)));
    EXPECT_FALSE(s.deformer->activateDualFrameInterapolation(s.base.get(), s.tip.get(), Vec3()));
    // Checked after both refusals, so a failed activation must not leave the deformer half
    // switched on.
    EXPECT_FALSE(s.deformer->isActive());
    // Frames and axis are valid this time; the missing geometry alone must cause the refusal.
    ref_ptr<zanUtil::TrimeshDeformer> loose = new zanUtil::TrimeshDeformer(s.mesh.get(), nullptr);
    EXPECT_FALSE(loose->activateDualFrameInterapolation(s.base.get(), s.tip.get(), Vec3(0, 0, 1)));
}

} // namespace
