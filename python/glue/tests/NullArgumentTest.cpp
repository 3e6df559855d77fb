// Which arguments are refused as empty before native code runs: a wrong
// answer either lets a null reach native code or refuses a real value.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "python/glue/NullArgument.h"

using KorvoGlue::NullArgument;

namespace {
// A smart pointer of the engine's kind: get() only.
struct Handle {
    int* held;
    int* get() const { return held; }
};
}  // namespace

TEST(NullArgument, OnlyEmptyPointersAreNull) {
    int value = 3;
    int* none = nullptr;
    EXPECT_TRUE(NullArgument::isNull(none));
    EXPECT_FALSE(NullArgument::isNull(&value));
    EXPECT_TRUE(NullArgument::isNull(std::shared_ptr<int>()));
    EXPECT_FALSE(NullArgument::isNull(std::make_shared<int>(1)));
    EXPECT_TRUE(NullArgument::isNull(Handle{nullptr}));
    EXPECT_FALSE(NullArgument::isNull(Handle{&value}));
    EXPECT_FALSE(NullArgument::isNull(0)) << "a number is a value, not a pointer";
    EXPECT_FALSE(NullArgument::isNull(std::string())) << "an empty text is a value";
}

TEST(NullArgument, OnlyDestructorsTakeAnEmptyPointer) {
    EXPECT_TRUE(NullArgument::isDestructor("delete_Simulation"));
    EXPECT_FALSE(NullArgument::isDestructor("Simulation_delete"));
    EXPECT_FALSE(NullArgument::isDestructor("delete"));
    EXPECT_FALSE(NullArgument::isDestructor(""));
}
