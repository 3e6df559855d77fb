// Trees that a program builds, far deeper than any model file nests: system
// trees with their owners set as the evaluator sets them, in which the
// remote session finds the robot at the bottom and the initialisation places
// every level; and engine assembly trees with a box body on every level,
// which join a simulation and leave it, are searched by name, exported, read
// by the input listener and the shape cache, and freed. Each ends with a
// result at a cost that grows with the depth and no faster. Each case runs in
// a child process, on a thread whose stack is 1 MiB, so that a crash fails it
// and a walk whose recursion grows with the depth overflows at this depth.

#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/remote/RobotDiscovery.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/tests/DeepChains.h"
#include "zanSDK/Simulation.h"

namespace {

using Korvo::Physics3D::System;

constexpr int kDepth = 100000;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs `work` to its end on a thread of its own with a stack of 1 MiB, and
// gives the seconds it took.
double onSmallStack(const std::function<void()>& work) {
    const double start = processSeconds();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    auto run = [](void* call) -> void* {
        (*static_cast<const std::function<void()>*>(call))();
        return nullptr;
    };
    pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return processSeconds() - start;
}

std::shared_ptr<System> systemChain(int levels) {
    return KorvoZan::Testing::systemChain(levels, KorvoZan::Testing::robot(std::string(KORVO_SOURCE_DIR) + "/bundles"));
}

std::string deepestBodyName(int levels) { return KorvoZan::Testing::bodyName(levels - 1); }

// What a case gives for a tree of `levels`, and the seconds the call took
// (building the tree is not counted).
using DeepCall = std::function<std::string(int levels, double& seconds)>;

std::string handshakeRobots(int levels, double& seconds) {
    auto root = systemChain(levels);
    std::string names;
    seconds = onSmallStack([&] {
        for (const auto& found : KorvoZan::createRobotInputOutputList(root)) {
            names += found.robot_name + (found.robot_input ? " in" : "") + (found.robot_output ? " out" : "");
        }
    });
    return names;
}

// The snapping keeps a pose the model gives, relative to the holder.
std::string initialised(int levels, double& seconds) {
    auto root = systemChain(levels);
    std::shared_ptr<Korvo::Core::Object> deepest = root;
    while (auto below = deepest->getObject("sub")) deepest = below;
    seconds = onSmallStack([&] { root->triggerOnInit(); });
    return std::string(deepest->isInitialized() ? "initialised" : "not initialised") + " at " +
           std::to_string(deepest->getNumber("local_transform.position.z"));
}

std::string joinedAndLeft(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::string done;
    seconds = onSmallStack([&] {
        const bool added = simulation->add(root.get());
        const std::size_t bodies = simulation->getRigidBodies().size();
        const bool removed = simulation->remove(root.get());
        done = std::to_string(added) + " " + std::to_string(bodies) + " " + std::to_string(removed) + " " +
               std::to_string(simulation->getRigidBodies().size() + simulation->getAssemblies().size());
    });
    return done;
}

std::string foundByName(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    zan::RigidBody* found = nullptr;
    seconds = onSmallStack([&] { found = root->getRigidBody(deepestBodyName(levels), true); });
    return found ? found->getName().str() : "none";
}

std::string exported(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    std::string text;
    seconds = onSmallStack([&] {
        text = KorvoZan::ZanToKorvoMapper(nullptr, KorvoZan::ZanToKorvoTrimeshMode::INLINE).assemblyToKorvo(root);
    });
    return text.substr(0, text.find('\n'));
}

std::string readByTheInputListener(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    seconds = onSmallStack([&] {
        zan::ref_ptr<KorvoZan::InputSignalListener> listener = new KorvoZan::InputSignalListener(root.get());
    });
    return "read";
}

// The tree goes first, then the cache with every shape of it.
std::string cachedAndFreed(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    const std::string deepest =
        root->getRigidBody(deepestBodyName(levels), true)->getGeometries().front()->getShape()->getUuid().str();
    bool found = false;
    seconds = onSmallStack([&] {
        auto cache = std::make_shared<KorvoZan::ZanCache>();
        cache->cacheShapes(root);
        found = cache->readCollisionShape(deepest).has_value();
        root = nullptr;
        cache.reset();
    });
    return found ? "cached" : "not cached";
}

std::string freed(int levels, double& seconds) {
    auto root = KorvoZan::Testing::assemblyChain(levels);
    seconds = onSmallStack([&] { root = nullptr; });
    return "freed";
}

struct DeepCase {
    const char* name;
    DeepCall call;
    std::string expected;  // at kDepth
};

class DeepChains : public testing::TestWithParam<DeepCase> {};

// The value at kDepth, and the growth of the cost from half that depth to
// twice it: four times for a cost that follows the depth, sixteen for one
// that follows its square. Below half the depth, a tree fits the caches.
TEST_P(DeepChains, EndWithAResultAtACostThatFollowsTheDepth) {
    const auto& c = GetParam();
    EXPECT_EXIT(
        {
            // The allocator keeps what is freed and takes every block from its
            // heap: giving memory back to the system, which it does in bursts,
            // would be counted against whichever call it fell in.
            mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            double seconds = 0;
            const std::string value = c.call(kDepth, seconds);
            double half = 1e9;
            for (int run = 0; run < 2; ++run) {
                c.call(kDepth / 2, seconds);
                half = std::min(half, seconds);
            }
            // The least of two runs at each depth, so that a moment when
            // another process took the caches does not count as growth.
            double twice = 1e9;
            for (int run = 0; run < 2; ++run) {
                c.call(2 * kDepth, seconds);
                twice = std::min(twice, seconds);
            }
            // A call that stops early costs a millisecond or two at any depth,
            // and on a shared machine a moment's stall is ten times that, so
            // the smaller cost counts as at least 20 ms: a walk that follows
            // the square of the depth takes seconds there.
            const double growth = twice / std::max(half, 0.02);
            std::fprintf(stderr, "value: %s\ngrowth: %.1f\n", value.c_str(), growth);
            std::_Exit(value == c.expected && growth < 10 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepChains,
    testing::Values(DeepCase{"TheRemoteSessionFindsTheRobotAtTheBottom", handshakeRobots, "Arm in out"},
                    DeepCase{"EverySystemIsInitialised", initialised, "initialised at 1.000000"},
                    DeepCase{"AnAssemblyTreeJoinsASimulationAndLeavesIt", joinedAndLeft,
                             "1 " + std::to_string(kDepth) + " 1 0"},
                    DeepCase{"TheDeepestBodyIsFoundByName", foundByName, deepestBodyName(kDepth)},
                    DeepCase{"AnAssemblyTreeIsExported", exported, "b0 is Physics3D.Bodies.RigidBody:"},
                    DeepCase{"AnAssemblyTreeIsReadByTheInputListener", readByTheInputListener, "read"},
                    DeepCase{"TheShapeCacheTakesEveryShapeAndGoesAfterTheTree", cachedAndFreed, "cached"},
                    DeepCase{"AnAssemblyTreeIsFreed", freed, "freed"}),
    [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

}  // namespace
