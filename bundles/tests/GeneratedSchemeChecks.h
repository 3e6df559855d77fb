/*
 * Drives generated classes through their dynamic interface and compares the outcome with the
 * records in ClassInfo. The checks loop over the classes, make fresh objects with the factory for
 * a class or a single member, and name the class or member in the failure trace. sampleValue and
 * wrongKind turn a member's kind into something to write and the result or error to expect, so a
 * new kind needs a case in both. Objects are not passed from one check to the next; the method
 * tables that ClassInfo points to outlive them.
 */
#pragma once
// Checks of the generated-class scheme, run over a list of generated classes
// (a bundle's <Bundle>_generated_classes()).

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bundles/BundleSupport.h"

namespace Korvo::Bundles::SchemeChecks {

using Korvo::Bundles::ClassInfo;
using Korvo::Bundles::MemberInfo;
using Korvo::Bundles::MemberKind;
using Korvo::Core::Any;
using Korvo::Core::Object;

// Keeps listing order and repeated names, so comparing the result with an expected list tests
// order and count as well as content.
inline std::vector<std::string> entryNames(const Object& object) {
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

// What extractObjectFieldsTo lists, empty entries included.
inline std::vector<std::shared_ptr<Object>> objectFields(const Object& object) {
    std::vector<std::shared_ptr<Object>> fields;
    object.extractObjectFieldsTo(fields);
    return fields;
}

// A value of the member's kind, and what reading it back must give.
inline std::pair<Any, Any> sampleValue(const MemberInfo& member) {
    // `which` makes the two elements of an array sample differ: an Int gives 7 and then 8, a Bool
    // true and then false.
    auto single = [&](int which) -> std::pair<Any, Any> {
        switch (member.kind) {
            // A Real is written as an integer and must come back as a real: with `which` 1, 4 is
            // written and 4.0 expected.
            case MemberKind::Real: return {Any(long(3 + which)), Any(3.0 + which)};
            case MemberKind::Int: return {Any(long(7 + which)), Any(long(7 + which))};
            case MemberKind::Bool: return {Any(which == 0), Any(which == 0)};
            case MemberKind::String: return {Any(std::string("text") + std::to_string(which)), Any(std::string("text") + std::to_string(which))};
            case MemberKind::Object: {
                // One object stands on both sides; calling makeValue again for the expected side
                // would compare against a different object.
                Any object(member.makeValue());
                return {object, object};
            }
        }
        throw std::logic_error("unknown member kind");
    };
    if (!member.array) {
        return single(0);
    }
    // Two unequal elements let a swapped, dropped or repeated element show up when the array is
    // read back.
    auto first = single(0);
    auto second = single(1);
    std::vector<Any> written{first.first, second.first};
    std::vector<Any> read{first.second, second.second};
    return {Any(std::move(written)), Any(std::move(read))};
}

// A value of the wrong kind and the exact error it must raise.
inline std::pair<Any, std::string> wrongKind(const MemberInfo& member) {
    // Tested before the kind, because an array member's kind is that of its elements; a lone
    // number is refused whatever they are.
    if (member.array) {
        return {Any(1.5), "Any does not represent an Array"};
    }
    switch (member.kind) {
        // An integer would not do as the wrong value here, since a Real member accepts one, as
        // sampleValue relies on.
        case MemberKind::Real: return {Any(true), "Any does not represent a Real"};
        case MemberKind::Int: return {Any(1.5), "Any does not represent an Int"};
        case MemberKind::Bool: return {Any(long(1)), "Any does not represent a Bool"};
        case MemberKind::String: return {Any(long(1)), "Any does not represent a String"};
        // An undefined value is what raises the error. An object of an unrelated class raises none
        // and is stored empty, which checkObjectOfAnotherClassIsStoredEmpty covers.
        case MemberKind::Object: return {Any(), "Any does not represent an Object"};
    }
    throw std::logic_error("unknown member kind");
}

inline void checkTypeListRunsFromObjectToTheClass(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        SCOPED_TRACE(info.key);
        auto object = info.factory();
        const auto& types = object->getTypeList();
        // Guards front() and back() below, which are undefined on an empty list. Two is the least
        // possible: the root class and the class itself. A failed ASSERT returns from the
        // function, so later classes go unchecked.
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types.front(), "Korvo::Core::Object");
        EXPECT_EQ(types.back(), info.typeName);
        EXPECT_EQ(info.typeName, "Korvo::" + info.key);
    }
}

inline void checkListingsAreSortedCompleteAndEndWithDynamicMembers(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        SCOPED_TRACE(info.key);
        auto object = info.factory();
        // No declared member has this name, so the value becomes a dynamic member. It holds a
        // number, which keeps it out of the object fields counted below.
        object->setDynamic("~note", Any(long(1)));
        std::vector<std::string> expected;
        size_t singleObjects = 0;
        for (const auto& member : info.members) {
            expected.push_back(member.name);
            // Adds 1 or 0. Array members are left out because extractObjectFieldsTo does not look
            // into them.
            singleObjects += member.kind == MemberKind::Object && !member.array;
        }
        EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
        // Appended after the sort test: dynamic members come last by position, not by where their
        // names would sort.
        expected.push_back("~note");
        EXPECT_EQ(entryNames(*object), expected);

        auto holder = std::make_shared<Object>();
        // Set only after the entry names were compared, so `expected` does not need to list it.
        object->setDynamic("~held", Any(std::shared_ptr<Object>(holder)));
        auto fields = objectFields(*object);
        // The extra one is "~held". With three single-object members the list has four entries,
        // and the holder is at index 3. The ASSERT also keeps the indexing below in range.
        ASSERT_EQ(fields.size(), singleObjects + 1);
        EXPECT_EQ(fields.back(), holder);
        for (size_t i = 0; i < singleObjects; ++i) {
            EXPECT_EQ(fields[i], nullptr) << "an unset member is listed empty";
        }
    }
}

inline void checkEveryMemberReadsBackWhatWasWritten(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        for (const auto& member : info.members) {
            SCOPED_TRACE(info.key + "." + member.name);
            // A new object for each member, so a value written to one member cannot hide or cause
            // a failure in another.
            auto object = info.factory();
            auto [written, expected] = sampleValue(member);
            object->setDynamic(member.name, std::move(written));
            EXPECT_EQ(object->getDynamic(member.name), expected);
            // Extends a real member name, so a lookup that matched on a prefix alone would be
            // caught; an unknown name reads as undefined and does not throw.
            EXPECT_TRUE(object->getDynamic(member.name + "_unknown").isUndefined());
        }
    }
}

inline void checkWrongKindThrowsTheExactTextAndKeepsTheOldValue(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        for (const auto& member : info.members) {
            SCOPED_TRACE(info.key + "." + member.name);
            auto object = info.factory();
            auto [written, expected] = sampleValue(member);
            // Stores a good value first, so that there is an old value whose fate can be seen
            // after the refused write.
            object->setDynamic(member.name, std::move(written));
            auto [wrong, message] = wrongKind(member);
            try {
                object->setDynamic(member.name, std::move(wrong));
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), message);
            }
            // Only single members keep the old value: an Int still reads 7 after 1.5 is refused,
            // while an array that held 7 and 8 reads back empty.
            if (member.array) {
                EXPECT_EQ(object->getDynamic(member.name), Any(std::vector<Any>{})) << "a refused array is emptied";
            } else {
                EXPECT_EQ(object->getDynamic(member.name), expected);
            }
        }
    }
}

inline void checkObjectOfAnotherClassIsStoredEmpty(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        for (const auto& member : info.members) {
            if (member.kind != MemberKind::Object) {
                continue;
            }
            SCOPED_TRACE(info.key + "." + member.name);
            auto object = info.factory();
            // A plain Object is the base of the member's class and not an instance of it, so it is
            // an object of the right kind but too wide for the member.
            auto stranger = std::make_shared<Object>();
            if (member.array) {
                std::vector<Any> elements{Any(member.makeValue()), Any(std::shared_ptr<Object>(stranger))};
                object->setDynamic(member.name, Any(std::move(elements)));
                auto read = object->getDynamic(member.name).asArray();
                // The refused element keeps its place as an undefined entry, so the elements after
                // it do not shift. The size is asserted before indexing.
                ASSERT_EQ(read.size(), 2u);
                EXPECT_TRUE(read[0].isObject());
                EXPECT_TRUE(read[1].isUndefined());
            } else {
                object->setDynamic(member.name, Any(std::shared_ptr<Object>(stranger)));
                EXPECT_TRUE(object->getDynamic(member.name).isUndefined());
                EXPECT_TRUE(object->getDynamic("~" + member.name).isUndefined()) << "no dynamic member appeared";
            }
        }
    }
}

inline void checkUnknownMethodReturnsUndefinedWithoutGrowingTheTable(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        SCOPED_TRACE(info.key);
        auto object = info.factory();
        // The table is reached through a pointer and is not part of the object, so an entry
        // inserted by a failed lookup, as operator[] on a map would do, would stay after this
        // object is gone.
        auto before = info.methods->size();
        EXPECT_TRUE(object->callDynamic("noSuchMethod", {Any(1.0)}).isUndefined());
        EXPECT_TRUE(object->callDynamic("noSuchMethod", {}).isUndefined());
        EXPECT_EQ(info.methods->size(), before);
        EXPECT_EQ(info.methods->count("noSuchMethod"), 0u);
    }
}

// objectAt gives the object getDynamic holds, or null, for every member of
// every level and for dynamic and unknown names: fresh, with every member
// set, and with the single-object members given objects too wide for them.
inline void checkObjectAtAnswersAsGetDynamic(const std::vector<ClassInfo>& classes) {
    for (const auto& info : classes) {
        SCOPED_TRACE(info.key);
        auto object = info.factory();
        // Covers the empty name, a name that is never set, and one that is unknown while fresh and
        // becomes a dynamic member before the second comparison.
        std::vector<std::string> names{"", "~unknown", "~dynamic"};
        for (const auto& member : info.members) names.push_back(member.name);
        auto answersAlike = [&](const char* state) {
            for (const auto& name : names)
                EXPECT_EQ(object->objectAt(name), object->getDynamic(name).objectOrNull()) << state << ": " << name;
        };
        answersAlike("fresh");
        object->setDynamic("~dynamic", Any(std::make_shared<Object>()));
        // Members of other kinds and arrays are set too: they hold a value that is not an object,
        // for which both sides must give null.
        for (const auto& member : info.members) object->setDynamic(member.name, sampleValue(member).first);
        answersAlike("set");
        // Replaces the fitting objects from the step before. The refused ones read as undefined,
        // so objectAt must give null and not the earlier object.
        for (const auto& member : info.members) {
            if (member.kind == MemberKind::Object && !member.array)
                object->setDynamic(member.name, Any(std::make_shared<Object>()));
        }
        answersAlike("too wide");
    }
}

// Every check above, over the given classes. Register the bundles first, so
// that the method tables are as loading leaves them.
inline void checkAll(const std::vector<ClassInfo>& classes) {
    // The checks make their own objects, so none needs another to have run before it.
    checkTypeListRunsFromObjectToTheClass(classes);
    checkListingsAreSortedCompleteAndEndWithDynamicMembers(classes);
    checkEveryMemberReadsBackWhatWasWritten(classes);
    checkWrongKindThrowsTheExactTextAndKeepsTheOldValue(classes);
    checkObjectOfAnotherClassIsStoredEmpty(classes);
    checkUnknownMethodReturnsUndefinedWithoutGrowingTheTable(classes);
    checkObjectAtAnswersAsGetDynamic(classes);
}

}  // namespace Korvo::Bundles::SchemeChecks
