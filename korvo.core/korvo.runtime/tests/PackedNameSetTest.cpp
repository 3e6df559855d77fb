#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "korvo.runtime/Object.h"
#include "korvo.runtime/PackedNameSet.h"

using Korvo::Core::Object;
using Korvo::Core::PackedNameSet;

namespace {

// Names whose packing could go wrong: empty, prefixes of one another, equal
// lengths, a NUL inside, bytes with the high bit set, and lengths on either
// side of what the buffer holds and of what one length byte could write.
std::vector<std::string> trickyNames() {
    return {"",
            "m",
            "mass",
            "mas",
            "massx",
            std::string("ma\0ss", 5),
            "\xff\x80",
            std::string("a\0b", 3),
            std::string("a\0c", 3),
            "initial_position",
            std::string(127, 'x'),
            std::string(128, 'x'),
            std::string(129, 'y'),
            std::string(16383, 'z'),
            std::string(16384, 'z'),
            std::string(16385, 'z')};
}

struct Case {
    const char* what;
    std::vector<std::string> inserted;
};

// Each table entry is inserted in order into the set and into a plain
// list; the two must agree on what each insertion added, on membership of
// every tricky name, and on the names listed in order.
TEST(PackedNameSet, AgreesWithAPlainListOnATableOfInsertions) {
    const auto tricky = trickyNames();
    std::vector<std::string> reversed(tricky.rbegin(), tricky.rend());
    std::vector<std::string> twice = tricky;
    twice.insert(twice.end(), tricky.begin(), tricky.end());
    // Short names past what the buffer holds, asked again after they moved
    // to the table, and then many more, as a model of many members gives.
    std::vector<std::string> past;
    for (int i = 0; i < 20; ++i) past.push_back("name" + std::to_string(i % 14));
    std::vector<std::string> thousand;
    for (int i = 0; i < 1000; ++i) thousand.push_back("member_" + std::to_string(i));
    thousand.insert(thousand.end(), tricky.begin(), tricky.end());
    const Case cases[] = {
        {"nothing", {}},
        {"one short name", {"mass"}},
        {"a repeated name", {"mass", "mass", "length", "mass"}},
        {"the empty name", {"", "x", ""}},
        {"the tricky names", tricky},
        {"the tricky names reversed", reversed},
        {"the tricky names twice", twice},
        {"short names past the buffer", past},
        {"a thousand names and the tricky ones", thousand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackedNameSet set;
        std::vector<std::string> plain;
        for (const auto& name : c.inserted) {
            const bool absent = std::find(plain.begin(), plain.end(), name) == plain.end();
            if (absent) plain.push_back(name);
            EXPECT_EQ(set.insert(name), absent) << name.size();
        }
        EXPECT_EQ(set.empty(), plain.empty());
        std::vector<std::string> asked = tricky;
        asked.insert(asked.end(), c.inserted.begin(), c.inserted.end());
        asked.push_back("member_1000");
        for (const auto& name : asked) {
            const bool held = std::find(plain.begin(), plain.end(), name) != plain.end();
            EXPECT_EQ(set.contains(name), held) << name.size();
        }
        std::vector<std::string> listed;
        set.forEach([&](std::string_view name) { listed.emplace_back(name); });
        EXPECT_EQ(listed, plain);
    }
}

// An object answers isDefault and getDefaults from the names it was given,
// including names no longer held by the caller.
TEST(PackedNameSet, BacksTheDefaultsOfAnObject) {
    Object object;
    for (std::string name : {"mass", "initial_position", "mass", "inertia"}) object.addDefault(name);
    EXPECT_TRUE(object.isDefault("initial_position"));
    EXPECT_TRUE(object.isDefault("inertia"));
    EXPECT_FALSE(object.isDefault("initial_positio"));
    EXPECT_FALSE(object.isDefault(""));
    // Names are asked by view: a view cut from a longer text matches by its
    // own bytes only, never by what follows it.
    const std::string longer = "initial_position_offset";
    EXPECT_TRUE(object.isDefault(std::string_view(longer).substr(0, 16)));
    EXPECT_FALSE(object.isDefault(std::string_view(longer).substr(0, 15)));
    EXPECT_FALSE(object.isDefault(longer));
    const std::unordered_set<std::string> expected{"mass", "initial_position", "inertia"};
    EXPECT_EQ(object.getDefaults(), expected);
    EXPECT_TRUE(Object().getDefaults().empty());
}

}  // namespace
