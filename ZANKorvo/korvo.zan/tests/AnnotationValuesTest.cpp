// Annotation numbers that the engine takes as integers are truncated only
// when they fit the integer type; NaN, infinities and numbers out of range
// give no value instead of an undefined conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvo.zan/mapping/AnnotationValues.h"

namespace {

using KorvoZan::Internal::truncateToInt32;
using KorvoZan::Internal::truncateToUInt64;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(AnnotationIntegers, SignedThirtyTwoBits) {
    const std::vector<std::pair<double, std::optional<std::int32_t>>> cases{
        {3.9, 3},
        {-3.9, -3},
        {2147483647.75, 2147483647},
        {-2147483648.75, std::numeric_limits<std::int32_t>::min()},
        {2147483648.0, std::nullopt},
        {-2147483649.0, std::nullopt},
        {1e300, std::nullopt},
        {kNaN, std::nullopt},
        {-kInfinity, std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(truncateToInt32(value), expected) << value;
    }
}

TEST(AnnotationIntegers, UnsignedSixtyFourBits) {
    const std::vector<std::pair<double, std::optional<std::uint64_t>>> cases{
        {3.9, 3},
        {-0.5, 0},
        {1e19, 10000000000000000000ull},
        {-1.0, std::nullopt},
        {18446744073709551616.0, std::nullopt},
        {kNaN, std::nullopt},
        {kInfinity, std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(truncateToUInt64(value), expected) << value;
    }
}

}  // namespace
