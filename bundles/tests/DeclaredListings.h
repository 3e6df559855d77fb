#pragma once
// Checks a bundle's generated classes against the member lists the bundle
// declares for them: the names extractEntriesTo gives, the single-object
// members extractObjectFieldsTo gives, and the order in which triggerOnInit
// reaches the object members, each in order.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bundles/BundleSupport.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace KorvoBundleTest {

using Korvo::Bundles::ClassInfo;
using Korvo::Bundles::MemberInfo;
using Korvo::Core::Any;
using Korvo::Core::Object;

struct DeclaredListing {
    std::string key;
    std::vector<std::string> entries;       // extractEntriesTo, before the dynamic members
    std::vector<std::string> objectFields;  // extractObjectFieldsTo, before the dynamic members
    std::vector<std::string> initOrder;     // object members in the order triggerOnInit first reaches them
};

// Logs its tag when initialised: a probe among an object's dynamic members
// shows when initialisation reaches that object.
class InitProbe : public Object {
public:
    InitProbe(std::string tag, std::vector<std::string>& log) : tag(std::move(tag)), log(log) {}
    void onInit() override { log.push_back(tag); }

private:
    std::string tag;
    std::vector<std::string>& log;
};

inline const MemberInfo& memberNamed(const ClassInfo& info, const std::string& name) {
    for (const auto& member : info.members) {
        if (member.name == name) {
            return member;
        }
    }
    throw std::logic_error(info.key + " has no member " + name);
}

// Sets each named single-object member to a new object of its (narrowed)
// class, with a probe that logs the member's name, and returns the objects.
inline std::vector<std::shared_ptr<Object>> fillObjectMembers(Object& object, const ClassInfo& info,
                                                              const std::vector<std::string>& names,
                                                              std::vector<std::string>& log) {
    std::vector<std::shared_ptr<Object>> values;
    for (const auto& name : names) {
        auto value = memberNamed(info, name).makeValue();
        value->setDynamic("~probe", Any(std::shared_ptr<Object>(std::make_shared<InitProbe>(name, log))));
        object.setDynamic(name, Any(std::shared_ptr<Object>(value)));
        values.push_back(value);
    }
    return values;
}

inline void checkDeclaredListings(const std::vector<ClassInfo>& classes, const std::vector<DeclaredListing>& table) {
    std::map<std::string, const DeclaredListing*> byKey;
    for (const auto& row : table) {
        byKey[row.key] = &row;
    }
    std::set<std::string> generated;
    for (const auto& info : classes) {
        generated.insert(info.key);
        SCOPED_TRACE(info.key);
        auto row = byKey.find(info.key);
        if (row == byKey.end()) {
            ADD_FAILURE() << "no declared listing";
            continue;
        }
        const auto& expected = *row->second;
        auto object = info.factory();
        EXPECT_EQ(Korvo::Bundles::SchemeChecks::entryNames(*object), expected.entries);

        std::vector<std::string> log;
        auto values = fillObjectMembers(*object, info, expected.objectFields, log);
        EXPECT_EQ(Korvo::Bundles::SchemeChecks::objectFields(*object), values);

        object->setDynamic("~probe", Any(std::shared_ptr<Object>(std::make_shared<InitProbe>("self", log))));
        object->triggerOnInit();
        auto order = expected.initOrder;
        order.push_back("self");
        EXPECT_EQ(log, order) << "members are initialised before their holder, each once";
    }
    for (const auto& row : table) {
        EXPECT_TRUE(generated.count(row.key)) << row.key << " was not generated";
    }
}

}  // namespace KorvoBundleTest
