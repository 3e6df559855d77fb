// The snapping solver's frames: which model poses count as free, and how
// local transforms compose along the frame tree.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bundles/Math/Math.h"
#include "bundles/Math/PlainPose.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/SnapFrame.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using Korvo::Math::AffineTransform;
using Korvo::Math::Quat;
using Korvo::Math::Vec3;
using Korvo::Physics3D::Transform;
using Korvo::Physics3D::Snap::SnapFrame;

// A component listed in defaults still holds its declared value.
template <typename T>
std::shared_ptr<T> withDefaults(std::shared_ptr<T> value, std::initializer_list<const char*> defaults) {
    // A name left out counts as given by the model: with only x and y listed, z is a given
    // coordinate, whatever its value.
    for (const char* name : defaults) {
        value->addDefault(name);
    }
    return value;
}

// A null argument leaves the member unset, which is a different state from a vector whose
// components are all defaults. The cases below need both.
std::shared_ptr<Transform> transform(std::shared_ptr<Vec3> position, std::shared_ptr<Quat> rotation) {
    auto t = std::make_shared<Transform>();
    if (position) t->setDynamic("position", Any(std::shared_ptr<Object>(position)));
    if (rotation) t->setDynamic("rotation", Any(std::shared_ptr<Object>(rotation)));
    return t;
}

TEST(SnapFrames, AFrameIsFreeOnlyWhenNoCoordinateWasGiven) {
    // These build a new object on each call. withDefaults changes the object it gets, so a shared
    // one would carry its default marks from one case into the next.
    auto origin = [] { return Vec3::fromXYZ(0, 0, 0); };
    auto identity = [] { return Quat::fromXYZW(0, 0, 0, 1); };
    struct Case {
        const char* name;
        std::shared_ptr<Transform> pose;
        bool free;
    };
    // A pose is free when position and rotation are each either missing or made up of defaults
    // only. The values do not decide it: in the fourth case z is 0, the same as in the free ones,
    // but it was given, and that alone pins the frame.
    const Case cases[] = {
        {"neither position nor rotation", transform(nullptr, nullptr), true},
        {"every component default", transform(withDefaults(origin(), {"x", "y", "z"}),
                                              withDefaults(identity(), {"x", "y", "z", "w"})), true},
        {"no position, a default rotation", transform(nullptr, withDefaults(identity(), {"x", "y", "z", "w"})), true},
        {"only z of the position given", transform(withDefaults(origin(), {"x", "y"}), nullptr), false},
        {"a given w", transform(nullptr, withDefaults(identity(), {"x", "y", "z"})), false},
        {"a given rotation member without a position", transform(nullptr, withDefaults(identity(), {"x", "y", "w"})),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapFrame(c.pose).free, c.free) << c.name;
    }
}

void expectIdentity(const std::shared_ptr<AffineTransform>& t, const std::string& what) {
    auto p = t->transformVec3Point(Vec3::fromXYZ(1, 2, 3));
    EXPECT_NEAR(p->x(), 1, 1e-12) << what;
    EXPECT_NEAR(p->y(), 2, 1e-12) << what;
    EXPECT_NEAR(p->z(), 3, 1e-12) << what;
    // A turn about the line through the origin and (1, 2, 3) would leave the point above where it
    // is. It would tilt the z axis, so this second probe catches it.
    auto v = t->transformVec3Vector(Vec3::fromXYZ(0, 0, 1));
    EXPECT_NEAR(v->z(), 1, 1e-12) << what;
}

TEST(SnapFrames, LocalTransformsComposeAlongTheTree) {
    auto root = std::make_shared<SnapFrame>(transform(Vec3::fromXYZ(0, 0, 10), nullptr));
    auto middle = std::make_shared<SnapFrame>(transform(Vec3::fromXYZ(1, 0, 0), Quat::angleAxis(0.3, Vec3::Z_AXIS())));
    auto leaf = std::make_shared<SnapFrame>(transform(nullptr, nullptr));
    middle->parent = root;
    leaf->parent = middle;
    // Two links lead from leaf up to root and one from middle. The depths are set by hand to match
    // the parents, and root keeps the value of a new frame.
    leaf->depth = 2;
    middle->depth = 1;

    expectIdentity(leaf->reduceTo(leaf), "onto itself");
    expectIdentity(leaf->reduceInverseTo(leaf), "inverse onto itself");
    expectIdentity(leaf->reduceTo(middle), "a frame without a pose is the identity");
    // Middle turns (1, 0, 0) by 0.3 about z into (cos 0.3, sin 0.3, 0) and then moves it by 1
    // along x, giving about (1.955, 0.296, 0). The 10 of root is not added, because the result is
    // expressed in root.
    auto intoRoot = middle->reduceTo(root)->transformVec3Point(Vec3::fromXYZ(1, 0, 0));
    EXPECT_NEAR(intoRoot->x(), 1 + std::cos(0.3), 1e-12) << "the parent gives the frame's own transform";
    EXPECT_NEAR(intoRoot->y(), std::sin(0.3), 1e-12);
    // The empty target is spelled as a typed pointer because all elements of the braced list must
    // have one type.
    for (const auto& target : {root, middle, std::shared_ptr<SnapFrame>()}) {
        expectIdentity(leaf->reduceTo(target) * leaf->reduceInverseTo(target), "there and back");
    }
    // The origin of leaf becomes (1, 0, 0) through middle and (1, 0, 10) through root, so here
    // root's own pose does count.
    auto world = leaf->reduceTo(nullptr)->transformVec3Point(Vec3::fromXYZ(0, 0, 0));
    EXPECT_NEAR(world->z(), 10, 1e-12) << "an empty target composes up to the root";
    // This frame is not on the path from leaf to root, so the reduction takes in root as well and
    // gives the same 10 instead of an error.
    auto stranger = std::make_shared<SnapFrame>(transform(nullptr, nullptr));
    EXPECT_NEAR(leaf->reduceTo(stranger)->transformVec3Point(Vec3::fromXYZ(0, 0, 0))->z(), 10, 1e-12)
        << "so does a target that is no ancestor";
}

// The solver places frames with the plain poses and the mates' other
// readers still use the transforms: a frame placed one way must sit exactly
// where the other puts it, or the snapped model moves by a rounding.
void expectSamePose(const Korvo::Math::Internal::PlainPose& plain, const std::shared_ptr<AffineTransform>& t,
                    const std::string& what) {
    const auto expected = Korvo::Math::Internal::plainPoseOf(t->position().get(), t->rotation().get());
    // EXPECT_EQ compares the doubles exactly, without the tolerance used above. A change in the
    // order of the arithmetic on one side can be enough to fail.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plain.position[i], expected.position[i]) << what << ", position " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.rotation[i], expected.rotation[i]) << what << ", rotation " << i;
}

TEST(SnapFrames, PlainReductionsRoundAsTheTransformsDo) {
    // One frame's own pose. A null pointer leaves that member of the transform unset.
    struct Link {
        std::shared_ptr<Vec3> position;
        std::shared_ptr<Quat> rotation;
    };
    struct Case {
        const char* name;
        std::vector<Link> chain;  // root first
    };
    // The chains are picked for their rounding. (0, 0, 2, 2) has a length of about 2.83 and (0.1,
    // -0.7, 0.2, 0.5) one of about 0.89, so both ways must treat rotations of other than unit
    // length alike. (1, 0, 0, 0) is a half turn about x, where w is 0.
    const Case cases[] = {
        {"one frame without a pose", {{nullptr, nullptr}}},
        {"turned and moved frames",
         {{Vec3::fromXYZ(0, 0, 10), nullptr},
          {Vec3::fromXYZ(1, 0, 0), Quat::angleAxis(0.3, Vec3::Z_AXIS())},
          {Vec3::fromXYZ(-0.25, 2.5, 1e-3), Quat::angleAxis(-2.1, Vec3::fromXYZ(1, 1, 0)->normal())},
          {nullptr, Quat::fromXYZW(0.1, -0.7, 0.2, 0.5)}}},
        {"a rotation that is not a unit one, and a half turn",
         {{Vec3::fromXYZ(3, -4, 5), Quat::fromXYZW(0, 0, 2, 2)},
          {nullptr, Quat::fromXYZW(1, 0, 0, 0)},
          {Vec3::fromXYZ(0.1, 0.2, 0.3), Quat::angleAxis(3.0, Vec3::fromXYZ(0, 1, 0))}}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<SnapFrame>> frames;
        for (const auto& link : c.chain) {
            frames.push_back(std::make_shared<SnapFrame>(transform(link.position, link.rotation)));
            // Each frame hangs below the one before it, so the chain has to be listed root first.
            // Only parent is set here.
            if (frames.size() > 1) frames.back()->parent = frames[frames.size() - 2];
        }
        std::vector<std::shared_ptr<SnapFrame>> targets(frames.begin(), frames.end());
        // The empty target comes last. In a chain of four frames, "into 4" in a message therefore
        // means composed up to the root.
        targets.push_back(nullptr);
        for (std::size_t from = 0; from < frames.size(); ++from) {
            // All pairs are tried, also targets that lie below the frame. Those are no ancestors
            // and reduce as the stranger does in the test above. A chain of four gives 4 * 5 = 20
            // pairs.
            for (std::size_t to = 0; to < targets.size(); ++to) {
                const std::string what =
                    std::string(c.name) + ", frame " + std::to_string(from) + " into " + std::to_string(to);
                expectSamePose(frames[from]->localPose(), frames[from]->localTransform(), what + ", local");
                expectSamePose(frames[from]->reducedPoseTo(targets[to]), frames[from]->reduceTo(targets[to]), what);
                // The inverse is compared separately, since equal forward poses do not prove that
                // both ways also round alike when inverted.
                expectSamePose(frames[from]->reducedInversePoseTo(targets[to]),
                               frames[from]->reduceInverseTo(targets[to]), what + ", inverse");
            }
        }
    }
}

}  // namespace
