#include "korvo.utils/SharedBlockStore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Korvo::Internal {
namespace {

struct Room {
    std::byte* at;
    std::size_t bytes;
};

// Pieces of many sizes, small and past the store's blocks, each filled with
// its own byte: none overlaps another, each is aligned, and each keeps its
// bytes while the store grows around it.
TEST(SharedBlockStoreTest, PiecesAreAlignedApartAndKeepTheirBytes) {
    struct Case {
        std::size_t bytes;
        std::size_t alignment;
    };
    const std::vector<Case> cases = {
        {1, 1}, {3, 2}, {8, 8}, {24, 8}, {144, 16}, {1000, 8}, {2047, 4}, {5000, 16}, {40000, 8}, {7, 1}, {96, 16},
    };
    SharedBlockStore store;
    std::vector<Room> rooms;
    for (int round = 0; round < 20; ++round) {
        for (const auto& [bytes, alignment] : cases) {
            auto* at = static_cast<std::byte*>(store.allocate(bytes, alignment));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignment, 0u) << bytes;
            std::memset(at, static_cast<int>(rooms.size() % 251), bytes);
            rooms.push_back({at, bytes});
        }
    }
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        for (std::size_t k = 0; k < rooms[i].bytes; ++k)
            ASSERT_EQ(rooms[i].at[k], static_cast<std::byte>(i % 251)) << "piece " << i << " byte " << k;
    }
}

struct Counted {
    explicit Counted(int& destroyed, std::shared_ptr<Counted> before = nullptr)
        : destroyed(destroyed), before(std::move(before)) {}
    ~Counted() { ++destroyed; }
    int& destroyed;
    std::shared_ptr<Counted> before;
};

// Objects made from a store keep it, so they outlive the handle that made
// them; each is destroyed once, and the store goes with the last holder of
// its room, a weak pointer to an object included (its count lives there).
TEST(SharedBlockStoreTest, ObjectsKeepTheStoreUntilTheLastHolderGoes) {
    int destroyed = 0;
    std::weak_ptr<SharedBlockStore> storeSeen;
    std::shared_ptr<Counted> last;
    std::weak_ptr<Counted> first;
    {
        auto store = std::make_shared<SharedBlockStore>();
        storeSeen = store;
        const SharedBlockStore::Allocator<Counted> allocator(store);
        // A chain long enough to fill several blocks, each object holding
        // the one before it.
        for (int i = 0; i < 500; ++i) {
            last = std::allocate_shared<Counted>(allocator, destroyed, std::move(last));
            if (i == 0)
                first = last;
        }
    }
    EXPECT_FALSE(storeSeen.expired());
    EXPECT_EQ(destroyed, 0);
    auto kept = first.lock();
    ASSERT_TRUE(kept);
    // Letting go of the chain frees all but the first, which is still held.
    // The iterative release keeps the test clear of deep recursion.
    while (last && last.use_count() == 1) {
        auto before = std::move(last->before);
        last = std::move(before);
    }
    last.reset();
    EXPECT_EQ(destroyed, 499);
    EXPECT_FALSE(storeSeen.expired());
    kept.reset();
    EXPECT_EQ(destroyed, 500);
    // The first object's weak pointer still reads its count in the store.
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(storeSeen.expired());
    first.reset();
    EXPECT_TRUE(storeSeen.expired());
}

// Objects of several sizes and alignments, made in turn: each is aligned,
// keeps its value next to the store's share in front of the one after it,
// and letting them go in another order than made keeps the store until the
// last one goes.
TEST(SharedBlockStoreTest, ObjectsOfMixedAlignmentsKeepTheirValues) {
    struct alignas(16) Wide {
        std::byte bytes[48];
    };
    std::weak_ptr<SharedBlockStore> storeSeen;
    std::vector<std::shared_ptr<char>> chars;
    std::vector<std::shared_ptr<double>> doubles;
    std::vector<std::shared_ptr<Wide>> wides;
    {
        auto store = std::make_shared<SharedBlockStore>();
        storeSeen = store;
        for (int i = 0; i < 300; ++i) {
            chars.push_back(std::allocate_shared<char>(SharedBlockStore::Allocator<char>(store), static_cast<char>(i)));
            doubles.push_back(std::allocate_shared<double>(SharedBlockStore::Allocator<double>(store), 0.5 * i));
            Wide wide;
            std::memset(wide.bytes, i % 251, sizeof(wide.bytes));
            wides.push_back(std::allocate_shared<Wide>(SharedBlockStore::Allocator<Wide>(store), wide));
        }
    }
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(*chars[i], static_cast<char>(i));
        ASSERT_EQ(*doubles[i], 0.5 * i);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(doubles[i].get()) % alignof(double), 0u);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(wides[i].get()) % alignof(Wide), 0u);
        for (const auto byte : wides[i]->bytes)
            ASSERT_EQ(byte, static_cast<std::byte>(i % 251)) << i;
    }
    doubles.clear();
    wides.clear();
    EXPECT_FALSE(storeSeen.expired());
    chars.resize(1);
    EXPECT_FALSE(storeSeen.expired());
    chars.clear();
    EXPECT_TRUE(storeSeen.expired());
}

// Allocators compare by their store, as rebound copies of one allocator do.
TEST(SharedBlockStoreTest, AllocatorsAreEqualByStore) {
    auto one = std::make_shared<SharedBlockStore>();
    auto other = std::make_shared<SharedBlockStore>();
    const SharedBlockStore::Allocator<int> a(one);
    const SharedBlockStore::Allocator<double> rebound(a);
    EXPECT_TRUE(a == rebound);
    EXPECT_FALSE(a != rebound);
    EXPECT_TRUE(a != SharedBlockStore::Allocator<int>(other));
}

}  // namespace
}  // namespace Korvo::Internal
