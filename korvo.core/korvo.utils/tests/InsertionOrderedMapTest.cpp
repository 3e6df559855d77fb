#include "korvo.utils/InsertionOrderedMap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Korvo::Internal {
namespace {

using Map = InsertionOrderedMap<std::string, int>;

std::string keyOf(std::size_t i) {
    return "key" + std::to_string(i);
}

std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

// Every key is found with its value, absent keys are not, and the map
// takes further keys: its index of slots is consistent with its entries.
void expectConsistent(Map& map, std::size_t n, int valueOffset) {
    ASSERT_EQ(map.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const int* value = map.lookup(keyOf(i));
        ASSERT_NE(value, nullptr) << keyOf(i);
        EXPECT_EQ(*value, static_cast<int>(i) + valueOffset);
    }
    EXPECT_FALSE(map.contains("absent"));
    for (std::size_t i = n; i < n + 20; ++i)
        EXPECT_TRUE(map.insert(keyOf(i), static_cast<int>(i) + valueOffset));
    for (std::size_t i = 0; i < n + 20; ++i)
        EXPECT_FALSE(map.insert(keyOf(i), -1)) << keyOf(i);
    for (std::size_t i = 0; i < n + 20; ++i)
        EXPECT_EQ(map.find(keyOf(i)), static_cast<int>(i) + valueOffset);
}

// Sizes on both sides of the switch from searching in order to an index,
// and across the index's growth.
class InsertionOrderedMapSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InsertionOrderedMapSizes, KeysInsertedAsAbsentAreFoundAsInsertedOnes) {
    const std::size_t n = GetParam();
    Map searched;
    Map absent;
    for (std::size_t i = 0; i < n; ++i) {
        searched.insert(keyOf(i), static_cast<int>(i));
        absent.insertAbsent(keyOf(i), static_cast<int>(i));
    }
    EXPECT_EQ(keysOf(absent), keysOf(searched));
    expectConsistent(absent, n, 0);
}

TEST_P(InsertionOrderedMapSizes, KeysTakenFromAnotherMapKeepItsOrderAndTakeNewValues) {
    const std::size_t n = GetParam();
    Map source;
    for (std::size_t i = n; i-- > 0;)
        source.insert(keyOf(i), static_cast<int>(i));
    // What the copy held before is replaced.
    Map copy;
    copy.insert("stale", 7);
    std::vector<int> made;
    copy.assignKeysOf(source, [&](int value) {
        made.push_back(value);
        return value + 100;
    });
    EXPECT_EQ(keysOf(copy), keysOf(source));
    std::vector<int> inOrder;
    for (const auto& [key, value] : source)
        inOrder.push_back(value);
    EXPECT_EQ(made, inOrder);
    EXPECT_FALSE(copy.contains("stale"));
    expectConsistent(copy, n, 100);
    // The source is left as it was.
    expectConsistent(source, n, 0);
}

TEST_P(InsertionOrderedMapSizes, ViewedKeysAreKeptOnlyWhenInserted) {
    // Keys that view text kept elsewhere: the text asked with is the
    // caller's own and is overwritten after each call.
    const std::size_t n = GetParam();
    InsertionOrderedMap<std::string_view, int> map;
    std::deque<std::string> kept;
    const auto keep = [&](std::string_view absent) { return std::string_view(kept.emplace_back(absent)); };
    std::size_t made = 0;
    std::string asked;
    for (std::size_t round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < n; ++i) {
            asked = keyOf(i);
            const int value = map.lookupOrInsertKeeping(std::string_view(asked), keep, [&] {
                ++made;
                return static_cast<int>(i);
            });
            EXPECT_EQ(value, static_cast<int>(i)) << asked;
            asked.assign(asked.size(), '#');
        }
    EXPECT_EQ(made, n);
    ASSERT_EQ(kept.size(), n);
    ASSERT_EQ(map.size(), n);
    std::size_t i = 0;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(key, keyOf(i));
        EXPECT_EQ(key.data(), kept[i].data());
        const int* found = map.lookupAs(std::string_view(keyOf(i)));
        ASSERT_NE(found, nullptr) << keyOf(i);
        EXPECT_EQ(*found, static_cast<int>(i));
        ++i;
    }
    EXPECT_EQ(map.lookupAs(std::string_view("absent")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InsertionOrderedMapSizes, ::testing::Values(0, 3, 8, 9, 40, 300));

}  // namespace
}  // namespace Korvo::Internal
