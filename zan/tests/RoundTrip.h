#pragma once
// Rows of setter and getter checks, one named case per class.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zanTest {

struct RoundTrip {
    std::string name;
    std::function<void()> check;
};

// Sets and reads back one value.
template <typename T, typename Value, typename Set, typename Get>
void roundTrip(T& object, const Value& value, Set set, Get get) {
    set(object, value);
    EXPECT_EQ(get(object), value);
}

inline std::string roundTripName(const testing::TestParamInfo<RoundTrip>& info) {
    return info.param.name;
}

} // namespace zanTest
