// The shape cache: reads and writes by UUID text, the consumed flags, and
// moving the shapes of an assembly's geometries into the cache.

#include <gtest/gtest.h>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/ZanCache.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Sphere.h"

namespace {

// The lookup before the write finds nothing, so the later hits can only come from
// writeCollisionShape. The key is the text form of the shape's own UUID, taken before the shape
// goes in.
TEST(ZanCache, ReadsWhatWasWrittenUnderTheShapesUuidWithItsTransform) {
    KorvoZan::ZanCache cache;
    zanCollide::ShapeRef box = new zanCollide::Box(zan::Vec3(1, 2, 3));
    box->setLocalTransform(zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 1)));
    const std::string uuid = box->getUuid().str();
    EXPECT_FALSE(cache.readCollisionShape(uuid));
    cache.writeCollisionShape(box);
    ASSERT_TRUE(cache.readCollisionShape(uuid));
    // Comparing pointers shows that the cache hands back the very shape it was given, not a copy.
    EXPECT_EQ(cache.readCollisionShape(uuid)->get(), box.get());
    auto withTransform = cache.readCollisionShapeAndTransform(uuid);
    ASSERT_TRUE(withTransform);
    EXPECT_EQ(withTransform->second.getTranslate(), zan::Vec3(0, 0, 1));
    // Three lookups have found the shape by now, so this also shows that reading does not consume
    // it; the flag is set by flagAsConsumed.
    EXPECT_FALSE(cache.isConsumed(uuid));
}

TEST(ZanCache, TheLastWriteOfAUuidWinsAndKeepsItsConsumedFlag) {
    KorvoZan::ZanCache cache;
    zanCollide::ShapeRef first = new zanCollide::Box(zan::Vec3(1, 1, 1));
    zanCollide::ShapeRef second = new zanCollide::Sphere(1);
    // Giving the sphere the box's UUID makes both writes meet at one key.
    second->setUuid(first->getUuid());
    const std::string uuid = first->getUuid().str();
    cache.writeCollisionShape(first);
    cache.flagAsConsumed(uuid);
    // A second flagging must leave the entry consumed, not toggle it back.
    cache.flagAsConsumed(uuid);
    KorvoTest::LogCapture log;
    cache.writeCollisionShape(second);
    EXPECT_TRUE(log.contains("[warning] Cache collision for shape uuid: " + uuid));
    EXPECT_EQ(cache.readCollisionShape(uuid)->get(), second.get());
    EXPECT_TRUE(cache.isConsumed(uuid));
    // The one reference left is the local `first`: overwriting the entry released the cache's own.
    EXPECT_EQ(first->getReferenceCount(), 1);
}

TEST(ZanCache, CachingAnAssemblyMovesTheShapesOfItsBodiesDepthFirst) {
    zanSDK::AssemblyRef root = new zanSDK::Assembly("root");
    zanSDK::AssemblyRef child = new zanSDK::Assembly("child");
    root->add(child.get());
    zan::RigidBodyRef top = new zan::RigidBody();
    zan::RigidBodyRef inner = new zan::RigidBody();
    root->add(top.get());
    child->add(inner.get());
    zanCollide::ShapeRef a = new zanCollide::Box(zan::Vec3(1, 1, 1));
    zanCollide::ShapeRef b = new zanCollide::Sphere(1);
    zanCollide::ShapeRef c = new zanCollide::Sphere(2);
    zanCollide::GeometryRef twoShapes = new zanCollide::Geometry(a.get());
    // Two shapes in one geometry check that taking out the first does not make the cache pass over
    // the second.
    twoShapes->add(b.get());
    top->add(twoShapes.get());
    inner->add(new zanCollide::Geometry(c.get()));
    // A geometry of no body, whose shape is a placed composite of a
    // composite: its leaves are cached as the scene export writes them.
    zanCollide::ShapeRef d = new zanCollide::Sphere(3);
    zan::ref_ptr<zanCollide::CompositeShape> nested = new zanCollide::CompositeShape();
    nested->add(d.get(), zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 1)));
    zan::ref_ptr<zanCollide::CompositeShape> outer = new zanCollide::CompositeShape();
    outer->add(nested.get());
    zanCollide::GeometryRef free = new zanCollide::Geometry(outer.get());
    root->add(free.get());

    KorvoZan::ZanCache cache;
    cache.cacheShapes(root);
    for (const auto& shape : {a, b, c, d}) {
        EXPECT_TRUE(cache.readCollisionShape(shape->getUuid().str())) << shape->getTypeName();
        // A cached shape must be free of both its geometry and its composite parent; for `d` that
        // means leaving `nested`.
        EXPECT_EQ(shape->getGeometry(), nullptr);
        EXPECT_EQ(shape->getParent(), nullptr);
    }
    EXPECT_TRUE(twoShapes->getShapes().empty());
    // Composites get no entry of their own, only their leaves do.
    EXPECT_FALSE(cache.readCollisionShape(outer->getUuid().str()));
    EXPECT_FALSE(cache.readCollisionShape(nested->getUuid().str()));
    // `d` was placed at (0, 0, 1) inside `nested`, and `outer` adds no offset, so the cached
    // transform must still hold that placement after the shape has left its parents.
    EXPECT_EQ(cache.readCollisionShapeAndTransform(d->getUuid().str())->second.getTranslate(), zan::Vec3(0, 0, 1));
}

}  // namespace
