#pragma once
// Test helper: a model with one member of every given generated class, loaded
// through the loading API; each member must become an initialised object of
// its own class, with no diagnostic. Types that need a value from the model
// (a joint its links) get it from `nested`, which may name members that
// `shared` declares before them.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bundles/BundleSupport.h"
#include "bundles/tests/ModelLoading.h"

namespace KorvoBundleTest {

inline void expectEveryTypeEvaluatesWithItsDefaults(
    std::initializer_list<const std::vector<Korvo::Bundles::ClassInfo>*> lists, size_t expectedCount,
    const std::string& shared = "",
    const std::function<std::string(const Korvo::Bundles::ClassInfo&)>& nested = nullptr) {
    std::string text = "Test:\n" + shared;
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto* list : lists) {
        for (const auto& info : *list) {
            auto name = "m" + std::to_string(members.size());
            auto type = info.key;
            for (size_t at = type.find("::"); at != std::string::npos; at = type.find("::", at)) {
                type.replace(at, 2, ".");
            }
            auto values = nested ? nested(info) : std::string();
            text += "    " + name + " is " + type + (values.empty() ? "\n" : ":\n" + values);
            members.emplace_back(name, info.typeName);
        }
    }
    auto loaded = loadWithoutErrors(text);
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_EQ(members.size(), expectedCount);
    for (const auto& [name, typeName] : members) {
        auto value = loaded.root->getDynamic(name);
        ASSERT_TRUE(value.isObject()) << name;
        EXPECT_EQ(value.asObject()->getTypeList().back(), typeName);
        EXPECT_TRUE(value.asObject()->isInitialized()) << typeName;
    }
}

}  // namespace KorvoBundleTest
