#pragma once
// Rows of setter and getter checks, one property a row. Each row makes its
// own object, so that no row leans on another and a failing row is named
// by its case: the class and what it keeps, refuses or is made with.

#include "zan/ref_ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

// The setter and the getter of one property: SET_GET(Frame, LocalMatrix)
// stands for &Frame::setLocalMatrix, &Frame::getLocalMatrix.
#define SET_GET(Class, Property) &Class::set##Property, &Class::get##Property

namespace zanTest {

struct RoundTrip {
    std::string name;
    std::function<void()> check;
};

namespace Internal {

// A setter that answers must say it took the value.
template <typename Set, typename Object, typename Value>
void setTaken(const Set& set, Object& object, const Value& value) {
    if constexpr (std::is_same_v<std::invoke_result_t<const Set&, Object&, const Value&>, bool>) {
        EXPECT_TRUE(std::invoke(set, object, value)) << "the value was refused";
    } else {
        std::invoke(set, object, value);
    }
}

} // namespace Internal

// A new object of the kind `make` makes.
template <typename T>
zan::ref_ptr<T> fresh() {
    return new T();
}

// A part of an engine object, kept alive with its owner while it is used.
template <typename Owner, typename Part>
std::shared_ptr<Part> partOf(const zan::ref_ptr<Owner>& owner, Part* part) {
    return std::shared_ptr<Part>(std::make_shared<zan::ref_ptr<Owner>>(owner), part);
}

// A new object reads the value it was made with.
template <typename Make, typename Get, typename Value>
RoundTrip startsWith(std::string name, Make make, Get get, Value expected) {
    return {std::move(name), [=] {
                auto object = make();
                EXPECT_EQ(std::invoke(get, *object), expected);
            }};
}

// The value set is the value read back.
template <typename Make, typename Set, typename Get, typename Value>
RoundTrip keeps(std::string name, Make make, Set set, Get get, Value value) {
    return {std::move(name), [=] {
                auto object = make();
                Internal::setTaken(set, *object, value);
                EXPECT_EQ(std::invoke(get, *object), value);
            }};
}

// The object linked is the object read back; `target` makes it.
template <typename Make, typename Set, typename Get, typename MakeTarget>
RoundTrip links(std::string name, Make make, Set set, Get get, MakeTarget target) {
    return {std::move(name), [=] {
                auto object = make();
                auto linked = target();
                Internal::setTaken(set, *object, linked.get());
                EXPECT_EQ(std::invoke(get, *object), linked.get());
            }};
}

// A value the setter refuses leaves the value set before it.
template <typename Make, typename Set, typename Get, typename Value>
RoundTrip refuses(std::string name, Make make, Set set, Get get, Value before, Value refused) {
    return {std::move(name), [=] {
                auto object = make();
                Internal::setTaken(set, *object, before);
                EXPECT_FALSE(std::invoke(set, *object, refused));
                EXPECT_EQ(std::invoke(get, *object), before);
            }};
}

inline std::string roundTripName(const testing::TestParamInfo<RoundTrip>& info) {
    return info.param.name;
}

// A failing row shows its name, not its bytes.
inline void PrintTo(const RoundTrip& row, std::ostream* out) {
    *out << row.name;
}

} // namespace zanTest
