// A frame keeps its world transform between reads: after any change of a
// local transform or a parent anywhere above it, what it gives has the bits
// of the product along its chain of parents, made afresh.

#include "Scene.h"
#include "internal/Ode.h"
#include "zan/Frame.h"
#include "zanSDK/Assembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using zan::AffineMatrix4x4;
using zan::Frame;
using zan::Quat;
using zan::Vec3;
using FrameRef = zan::ref_ptr<Frame>;

// The world transform as the product of the local transforms along the
// chain, the frame's own first: local * parent's world.
AffineMatrix4x4 chainProduct(const Frame& frame) {
    std::vector<const Frame*> chain;
    for (const Frame* f = &frame; f; f = f->getParent()) chain.push_back(f);
    AffineMatrix4x4 world = chain.back()->getLocalMatrix();
    for (auto f = chain.rbegin() + 1; f != chain.rend(); ++f) world = (*f)->getLocalMatrix() * world;
    return world;
}

bool sameBits(const AffineMatrix4x4& a, const AffineMatrix4x4& b) {
    return std::memcmp(a.ptr(), b.ptr(), 16 * sizeof(double)) == 0;
}

// The last frames first: those are the deepest, so that one read makes a
// chain of several stale frames.
void expectChainProducts(const std::vector<FrameRef>& frames, const std::string& when) {
    for (std::size_t i = frames.size(); i-- > 0;)
        EXPECT_TRUE(sameBits(frames[i]->getMatrix(), chainProduct(*frames[i]))) << "frame " << i << " " << when;
}

// A placement that turns and moves, distinct per index, so that every
// product has bits of its own.
AffineMatrix4x4 placement(int i) {
    return AffineMatrix4x4(Quat(0.3 + 0.1 * i, Vec3(1, 2 + i, 3)), Vec3(0.7 * i, -0.2, 1.1 + i));
}

// A tree: 0 <- 1 <- 2 <- 3 <- 4, and 5 <- 6 beside 2 under 1.
std::vector<FrameRef> tree() {
    std::vector<FrameRef> f;
    for (int i = 0; i < 7; ++i) f.push_back(new Frame(placement(i)));
    for (int i = 1; i < 5; ++i) f[i]->setParent(f[i - 1].get());
    f[5]->setParent(f[1].get());
    f[6]->setParent(f[5].get());
    return f;
}

TEST(Frame, ChangingAnAncestorsPlacementMovesEveryFrameBelowIt) {
    const struct {
        const char* name;
        std::function<bool(Frame&)> change;
    } changes[] = {
        {"local matrix", [](Frame& f) { return f.setLocalMatrix(placement(9)); }},
        {"local translation", [](Frame& f) { return f.setLocalTranslate(Vec3(4, 5, 6)); }},
        {"local rotation", [](Frame& f) { return f.setLocalRotate(Quat(1.2, Vec3(0, 1, 0))); }},
        {"world matrix", [](Frame& f) { return f.setMatrix(placement(8)); }},
        {"world translation", [](Frame& f) { return f.setTranslate(Vec3(-1, 2, -3)); }},
        {"world rotation", [](Frame& f) { return f.setRotate(Quat(0.4, Vec3(1, 0, 0))); }},
    };
    for (const auto& c : changes) {
        for (int changed : {0, 1, 3}) {
            auto f = tree();
            expectChainProducts(f, "before");
            ASSERT_TRUE(c.change(*f[changed]));
            expectChainProducts(f, std::string("after a change of the ") + c.name + " of frame " +
                                       std::to_string(changed));
            // Once more, from world transforms kept by the reads.
            ASSERT_TRUE(c.change(*f[0]));
            expectChainProducts(f, std::string("after a second change of the ") + c.name);
        }
    }
}

// Axis-aligned turns, whose products sum zeros of either sign, and
// transforms whose fourth column is not (0, 0, 0, 1): a frame under each
// parent gives the bits of the whole product, the sign of every zero
// included (an angle read from such a frame turns on it).
TEST(Frame, ProductsOfZerosAndOfAnyFourthColumnKeepTheChainsBits) {
    using zan::Matrix3x3;
    const AffineMatrix4x4 straight(Matrix3x3(1, -0.0, -0.0, 0, 1, 0, 0, 0, 1), Vec3(-1, 2, -3));
    const AffineMatrix4x4 signedZeros(Matrix3x3(1, -0.0, 0, 0, 1, 0, 0, 0, 1), Vec3(2, 3, 4));
    const AffineMatrix4x4 quarter(Matrix3x3(0, 1, -0.0, -1, 0, 0, -0.0, 0, 1), Vec3(0, -5, 0.5));
    AffineMatrix4x4 column = placement(2);
    column(1, 3) = 0.25;
    AffineMatrix4x4 negativeZeroColumn = quarter;
    negativeZeroColumn(0, 3) = -0.0;
    AffineMatrix4x4 scaledCorner = straight;
    scaledCorner(3, 3) = 2;
    const struct {
        const char* name;
        AffineMatrix4x4 child;
        AffineMatrix4x4 parent;
    } cases[] = {
        {"signed zeros under a translation of positive parts", straight, signedZeros},
        {"signed zeros under a translation of negative parts", signedZeros, straight},
        {"a quarter turn under a quarter turn", quarter, quarter},
        {"a fourth column of the child's own", column, quarter},
        {"a fourth column of the parent's own", quarter, column},
        {"a -0 in the child's fourth column", negativeZeroColumn, signedZeros},
        {"a -0 in the parent's fourth column", signedZeros, negativeZeroColumn},
        {"a corner of 2 in the parent", quarter, scaledCorner},
    };
    for (const auto& c : cases) {
        std::vector<FrameRef> f = {new Frame(c.parent), new Frame(c.child), new Frame(c.child)};
        ASSERT_TRUE(sameBits(f[1]->getLocalMatrix(), c.child)) << c.name;
        f[1]->setParent(f[0].get());
        f[2]->setParent(f[1].get());
        expectChainProducts(f, std::string("with ") + c.name);
        ASSERT_TRUE(f[0]->setLocalMatrix(c.child));
        expectChainProducts(f, std::string("with ") + c.name + ", the child's at the root too");
    }
}

TEST(Frame, AFrameGivenAnotherParentFollowsItsNewChain) {
    auto f = tree();
    expectChainProducts(f, "before");
    // Frame 3 (with 4 below it) from 2 to 6, then to no parent, then back.
    ASSERT_TRUE(f[3]->setParent(f[6].get()));
    expectChainProducts(f, "under frame 6");
    f[5]->setLocalMatrix(placement(10));
    expectChainProducts(f, "under frame 6 moved");
    ASSERT_TRUE(f[3]->setParent(nullptr));
    expectChainProducts(f, "without a parent");
    EXPECT_TRUE(sameBits(f[3]->getMatrix(), f[3]->getLocalMatrix()));
    ASSERT_TRUE(f[3]->setParent(f[2].get()));
    f[0]->setLocalTranslate(Vec3(9, 9, 9));
    expectChainProducts(f, "back under frame 2");
    // A loop is refused and changes nothing.
    EXPECT_FALSE(f[1]->setParent(f[4].get()));
    EXPECT_EQ(f[1]->getParent(), f[0].get());
    expectChainProducts(f, "after a refused loop");
}

TEST(Frame, FramesLeavingTheTreeLeaveTheOthersRight) {
    auto f = tree();
    // Children of one parent, the first, a middle and the last destroyed.
    std::vector<FrameRef> children;
    for (int i = 0; i < 5; ++i) {
        children.push_back(new Frame(placement(20 + i)));
        children.back()->setParent(f[2].get());
    }
    expectChainProducts(f, "before");
    children[0] = nullptr;
    children[2] = nullptr;
    children[4] = nullptr;
    f[1]->setLocalMatrix(placement(11));
    expectChainProducts({children[1], children[3]}, "after their siblings went");
    expectChainProducts(f, "after the children went");

    // A parent whose owners are gone lives on through its children.
    zan::observer_ptr<Frame> middle = f[2].get();
    f.erase(f.begin() + 2);
    ASSERT_TRUE(middle.valid());
    f[0]->setLocalRotate(Quat(0.9, Vec3(0, 0, 1)));
    expectChainProducts(f, "after the middle frame's owner let go");
    expectChainProducts({children[1], children[3]}, "after their parent's owner let go");
    f[2]->setParent(f[0].get());  // the frame that was 3, with 4 below it
    children.clear();
    EXPECT_FALSE(middle.valid());
    f[0]->setLocalTranslate(Vec3(1, 1, 1));
    expectChainProducts(f, "after the middle frame was destroyed");
}

TEST(Frame, BodiesSteppedUnderAMovedAssemblyGiveTheirChainsProduct) {
    auto sim = zanTest::simulation();
    zan::ref_ptr<zanSDK::Assembly> outer = new zanSDK::Assembly("outer");
    zan::ref_ptr<zanSDK::Assembly> inner = new zanSDK::Assembly("inner");
    outer->getFrame()->setLocalMatrix(placement(1));
    inner->getFrame()->setLocalMatrix(placement(2));
    outer->add(inner.get());
    zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(new zanCollide::Geometry(new zanCollide::Box(Vec3(0.1, 0.2, 0.3))));
    body->setLocalTransform(placement(3));
    inner->add(body.get());
    sim->add(outer.get());
    const std::vector<FrameRef> frames = {outer->getFrame(), inner->getFrame(), body->getFrame(), body->getCmFrame(),
                                          body->getGeometries()[0]->getFrame()};
    for (int step = 0; step < 20; ++step) {
        const AffineMatrix4x4 before = body->getTransform();
        sim->stepForward();
        EXPECT_FALSE(sameBits(body->getTransform(), before)) << "the body falls at step " << step;
        expectChainProducts(frames, "at step " + std::to_string(step));
        if (step % 5 == 4) {
            // The assembly moves with the body in it: the body keeps its
            // place in the assembly and is put where that is now.
            const AffineMatrix4x4 local = body->getLocalTransform();
            outer->getFrame()->setLocalTranslate(Vec3(step, 0, 1));
            EXPECT_TRUE(sameBits(body->getLocalTransform(), local));
            expectChainProducts(frames, "after the assembly moved at step " + std::to_string(step));
        }
    }
}

// A body's frame is read back from ODE's body, which sits at the centre of
// mass: the centre-of-mass frame lands where ODE's body is, also after the
// centre moved in the body (geometries added off centre), and the body's
// rotation has the bits of its transform's, however it spins.
TEST(Frame, ABodySteppedPutsItsCentreOfMassWhereOdesBodyIs) {
    auto sim = zanTest::simulation();
    zan::ref_ptr<zan::RigidBody> body = zanTest::box(*sim, Vec3(0.1, 0.2, 0.3), Vec3(0, 0, 1));
    body->setAngularVelocity(Vec3(0.5, 2, -1));
    for (int step = 0; step < 30; ++step) {
        if (step == 10 || step == 20) {
            zan::ref_ptr<zanCollide::Geometry> offCentre =
                new zanCollide::Geometry(new zanCollide::Box(Vec3(0.1, 0.1, 0.1)));
            offCentre->setLocalTransform(AffineMatrix4x4(Quat(), step == 10 ? Vec3(0.4, -0.1, 0.2) : Vec3(0, 0.5, 0)));
            body->add(offCentre.get());
        }
        sim->stepForward();
        const dReal* ode = dBodyGetPosition(body->getOdeBody());
        const Vec3 cm = body->getCmPosition();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cm[i], ode[i], 1e-12) << "axis " << i << " at step " << step;
        const Quat q = body->getRotation();
        const Quat fromMatrix = body->getTransform().getRotate();
        EXPECT_EQ(std::memcmp(&q, &fromMatrix, sizeof q), 0) << "at step " << step;
    }
    EXPECT_GT(body->getCmFrame()->getLocalTranslate().length(), 0.05);
}

} // namespace
