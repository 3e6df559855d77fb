// Positions of the list iterators: whatever moves a script makes and however
// the list changed, a position reads only elements the list has, and is
// refused as a position of the list when it is outside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "python/glue/ListPosition.h"

using KorvoGlue::ListPosition;

namespace {
constexpr long none = -1;

struct Walk {
    const char* name;
    std::size_t start;
    bool reverse;
    std::vector<long long> moves;  // forward for positive, backward for negative
    std::size_t size;              // of the list when the position is read
    long element;                  // the index read, or none
};

ListPosition walked(const Walk& walk) {
    ListPosition position(walk.start, walk.reverse);
    for (long long move : walk.moves) {
        move >= 0 ? position.forward(std::size_t(move)) : position.backward(std::size_t(-move));
    }
    return position;
}
}  // namespace

TEST(ListPosition, ReadsOnlyElementsTheListHas) {
    const std::vector<Walk> walks = {
        {"first element", 0, false, {}, 3, 0},
        {"last element after two moves", 0, false, {1, 1}, 3, 2},
        {"past the end", 0, false, {3}, 3, none},
        {"before the first", 0, false, {-1}, 3, none},
        {"back from past the end", 3, false, {5, -6}, 3, 2},
        {"reverse starts at the last", 0, true, {}, 3, 2},
        {"reverse moves towards the first", 0, true, {2}, 3, 0},
        {"reverse past the first", 0, true, {3}, 3, none},
        {"the list shrank under it", 2, false, {}, 1, none},
        {"empty list", 0, false, {}, 0, none},
        {"a huge move stops beyond the end", 0, false, {INT64_MAX, INT64_MAX}, 3, none},
        {"a huge move back stops before the first", 2, false, {-INT64_MAX, -INT64_MAX}, 3, none},
    };
    for (const Walk& walk : walks) {
        std::size_t index = 99;
        const bool read = walked(walk).element(walk.size, index);
        EXPECT_EQ(read ? long(index) : none, walk.element) << walk.name;
    }
}

TEST(ListPosition, OutsideTheListIsRefusedAsAPositionOfIt) {
    struct Case {
        std::size_t at;
        std::size_t size;
        bool element;
        bool taken;
    };
    const std::vector<Case> cases = {
        {0, 2, true, true},  {1, 2, true, true},   {2, 2, true, false}, {2, 2, false, true},
        {3, 2, false, false}, {0, 0, true, false}, {0, 0, false, true},
    };
    for (const Case& c : cases) {
        const ListPosition position(c.at, false);
        if (c.taken) {
            EXPECT_EQ(position.index(c.size, c.element), c.at) << c.at << " of " << c.size;
        } else {
            EXPECT_THROW(position.index(c.size, c.element), std::out_of_range) << c.at << " of " << c.size;
        }
    }
    ListPosition before(0, false);
    before.backward(1);
    try {
        before.index(5, false);
        FAIL() << "a position before the first is refused";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "index out of range");
    }
}
