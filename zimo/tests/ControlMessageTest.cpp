// Reading the controller's control values.

#include "zimo/ControlMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace zimo {
namespace {

// Checks how control values written into the protobuf message are read back through
// ControlMessage, without any encoding or decoding in between. Most cases go through armWith,
// which sets the kind, lets the caller fill the entry "arm" and hands ownership of the protobuf
// message to the wrapper. Indexing the map creates that entry even when the callback writes
// nothing, so the object is then present but empty.
ControlMessage armWith(const std::function<void(protobuf::ControlMessage_Object&)>& fill) {
    auto message = std::make_unique<protobuf::ControlMessage>();
    message->set_messagetype(protobuf::ControlMessageType);
    fill((*message->mutable_objects())["arm"]);
    return ControlMessage(std::move(message));
}

TEST(ControlMessage, AbsentObjectHasNoEvents) {
    ControlMessage message(std::make_unique<protobuf::ControlMessage>());
    EXPECT_FALSE(message.has_object("arm"));
    EXPECT_FALSE(message.hasControlEvent("arm", "grip"));
    EXPECT_FALSE(message.hasControlEvent("arm", ""));
    // The has-queries answer false for an absent object, while reading a list or an event from it
    // throws, so callers ask first or catch.
    EXPECT_THROW(message.values("arm"), std::out_of_range);
    EXPECT_THROW(message.controlEvent("arm", "grip"), std::out_of_range);
}

TEST(ControlMessage, ReadsEachListInWireOrder) {
    auto message = armWith([](auto& arm) {
        arm.add_angles(0.5);
        arm.add_angles(-1.0);
        arm.add_angularvelocities(2.0);
        arm.add_torques(3.0);
        arm.add_torques(4.0);
        arm.add_values(7.0);
    });
    EXPECT_TRUE(message.has_object("arm"));
    EXPECT_EQ(message.angles("arm"), (std::vector<double>{0.5, -1.0}));
    EXPECT_EQ(message.angularVelocities("arm"), (std::vector<double>{2.0}));
    EXPECT_EQ(message.torques("arm"), (std::vector<double>{3.0, 4.0}));
    EXPECT_EQ(message.values("arm"), (std::vector<double>{7.0}));
}

TEST(ControlMessage, EmptyListsReadEmpty) {
    // The callback does nothing, yet "arm" exists, so its lists read as empty instead of throwing
    // out_of_range.
    auto message = armWith([](auto&) {});
    EXPECT_TRUE(message.values("arm").empty());
    EXPECT_TRUE(message.angles("arm").empty());
}

TEST(ControlMessage, ReadsControlEvents) {
    auto message = armWith([](auto& arm) {
        (*arm.mutable_controlevents())["grip"] = true;
        (*arm.mutable_controlevents())["lamp"] = false;
    });
    EXPECT_TRUE(message.hasControlEvent("arm", "grip"));
    EXPECT_TRUE(message.controlEvent("arm", "grip"));
    // Presence and value are separate answers: "lamp" was stored as false, so it is present and
    // reads false, while "horn" was never stored and throws.
    EXPECT_TRUE(message.hasControlEvent("arm", "lamp"));
    EXPECT_FALSE(message.controlEvent("arm", "lamp"));
    EXPECT_FALSE(message.hasControlEvent("arm", "horn"));
    EXPECT_THROW(message.controlEvent("arm", "horn"), std::out_of_range);
}

} // namespace
} // namespace zimo
