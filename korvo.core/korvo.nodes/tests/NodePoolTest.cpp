// Objects placed side by side in shared chunks: each keeps its own value and
// lifetime whatever order they are freed in, on whichever thread. Under the
// sanitizer build a chunk that is never given back shows as a leak, and a
// block read after it is freed as an error.

#include "korvo.nodes/NodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Korvo::NodePool;

// The text can be worked out from the id, so damage to either shows. It is long enough to need its
// own heap memory, so a destructor that is skipped leaks and one that runs twice frees that memory
// twice.
struct Probe {
    explicit Probe(int id) : id(id), text("probe number " + std::to_string(id) + " with a text on the heap") {}
    int id;
    std::string text;
};

bool intact(const Probe& probe, int id) {
    return probe.id == id && probe.text == "probe number " + std::to_string(id) + " with a text on the heap";
}

// Enough probes to fill several chunks.
std::vector<std::shared_ptr<Probe>> makeProbes(int count) {
    std::vector<std::shared_ptr<Probe>> probes;
    for (int id = 0; id < count; ++id) probes.push_back(NodePool::make<Probe>(id));
    return probes;
}

// Frees every other probe, then the rest from the back.
void freeInterleaved(std::vector<std::shared_ptr<Probe>>& probes) {
    // Leaves null entries at the even places, which popping later passes over without effect. A
    // list whose even entries were already reset can therefore be given too, and the list ends up
    // empty.
    for (size_t i = 0; i < probes.size(); i += 2) probes[i].reset();
    while (!probes.empty()) probes.pop_back();
}

TEST(NodePool, ObjectsKeepTheirValuesAcrossChunksAndFreeingOrders) {
    constexpr int count = 20000;
    // Usage is compared before and after, because earlier tests in the same process may have used
    // the pool already.
    const auto before = NodePool::usage();
    auto probes = makeProbes(count);
    const auto after = NodePool::usage();
    // A lower bound: what is stored beside each object and any padding may add to it.
    EXPECT_GE(after.bytesPlaced - before.bytesPlaced, count * sizeof(Probe));
    EXPECT_GT(after.chunkBytes - before.chunkBytes, 2 * 64 * 1024u) << "the probes fill several chunks";

    // Opens gaps between living probes before more are made. New objects may land in those gaps,
    // and the odd probes must not be overwritten.
    for (int id = 0; id < count; id += 2) probes[static_cast<size_t>(id)].reset();
    auto more = makeProbes(count);
    for (int id = 1; id < count; id += 2) EXPECT_TRUE(intact(*probes[static_cast<size_t>(id)], id)) << id;
    for (int id = 0; id < count; ++id) EXPECT_TRUE(intact(*more[static_cast<size_t>(id)], id)) << id;
    freeInterleaved(probes);
    freeInterleaved(more);
}

TEST(NodePool, ObjectsMayBeFreedOnAnotherThreadWhileTheirThreadGoesOn) {
    auto probes = makeProbes(10000);
    // The new thread alone touches probes until join, so the list needs no lock. What runs in
    // parallel is the pool itself, freeing here while the main thread places new probes.
    std::thread freer([&probes] { freeInterleaved(probes); });
    auto local = makeProbes(10000);
    freer.join();
    EXPECT_TRUE(probes.empty());
    EXPECT_TRUE(intact(*local.back(), 9999));
}

TEST(NodePool, ObjectsOutliveTheThreadThatMadeThem) {
    std::vector<std::shared_ptr<Probe>> probes;
    // The maker has ended before its probes are read and freed, so their memory must not go away
    // with the thread that placed them.
    std::thread maker([&probes] { probes = makeProbes(5000); });
    maker.join();
    EXPECT_TRUE(intact(*probes.front(), 0));
    EXPECT_TRUE(intact(*probes.back(), 4999));
    freeInterleaved(probes);
}

TEST(NodePool, WeakReferencesOutliveTheirObject) {
    std::weak_ptr<Probe> weak;
    {
        auto probe = NodePool::make<Probe>(7);
        weak = probe;
        auto filler = makeProbes(10000);
    }
    // Both calls read the reference counts after the probe is destroyed, so the memory that holds
    // the counts has to last as long as weak does.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(weak.lock(), nullptr);
}

TEST(NodePool, ByteBlocksBesideObjectsKeepTheirContentsAndAlignment) {
    std::vector<std::pair<char*, size_t>> blocks;
    auto probes = makeProbes(0);
    for (size_t i = 0; i < 5000; ++i) {
        // Sizes run from 1 to 97 and the fill letter follows the index: block 100 has 4 bytes of
        // 'w'. A write from a neighbour would very likely leave a different letter.
        const size_t size = 1 + i % 97;
        auto* block = static_cast<char*>(NodePool::allocateBytes(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        std::fill(block, block + size, static_cast<char>('a' + i % 26));
        blocks.emplace_back(block, size);
        probes.push_back(NodePool::make<Probe>(static_cast<int>(i)));
    }
    std::thread freer([&blocks] {
        // The size is passed back with the pointer, which is why blocks stores both.
        for (size_t i = 0; i < blocks.size(); i += 2) NodePool::freeBytes(blocks[i].first, blocks[i].second);
    });
    freer.join();
    for (size_t i = 1; i < blocks.size(); i += 2) {
        const auto [block, size] = blocks[i];
        EXPECT_EQ(std::count(block, block + size, static_cast<char>('a' + i % 26)), static_cast<long>(size)) << i;
        NodePool::freeBytes(block, size);
    }
    // A null pointer with size 0 is accepted, so an owner of an empty buffer need not check first.
    NodePool::freeBytes(nullptr, 0);
    EXPECT_TRUE(intact(*probes.back(), 4999));
}

struct Throwing {
    explicit Throwing(bool fail) {
        if (fail) throw std::runtime_error("refused");
    }
};

TEST(NodePool, AFailedConstructionGivesItsBlockBack) {
    EXPECT_THROW(NodePool::make<Throwing>(true), std::runtime_error);
    // Construction after the failure must still work, so the exception may not leave the pool in a
    // broken state.
    EXPECT_NE(NodePool::make<Throwing>(false), nullptr);
}

TEST(NodePool, AnObjectLargerThanAChunkGetsAChunkOfItsOwn) {
    struct Large {
        std::array<char, 200000> bytes;
    };
    auto large = NodePool::make<Large>();
    large->bytes.fill('x');
    auto small = NodePool::make<Probe>(1);
    // Read after small has been placed, so a small object put inside the large one would change
    // the sum.
    EXPECT_EQ(std::accumulate(large->bytes.begin(), large->bytes.end(), 0L), 200000L * 'x');
    EXPECT_TRUE(intact(*small, 1));
}

TEST(NodePool, BlocksAreAlignedForTheirType) {
    struct alignas(16) Wide {
        char tag;
        long double value = 1.5L;
    };
    std::vector<std::shared_ptr<Wide>> wides;
    for (int i = 0; i < 100; ++i) {
        // The char is freed at once. Mixing a one-byte type in keeps the 16-byte alignment from
        // coming about just because all the objects have the same size.
        NodePool::make<char>('c');
        wides.push_back(NodePool::make<Wide>());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides.back().get()) % 16, 0u);
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__. The
// nested test is needed because a compiler without __has_feature cannot parse a call to it.
#define KORVO_ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVO_ADDRESS_CHECKED 1
#endif

#ifdef KORVO_ADDRESS_CHECKED
TEST(NodePoolDeathTest, AFreedBlockCannotBeRead) {
    // Stays alive through the read, so a chunk it shares with the freed probe is still in use at
    // that time.
    auto keep = NodePool::make<Probe>(1);
    auto freed = NodePool::make<Probe>(2);
    // The address is taken before reset, which leaves freed null. Volatile keeps the compiler from
    // dropping a read whose value is not used.
    const volatile int* id = &freed->id;
    freed.reset();
    EXPECT_DEATH((void)*id, "use-after-poison");
}
#endif

}  // namespace
